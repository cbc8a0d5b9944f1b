/*
 * Keeps the open push channels and delivers messages to the users bound to them. A client's text
 * reaches handleText, which issues a token and records its hash both in m_byToken and in
 * push_channels; bindToken and unbindUser later change only the row's user. sendToUser reads the
 * rows to see which instances hold the user's channels, then sends here, publishes on the bus, or
 * both. The mutex guards only the two maps and is released before database calls and sends.
 */
#include "PushChannel.h"

#include "InstanceBus.h"
#include "PushRegistration.h"
#include "ServiceClock.h"
#include "ServiceCrypto.h"
#include "ServiceDatabase.h"
#include "ServiceServer.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

PushChannel::PushChannel(ServiceDatabase &db, const ServiceClock &clock, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_clock(clock)
{
}

void PushChannel::attach(ServiceServer *server)
{
    m_server = server;
    forgetEndedInstances();
    ServiceServer::ChannelHooks hooks;
    // The entry starts without a token; handleText ignores any id that has no entry.
    hooks.opened = [this](quint64 id) {
        QMutexLocker locker(&m_mutex);
        m_channels.insert(id, Channel());
    };
    hooks.text = [this](quint64 id, const QString &text) { handleText(id, text); };
    hooks.closed = [this](quint64 id) {
        // The entry is taken out under the lock but forgotten after it, because forget() locks the
        // same non-recursive mutex and would deadlock inside this block.
        Channel channel;
        {
            QMutexLocker locker(&m_mutex);
            channel = m_channels.take(id);
        }
        if (!channel.tokenHash.isEmpty())
            forget(channel.tokenHash);
    };
    server->setChannelHooks(std::move(hooks));
    if (m_bus) {
        // Events go to sendHere, not sendToUser, so a push that arrived over the bus is not
        // published again.
        m_bus->subscribe(QStringLiteral("push"), [this](const QJsonObject &event) {
            sendHere(event.value(QStringLiteral("uid")).toInteger(), event.value(QStringLiteral("payload")).toObject());
        });
    }
}

// In the PostgreSQL statement the IS NOT NULL test is essential: a single NULL in a NOT IN list
// keeps the condition from ever being true, and no row would be deleted.
void PushChannel::forgetEndedInstances()
{
    // On SQLite the one running instance is this one; on PostgreSQL an instance is alive while
    // its connections are, and they carry its id as their application name.
    if (m_db.isPostgres())
        m_db.exec(QStringLiteral("DELETE FROM push_channels WHERE instance <> ? AND instance NOT IN (SELECT "
                                 "application_name FROM pg_stat_activity WHERE application_name IS NOT NULL)"),
            { m_db.instanceId() });
    else
        m_db.exec(QStringLiteral("DELETE FROM push_channels WHERE instance <> ?"), { m_db.instanceId() });
}

// Must be called without m_mutex held, since it takes the lock itself.
void PushChannel::forget(const QByteArray &tokenHash)
{
    {
        QMutexLocker locker(&m_mutex);
        m_byToken.remove(tokenHash);
    }
    m_db.exec(QStringLiteral("DELETE FROM push_channels WHERE token_hash = ?"), { tokenHash });
}

void PushChannel::send(quint64 id, const QJsonObject &message)
{
    if (m_server)
        m_server->sendText(id, QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void PushChannel::handleText(quint64 id, const QString &text)
{
    QByteArray previous;
    {
        QMutexLocker locker(&m_mutex);
        const auto channel = m_channels.find(id);
        if (channel == m_channels.end())
            return;
        previous = channel->tokenHash;
    }
    const std::optional<PushRegistration> registration = PushRegistration::read(text);
    if (!registration) {
        send(id,
            { { QStringLiteral("type"), QStringLiteral("error") },
                { QStringLiteral("info"), QStringLiteral("无法识别的消息") } });
        return;
    }
    bool flood = false;
    {
        QMutexLocker locker(&m_mutex);
        const auto channel = m_channels.find(id);
        // The count is raised before the comparison, so registrations 1 to 32 pass and the 33rd
        // closes the channel.
        flood = channel != m_channels.end() && ++channel->registrations > MaxRegistrationsPerChannel;
    }
    if (flood) {
        send(id,
            { { QStringLiteral("type"), QStringLiteral("error") },
                { QStringLiteral("info"), QStringLiteral("注册过于频繁") } });
        if (m_server)
            m_server->closeChannel(id);
        return;
    }
    // The device id travels in every request URL, so it only labels the registration: the
    // token is a fresh secret, and registering again replaces this channel's token and its
    // binding. Only a session the store knows binds; anything else leaves the channel unbound
    // (a logged-out client registers without one, so the next user never gets these pushes).
    const QString token = QString::fromLatin1(ServiceCrypto::randomBytes(32).toHex());
    // The old token goes before the new one is stored, so if the insert fails the channel is left
    // with no token at all.
    if (!previous.isEmpty())
        forget(previous);
    qint64 uid = 0;
    if (!registration->usertoken.isEmpty() && m_sessionLookup) {
        if (const auto user = m_sessionLookup(registration->usertoken))
            uid = *user;
    }
    // The hash covers the 64 hex characters, not the 32 raw bytes; bindToken hashes the same
    // lower-case text, and the two must stay alike for a token to be found.
    const QByteArray hash = ServiceCrypto::sha256(token.toLatin1());
    // An unbound channel is stored as a typed NULL rather than 0, the same state unbindUser
    // leaves.
    const QVariant boundTo = uid != 0 ? QVariant(uid) : QVariant(QMetaType(QMetaType::LongLong));
    const bool stored = m_db.exec(QStringLiteral("INSERT INTO push_channels (token_hash, instance, uid, create_time) "
                                                 "VALUES (?, ?, ?, ?)"),
                                { hash, m_db.instanceId(), boundTo, m_clock.nowMs() })
                            .has_value();
    {
        // The channel is looked up again because the map may have changed while the lock was
        // released.
        QMutexLocker locker(&m_mutex);
        const auto channel = m_channels.find(id);
        if (channel != m_channels.end()) {
            channel->tokenHash = stored ? hash : QByteArray();
            if (stored)
                m_byToken.insert(hash, id);
        }
    }
    if (!stored) {
        send(id,
            { { QStringLiteral("type"), QStringLiteral("error") },
                { QStringLiteral("info"), QStringLiteral("服务器繁忙，请稍后再试") } });
        return;
    }
    // The token itself leaves only in this message; the table and the map hold just its hash.
    send(id,
        { { QStringLiteral("type"), QStringLiteral("token") }, { QStringLiteral("token"), token },
            { QStringLiteral("bound"), uid != 0 } });
}

QString PushChannel::normalizeToken(const QString &token)
{
    // For example, "<0A1B2C3D ...>" loses its brackets and spaces and becomes "0a1b2c3d...".
    // Anything other than exactly 64 hex digits afterwards, the length of 32 bytes in hex, yields
    // an empty string.
    QString hex = token.trimmed();
    if (hex.startsWith(QLatin1Char('<')) && hex.endsWith(QLatin1Char('>')))
        hex = hex.mid(1, hex.size() - 2);
    hex.remove(QLatin1Char(' '));
    hex = hex.toLower();
    static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{64}$"));
    return shape.match(hex).hasMatch() ? hex : QString();
}

bool PushChannel::bindToken(const QString &token, qint64 uid)
{
    const QString hex = normalizeToken(token);
    if (hex.isEmpty() || uid == 0)
        return false;
    // Whoever names the token holds the channel's secret (it went only to that channel): a
    // new user on a shared device takes it over from the previous one.
    auto updated = m_db.exec(QStringLiteral("UPDATE push_channels SET uid = ? WHERE token_hash = ?"),
        { uid, ServiceCrypto::sha256(hex.toLatin1()) });
    // An unknown or already forgotten token matches no row, which answers false.
    return updated && updated->numRowsAffected() == 1;
}

void PushChannel::unbindUser(qint64 uid)
{
    // The rows and tokens stay, so an open channel can be bound again through bindToken.
    m_db.exec(QStringLiteral("UPDATE push_channels SET uid = NULL WHERE uid = ?"), { uid });
}

int PushChannel::sendHere(qint64 uid, const QJsonObject &payload)
{
    {
        QMutexLocker locker(&m_mutex);
        // With no registered channel on this instance there is nothing to deliver, and the query
        // is saved.
        if (m_byToken.isEmpty())
            return 0;
    }
    auto rows = m_db.exec(QStringLiteral("SELECT token_hash FROM push_channels WHERE uid = ? AND instance = ?"),
        { uid, m_db.instanceId() });
    if (!rows)
        return 0;
    const QJsonObject message { { QStringLiteral("type"), QStringLiteral("push") },
        { QStringLiteral("payload"), payload } };
    // Ids are collected first and sent to after the loop, so no send happens under the lock. A row
    // whose token is no longer in the map is skipped and not counted.
    QList<quint64> ids;
    while (rows->next()) {
        QMutexLocker locker(&m_mutex);
        const auto id = m_byToken.constFind(rows->value(0).toByteArray());
        if (id != m_byToken.constEnd())
            ids.append(*id);
    }
    for (const quint64 id : std::as_const(ids))
        send(id, message);
    return int(ids.size());
}

int PushChannel::channelCount(qint64 uid) const
{
    // Zero stands for no user throughout, as in bindToken.
    if (uid == 0)
        return 0;
    auto rows = m_db.exec(QStringLiteral("SELECT COUNT(*) FROM push_channels WHERE uid = ?"), { uid });
    return rows && rows->next() ? rows->value(0).toInt() : 0;
}

int PushChannel::sendToUser(qint64 uid, const QJsonObject &payload)
{
    if (uid == 0)
        return 0;
    auto rows = m_db.exec(QStringLiteral("SELECT instance FROM push_channels WHERE uid = ?"), { uid });
    if (!rows)
        return 0;
    int here = 0, elsewhere = 0;
    // The conditional picks which counter to raise: two rows held here and three elsewhere give 2
    // and 3.
    while (rows->next())
        ++(rows->value(0).toString() == m_db.instanceId() ? here : elsewhere);
    rows->finish();
    int sent = here > 0 ? sendHere(uid, payload) : 0;
    // One event is published however many channels are elsewhere, as each receiver looks up its
    // own. All of them are counted once publishing succeeds, without confirmation from the
    // holders; if it fails, only the local sends count.
    if (elsewhere > 0 && m_bus
        && m_bus->publish(
            QStringLiteral("push"), { { QStringLiteral("uid"), uid }, { QStringLiteral("payload"), payload } }))
        sent += elsewhere;
    return sent;
}

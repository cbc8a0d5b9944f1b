#include "PushChannel.h"

#include "PushRegistration.h"
#include "ServiceCrypto.h"
#include "ServiceServer.h"

#include <QJsonDocument>
#include <QRegularExpression>

PushChannel::PushChannel(ServiceDatabase &, const ServiceClock &, QObject *parent)
    : QObject(parent)
{
}

void PushChannel::attach(ServiceServer *server)
{
    m_server = server;
    ServiceServer::ChannelHooks hooks;
    hooks.opened = [this](quint64 id) { m_channels.insert(id, Channel()); };
    hooks.text = [this](quint64 id, const QString &text) { handleText(id, text); };
    hooks.closed = [this](quint64 id) {
        const Channel channel = m_channels.take(id);
        if (!channel.tokenHash.isEmpty())
            m_byToken.remove(channel.tokenHash);
    };
    server->setChannelHooks(std::move(hooks));
}

void PushChannel::send(quint64 id, const QJsonObject &message)
{
    if (m_server)
        m_server->sendText(id, QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void PushChannel::handleText(quint64 id, const QString &text)
{
    const auto channel = m_channels.find(id);
    if (channel == m_channels.end())
        return;
    const std::optional<PushRegistration> registration = PushRegistration::read(text);
    if (!registration) {
        send(id,
            { { QStringLiteral("type"), QStringLiteral("error") },
                { QStringLiteral("info"), QStringLiteral("无法识别的消息") } });
        return;
    }
    if (++channel->registrations > MaxRegistrationsPerChannel) {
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
    if (!channel->tokenHash.isEmpty())
        m_byToken.remove(channel->tokenHash);
    channel->tokenHash = ServiceCrypto::sha256(token.toLatin1());
    channel->uid = 0;
    if (!registration->usertoken.isEmpty() && m_sessionLookup) {
        if (const auto uid = m_sessionLookup(registration->usertoken))
            channel->uid = *uid;
    }
    m_byToken.insert(channel->tokenHash, id);
    send(id,
        { { QStringLiteral("type"), QStringLiteral("token") }, { QStringLiteral("token"), token },
            { QStringLiteral("bound"), channel->uid != 0 } });
}

QString PushChannel::normalizeToken(const QString &token)
{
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
    if (hex.isEmpty())
        return false;
    const auto id = m_byToken.constFind(ServiceCrypto::sha256(hex.toLatin1()));
    if (id == m_byToken.constEnd())
        return false;
    // Whoever names the token holds the channel's secret (it went only to that channel): a
    // new user on a shared device takes it over from the previous one.
    m_channels[*id].uid = uid;
    return true;
}

void PushChannel::unbindUser(qint64 uid)
{
    for (Channel &channel : m_channels) {
        if (channel.uid == uid)
            channel.uid = 0;
    }
}

int PushChannel::channelCount(qint64 uid) const
{
    int count = 0;
    for (const Channel &channel : m_channels) {
        if (uid != 0 && channel.uid == uid)
            ++count;
    }
    return count;
}

int PushChannel::sendToUser(qint64 uid, const QJsonObject &payload)
{
    const QJsonObject message { { QStringLiteral("type"), QStringLiteral("push") },
        { QStringLiteral("payload"), payload } };
    int sent = 0;
    if (uid == 0)
        return sent;
    for (auto it = m_channels.cbegin(); it != m_channels.cend(); ++it) {
        if (it.value().uid == uid) {
            send(it.key(), message);
            ++sent;
        }
    }
    return sent;
}

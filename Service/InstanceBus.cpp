/*
 * Passes JSON events between instances through one PostgreSQL channel. publish() sends over the
 * ordinary database, while a separate connection, named by m_listener, hears notifications and
 * hands them to received(), which picks the handler by topic. An empty m_listener means nothing is
 * listening, and both start() and keepListening() lead to listen() to change that.
 */
#include "InstanceBus.h"

#include "ServiceDatabase.h"

#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>

#include <cstdio>

namespace {
const QString Channel = QStringLiteral("zelvo_events");
} // namespace

InstanceBus::InstanceBus(ServiceDatabase &db, QObject *parent)
    : QObject(parent)
    , m_db(db)
{
}

InstanceBus::~InstanceBus()
{
    stopListening();
}

void InstanceBus::stopListening()
{
    if (m_listener.isEmpty())
        return;
    {
        // The inner block ends this handle's life before removeDatabase(), which wants no handle
        // to the connection left. The false keeps the lookup from opening a closed connection
        // again.
        QSqlDatabase db = QSqlDatabase::database(m_listener, false);
        if (db.isOpen()) {
            db.driver()->unsubscribeFromNotification(Channel);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_listener);
    m_listener.clear();
}

bool InstanceBus::isShared() const
{
    return m_db.isPostgres();
}

QString InstanceBus::instanceId() const
{
    return m_db.instanceId();
}

bool InstanceBus::start(QString *error)
{
    if (!isShared())
        return true;
    return listen(error);
}

bool InstanceBus::listen(QString *error)
{
    m_listener = m_db.openExtraConnection(error);
    if (m_listener.isEmpty())
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_listener, false);
    QSqlDriver *driver = db.driver();
    if (!driver->subscribeToNotification(Channel)) {
        if (error)
            *error = QStringLiteral("cannot listen for the other instances' events");
        stopListening();
        return false;
    }
    // The connection is tied to this driver, so each listen() has to make it anew for the driver
    // it has just opened.
    connect(driver, &QSqlDriver::notification, this,
        [this](
            const QString &name, QSqlDriver::NotificationSource, const QVariant &payload) { received(name, payload); });
    return true;
}

void InstanceBus::keepListening()
{
    if (!isShared())
        return;
    // An empty name means an earlier attempt failed, so there is nothing to probe and listen() is
    // tried directly.
    if (!m_listener.isEmpty()) {
        QSqlQuery probe(QSqlDatabase::database(m_listener, false));
        if (probe.exec(QStringLiteral("SELECT 1")))
            return;
        std::fprintf(stderr, "zelvo-service: lost the connection that hears the other instances; opening it again\n");
        stopListening();
    }
    QString error;
    if (!listen(&error))
        std::fprintf(stderr, "zelvo-service: cannot listen for the other instances' events: %s\n", qPrintable(error));
}

bool InstanceBus::publish(const QString &topic, const QJsonObject &event)
{
    if (!isShared())
        return false;
    QJsonObject message = event;
    // Put in after the event's own fields, so an event with a "topic" or "from" of its own has
    // them overwritten.
    message.insert(QStringLiteral("topic"), topic);
    message.insert(QStringLiteral("from"), instanceId());
    const QByteArray payload = QJsonDocument(message).toJson(QJsonDocument::Compact);
    // Measured on the finished UTF-8 text, so the two added fields count as well.
    if (payload.size() > MaxEventBytes) {
        std::fprintf(stderr, "zelvo-service: event %s too large for the other instances (%lld bytes)\n",
            qPrintable(topic), static_cast<long long>(payload.size()));
        return false;
    }
    return m_db.exec(QStringLiteral("SELECT pg_notify(?, ?)"), { Channel, QString::fromUtf8(payload) }).has_value();
}

void InstanceBus::subscribe(const QString &topic, std::function<void(const QJsonObject &)> handler)
{
    // One handler per topic: a second subscription replaces the first.
    m_handlers.insert(topic, std::move(handler));
}

void InstanceBus::received(const QString &name, const QVariant &payload)
{
    if (name != Channel)
        return;
    const QJsonObject message = QJsonDocument::fromJson(payload.toString().toUtf8()).object();
    // PostgreSQL notifies every listening connection, this instance's own included, so its own
    // events are dropped here.
    if (message.value(QStringLiteral("from")).toString() == instanceId())
        return;
    const auto handler = m_handlers.constFind(message.value(QStringLiteral("topic")).toString());
    if (handler != m_handlers.constEnd())
        (*handler)(message);
}

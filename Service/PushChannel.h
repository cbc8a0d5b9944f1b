#pragma once

#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>

class InstanceBus;
class ServiceClock;
class ServiceDatabase;
class ServiceServer;

// The push channel at ws://HOST:PORT/push. Each registration gets a new random 32-byte token,
// sent only over the channel that registered; the token lives as long as that channel. Login
// and sign-up bind it to a user while the channel is open, and pushes for the user go to
// every open channel whose token is bound to them. Nothing about a channel outlives it, so
// unbound registrations end with their connection.
//
// The connection is held by one instance, but the login that binds it and the notice that
// pushes to it may come to any: the open channels (token hash, holding instance, user) are
// rows of push_channels, and a push for a channel held elsewhere travels over the
// InstanceBus to its holder. Only the socket behind each token stays in memory.
class PushChannel : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 MaxMessageBytes = 64 * 1024;

    PushChannel(ServiceDatabase &db, const ServiceClock &clock, QObject *parent = nullptr);

    // Pushes for channels held by other instances go over `bus` (set before attach()).
    void setBus(InstanceBus *bus) { m_bus = bus; }
    // Takes the channels of this instance, and the pushes the others pass on to them.
    void attach(ServiceServer *server);
    // Drops the rows of channels whose instance has ended (killed without closing them).
    void forgetEndedInstances();
    // Whether a user still has a session; a token bound to such a user is not moved to another.
    void setLiveSessionCheck(std::function<bool(qint64)> check) { m_hasLiveSession = std::move(check); }

    // `token` as the client sends it: "<xxxxxxxx ... xxxxxxxx>" or plain hex. Only a token
    // of an open channel can be bound; answers whether it was.
    bool bindToken(const QString &token, qint64 uid);
    void unbindUser(qint64 uid);

    // Sends {"type":"push","payload":payload}; answers how many open channels it went to
    // (here, or passed on to the instance holding them).
    int sendToUser(qint64 uid, const QJsonObject &payload);

    // "<xxxxxxxx ...>" or hex to 64 lower-case hex digits, or "" when it is not a token.
    static QString normalizeToken(const QString &token);

private:
    struct Channel {
        QByteArray tokenHash; // SHA-256 of the token; empty until registered
    };

    void handleText(quint64 id, const QString &text);
    void send(quint64 id, const QJsonObject &message);
    void forget(const QByteArray &tokenHash);
    int sendHere(qint64 uid, const QJsonObject &payload);

    ServiceDatabase &m_db;
    const ServiceClock &m_clock;
    ServiceServer *m_server = nullptr;
    InstanceBus *m_bus = nullptr;
    std::function<bool(qint64)> m_hasLiveSession;
    QMutex m_mutex; // the two maps below: handlers on other threads push too
    QHash<quint64, Channel> m_channels;
    QHash<QByteArray, quint64> m_byToken; // token hash -> channel
};

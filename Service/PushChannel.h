#pragma once

#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class InstanceBus;
class ServiceClock;
class ServiceDatabase;
class ServiceServer;

// The push channel at ws://HOST:PORT/push. Each registration gets a new random 32-byte token,
// sent only over the channel that registered; the token lives as long as that channel. A
// registration that carries a live session's `usertoken` binds the channel to that user at
// once (one without, or with a token the session store does not know, leaves it unbound), so
// a logged-in client is bound again on every reconnect and restart: the session is what
// outlives the connection. Login and sign-up naming a channel's token bind it too, moving it
// from whoever held it. Pushes for a user go to every open channel bound to them.
//
// The connection is held by one instance, but the login that binds it and the notice that
// pushes to it may come to any: the open channels (token hash, holding instance, user) are
// rows of push_channels, and a push for a channel held elsewhere travels over the
// InstanceBus to its holder. Only the socket behind each token stays in memory.
class PushChannel : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 MaxMessageBytes = 64 * 1024;
    // A client registers on connecting and on each login or logout; more on one connection is
    // a flood, and the connection is closed.
    static constexpr int MaxRegistrationsPerChannel = 32;

    PushChannel(ServiceDatabase &db, const ServiceClock &clock, QObject *parent = nullptr);

    // Pushes for channels held by other instances go over `bus` (set before attach()).
    void setBus(InstanceBus *bus) { m_bus = bus; }
    // Takes the channels of this instance, and the pushes the others pass on to them.
    void attach(ServiceServer *server);
    // The user of a live session's `usertoken`, none for any other text.
    using SessionLookup = std::function<std::optional<qint64>(const QString &usertoken)>;
    void setSessionLookup(SessionLookup lookup) { m_sessionLookup = std::move(lookup); }
    // Drops the rows of channels whose instance has ended (killed without closing them).
    void forgetEndedInstances();

    // `token` as the client sends it: "<xxxxxxxx ... xxxxxxxx>" or plain hex. Only a token
    // of an open channel can be bound; it is then the user's, whoever held it before.
    // Answers whether it was bound.
    bool bindToken(const QString &token, qint64 uid);
    void unbindUser(qint64 uid);

    // How many open channels are bound to the user, on any instance.
    int channelCount(qint64 uid) const;
    // Sends {"type":"push","payload":payload}; answers how many open channels it went to
    // (here, or passed on to the instance holding them).
    int sendToUser(qint64 uid, const QJsonObject &payload);

    // "<xxxxxxxx ...>" or hex to 64 lower-case hex digits, or "" when it is not a token.
    static QString normalizeToken(const QString &token);

private:
    struct Channel {
        QByteArray tokenHash; // SHA-256 of the token; empty until registered
        int registrations = 0;
    };

    void handleText(quint64 id, const QString &text);
    void send(quint64 id, const QJsonObject &message);
    void forget(const QByteArray &tokenHash);
    int sendHere(qint64 uid, const QJsonObject &payload);

    ServiceDatabase &m_db;
    const ServiceClock &m_clock;
    ServiceServer *m_server = nullptr;
    SessionLookup m_sessionLookup;
    InstanceBus *m_bus = nullptr;
    mutable QMutex m_mutex; // the two maps below: handlers on other threads push too
    QHash<quint64, Channel> m_channels;
    QHash<QByteArray, quint64> m_byToken; // token hash -> channel
};

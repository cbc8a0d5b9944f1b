#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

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
class PushChannel : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 MaxMessageBytes = 64 * 1024;
    // A client registers on connecting and on each login or logout; more on one connection is
    // a flood, and the connection is closed.
    static constexpr int MaxRegistrationsPerChannel = 32;

    PushChannel(ServiceDatabase &db, const ServiceClock &clock, QObject *parent = nullptr);

    void attach(ServiceServer *server);
    // The user of a live session's `usertoken`, none for any other text.
    using SessionLookup = std::function<std::optional<qint64>(const QString &usertoken)>;
    void setSessionLookup(SessionLookup lookup) { m_sessionLookup = std::move(lookup); }

    // `token` as the client sends it: "<xxxxxxxx ... xxxxxxxx>" or plain hex. Only a token
    // of an open channel can be bound; it is then the user's, whoever held it before.
    // Answers whether it was bound.
    bool bindToken(const QString &token, qint64 uid);
    void unbindUser(qint64 uid);

    // How many open channels are bound to the user.
    int channelCount(qint64 uid) const;
    // Sends {"type":"push","payload":payload}; answers how many channels it was handed to.
    int sendToUser(qint64 uid, const QJsonObject &payload);

    // "<xxxxxxxx ...>" or hex to 64 lower-case hex digits, or "" when it is not a token.
    static QString normalizeToken(const QString &token);

private:
    struct Channel {
        QByteArray tokenHash; // SHA-256 of the token; empty until registered
        qint64 uid = 0; // 0: not bound
        int registrations = 0;
    };

    void handleText(quint64 id, const QString &text);
    void send(quint64 id, const QJsonObject &message);

    ServiceServer *m_server = nullptr;
    SessionLookup m_sessionLookup;
    QHash<quint64, Channel> m_channels;
    QHash<QByteArray, quint64> m_byToken; // token hash -> channel
};

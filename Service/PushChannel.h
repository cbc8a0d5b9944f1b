#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

class ServiceClock;
class ServiceDatabase;
class ServiceServer;

// The push channel at ws://HOST:PORT/push. Each registration gets a new random 32-byte token,
// sent only over the channel that registered; the token lives as long as that channel. Login
// and sign-up bind it to a user while the channel is open, and pushes for the user go to
// every open channel whose token is bound to them. Nothing about a channel outlives it, so
// unbound registrations end with their connection.
class PushChannel : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 MaxMessageBytes = 64 * 1024;

    PushChannel(ServiceDatabase &db, const ServiceClock &clock, QObject *parent = nullptr);

    void attach(ServiceServer *server);
    // Whether a user still has a session; a token bound to such a user is not moved to another.
    void setLiveSessionCheck(std::function<bool(qint64)> check) { m_hasLiveSession = std::move(check); }

    // `token` as the client sends it: "<xxxxxxxx ... xxxxxxxx>" or plain hex. Only a token
    // of an open channel can be bound; answers whether it was.
    bool bindToken(const QString &token, qint64 uid);
    void unbindUser(qint64 uid);

    // Sends {"type":"push","payload":payload}; answers how many channels it reached.
    int sendToUser(qint64 uid, const QJsonObject &payload);

    // "<xxxxxxxx ...>" or hex to 64 lower-case hex digits, or "" when it is not a token.
    static QString normalizeToken(const QString &token);

private:
    struct Channel {
        QByteArray tokenHash; // SHA-256 of the token; empty until registered
        qint64 uid = 0; // 0: not bound
    };

    void handleText(quint64 id, const QString &text);
    void send(quint64 id, const QJsonObject &message);

    ServiceServer *m_server = nullptr;
    std::function<bool(qint64)> m_hasLiveSession;
    QHash<quint64, Channel> m_channels;
    QHash<QByteArray, quint64> m_byToken; // token hash -> channel
};

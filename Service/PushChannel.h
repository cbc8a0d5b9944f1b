#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

class QAbstractHttpServer;
class QWebSocket;
class ServiceClock;
class ServiceDatabase;

// The push channel at ws://HOST:PORT/push. A device registers with its install id and gets a
// 32-byte token (the same one every time); login and sign-up bind that token to a user, and
// pushes for the user go to every open channel holding a token bound to them.
class PushChannel : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 MaxMessageBytes = 64 * 1024;

    PushChannel(ServiceDatabase &db, const ServiceClock &clock, QObject *parent = nullptr);
    ~PushChannel() override;

    void attach(QAbstractHttpServer *server);

    // `token` as the client sends it: "<xxxxxxxx ... xxxxxxxx>" or plain hex. Only tokens
    // handed out by this channel can be bound; answers whether it was.
    bool bindToken(const QString &token, qint64 uid);
    void unbindUser(qint64 uid);

    // Sends {"type":"push","payload":payload}; answers how many channels it reached.
    int sendToUser(qint64 uid, const QJsonObject &payload);

    // "<xxxxxxxx ...>" or hex to 64 lower-case hex digits, or "" when it is not a token.
    static QString normalizeToken(const QString &token);

private:
    void acceptPending(QAbstractHttpServer *server);
    void handleText(QWebSocket *socket, const QString &text);
    QString tokenForDevice(const QString &device);
    void drop(QWebSocket *socket);

    ServiceDatabase &m_db;
    const ServiceClock &m_clock;
    QHash<QWebSocket *, QString> m_channels; // open channel -> its token ("" until registered)
};

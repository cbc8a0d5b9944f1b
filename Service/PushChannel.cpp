#include "PushChannel.h"

#include "ServiceClock.h"
#include "ServiceCrypto.h"
#include "ServiceDatabase.h"

#include <QAbstractHttpServer>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QWebSocket>

PushChannel::PushChannel(ServiceDatabase &db, const ServiceClock &clock, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_clock(clock)
{
}

PushChannel::~PushChannel()
{
    const auto sockets = m_channels.keys();
    for (QWebSocket *socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
}

void PushChannel::attach(QAbstractHttpServer *server)
{
    connect(server, &QAbstractHttpServer::newWebSocketConnection, this, [this, server] { acceptPending(server); });
}

void PushChannel::acceptPending(QAbstractHttpServer *server)
{
    while (server->hasPendingWebSocketConnections()) {
        QWebSocket *socket = server->nextPendingWebSocketConnection().release();
        if (!socket)
            continue;
        socket->setParent(nullptr);
        if (socket->requestUrl().path() != QLatin1String("/push")) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("unknown channel"));
            socket->deleteLater();
            continue;
        }
        socket->setMaxAllowedIncomingMessageSize(MaxMessageBytes);
        socket->setMaxAllowedIncomingFrameSize(MaxMessageBytes);
        m_channels.insert(socket, QString());
        connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString &text) { handleText(socket, text); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] { drop(socket); });
    }
}

void PushChannel::drop(QWebSocket *socket)
{
    if (m_channels.remove(socket))
        socket->deleteLater();
}

void PushChannel::handleText(QWebSocket *socket, const QString &text)
{
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString device = message.value(QStringLiteral("device")).toString().trimmed();
    if (message.value(QStringLiteral("type")).toString() != QLatin1String("register") || device.isEmpty()
        || device.size() > 200) {
        const QJsonObject error { { QStringLiteral("type"), QStringLiteral("error") },
            { QStringLiteral("info"), QStringLiteral("无法识别的消息") } };
        socket->sendTextMessage(QString::fromUtf8(QJsonDocument(error).toJson(QJsonDocument::Compact)));
        return;
    }
    const QString token = tokenForDevice(device);
    if (token.isEmpty()) {
        socket->close(QWebSocketProtocol::CloseCodeAbnormalDisconnection, QStringLiteral("server error"));
        return;
    }
    m_channels.insert(socket, token);
    const QJsonObject reply { { QStringLiteral("type"), QStringLiteral("token") }, { QStringLiteral("token"), token } };
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
}

QString PushChannel::tokenForDevice(const QString &device)
{
    const QVariant known = m_db.scalar(QStringLiteral("SELECT token FROM push_tokens WHERE device = ?"), { device });
    if (known.isValid())
        return known.toString();
    const QString token = QString::fromLatin1(ServiceCrypto::randomBytes(32).toHex());
    if (m_db.insert(QStringLiteral("INSERT INTO push_tokens (token, device, create_time) VALUES (?, ?, ?)"),
            { token, device, m_clock.nowMs() })
        < 0)
        return QString();
    return token;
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
    auto query = m_db.exec(
        QStringLiteral("UPDATE push_tokens SET uid = ?, bind_time = ? WHERE token = ?"), { uid, m_clock.nowMs(), hex });
    return query && query->numRowsAffected() > 0;
}

void PushChannel::unbindUser(qint64 uid)
{
    m_db.exec(QStringLiteral("UPDATE push_tokens SET uid = NULL, bind_time = NULL WHERE uid = ?"), { uid });
}

int PushChannel::sendToUser(qint64 uid, const QJsonObject &payload)
{
    auto query = m_db.exec(QStringLiteral("SELECT token FROM push_tokens WHERE uid = ?"), { uid });
    if (!query)
        return 0;
    QSet<QString> tokens;
    while (query->next())
        tokens.insert(query->value(0).toString());
    if (tokens.isEmpty())
        return 0;
    const QJsonObject message { { QStringLiteral("type"), QStringLiteral("push") },
        { QStringLiteral("payload"), payload } };
    const QString text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    int sent = 0;
    for (auto it = m_channels.cbegin(); it != m_channels.cend(); ++it) {
        if (!it.value().isEmpty() && tokens.contains(it.value())) {
            it.key()->sendTextMessage(text);
            ++sent;
        }
    }
    return sent;
}

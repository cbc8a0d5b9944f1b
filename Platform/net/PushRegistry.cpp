/*
 * Keeps a WebSocket to the push service open and turns what arrives on it into delegate calls.
 * Registering opens a socket, its connected signal sends the register message, and a token reply
 * ends the wait; failures and drops lead to scheduleRetry while m_active holds. Two timer ids
 * carry much of the state: a non-zero m_bound means the token is still awaited, a non-zero m_retry
 * means a new attempt is waiting. closeChannel clears m_bound, so code that must know whether a
 * token had come reads it before closing.
 */
#include "PushRegistry.h"

#include "DeviceInfo.h"

#include <QDebug>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QWebSocket>

#include <algorithm>
#include <cmath>

namespace Platform {

const QString PushRegistry::kErrorDomain = QStringLiteral("ZVPushErrorDomain");

PushRegistry *PushRegistry::shared()
{
    // The QPointer goes null if the registry is destroyed, so the next call makes a new one
    // instead of returning a dangling pointer.
    static QPointer<PushRegistry> registry;
    if (!registry)
        registry = new PushRegistry;
    return registry;
}

PushRegistry::PushRegistry(QObject *parent)
    : QObject(parent)
{
}

PushRegistry::~PushRegistry()
{
    m_delegate = nullptr;
    m_active = false;
    closeChannel();
}

QUrl PushRegistry::channelUrlForApiBase(const QUrl &apiBase)
{
    const QString scheme = apiBase.scheme().toLower();
    if (!apiBase.isValid() || apiBase.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QUrl();
    QUrl url;
    url.setScheme(scheme == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setHost(apiBase.host());
    // port() is -1 when the base names none, and setPort(-1) keeps the scheme's default. The
    // base's path is dropped: https on port 8443 with path /api gives wss on port 8443 with path
    // /push.
    url.setPort(apiBase.port());
    url.setPath(QStringLiteral("/push"));
    return url;
}

bool PushRegistry::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void PushRegistry::registerForRemoteNotificationTypes(int types)
{
    m_types = types;
    m_active = true;
    m_outcomePending = true;
    m_failureReported = false;
    m_attempts = 0;
    Clock::instance().cancel(m_retry);
    m_retry = 0;
    if (isConnected() && !m_token.isEmpty() && m_bound == 0) {
        // Already registered on a live channel: answer with the token we hold, as the phone
        // does for every registration, and like it after this call has returned.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // State may have changed before this queued call runs: a dropped channel or an
                // unregister makes it do nothing. After two quick registrations the first call
                // clears m_outcomePending, so the second stays silent.
                if (m_outcomePending && isConnected() && !m_token.isEmpty())
                    tokenReceived(m_token);
            },
            Qt::QueuedConnection);
        return;
    }
    openChannel();
}

void PushRegistry::unregisterForRemoteNotifications()
{
    m_active = false;
    m_outcomePending = false;
    Clock::instance().cancel(m_retry);
    m_retry = 0;
    closeChannel();
}

void PushRegistry::openChannel()
{
    closeChannel();
    const QUrl url = channelUrlForApiBase(m_apiBase);
    if (!url.isValid()) {
        // With m_active set, fail also schedules a retry, and that retry reads m_apiBase afresh,
        // so an address set meanwhile is picked up.
        fail(ErrorUnreachable, QStringLiteral("推送服务地址无效"));
        return;
    }
    ++m_attempts;
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setMaxAllowedIncomingMessageSize(quint64(kMaxMessageSize));
    socket->setMaxAllowedIncomingFrameSize(quint64(kMaxMessageSize));
    m_socket = socket;
    connect(socket, &QWebSocket::connected, this, [this, socket] { channelConnected(socket); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { channelLost(socket, QStringLiteral("closed")); });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
        [this, socket](QAbstractSocket::SocketError) { channelLost(socket, socket->errorString()); });
    connect(socket, &QWebSocket::textMessageReceived, this,
        [this, socket](const QString &message) { messageReceived(socket, message); });
    // One timer covers both connecting and waiting for the token; a socket that connects but gets
    // no token still times out.
    m_bound = Clock::instance().schedule(
        m_registrationTimeout, [this] { registrationTimedOut(); }, this);
    socket->open(url);
}

void PushRegistry::closeChannel()
{
    Clock::instance().cancel(m_bound);
    m_bound = 0;
    if (!m_socket)
        return;
    QWebSocket *socket = m_socket;
    m_socket = nullptr;
    // Disconnecting before abort() keeps the socket's own signals from re-entering channelLost.
    // deleteLater is needed because this can run inside a slot called by that very socket.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    Q_EMIT channelStateChanged();
}

void PushRegistry::setSessionToken(const QString &usertoken)
{
    if (usertoken == m_sessionToken)
        return;
    m_sessionToken = usertoken;
    // The service answers with a fresh token, bound to the new session or to nobody; a channel
    // still connecting sends the new session in its first registration anyway.
    if (isConnected())
        sendRegistration(m_socket);
}

void PushRegistry::channelConnected(QWebSocket *socket)
{
    if (socket != m_socket)
        return;
    sendRegistration(socket);
}

void PushRegistry::sendRegistration(QWebSocket *socket)
{
    QJsonObject hello { { QStringLiteral("type"), QStringLiteral("register") },
        { QStringLiteral("device"), DeviceInfo::current().advertisingIdentifier() } };
    if (!m_sessionToken.isEmpty())
        hello.insert(QStringLiteral("usertoken"), m_sessionToken);
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(hello).toJson(QJsonDocument::Compact)));
}

void PushRegistry::channelLost(QWebSocket *socket, const QString &why)
{
    if (socket != m_socket)
        return;
    // Read before closeChannel zeroes m_bound. A loss before the token is a failed registration, a
    // loss after it just leads to a reconnect.
    const bool hadToken = m_bound == 0;
    closeChannel();
    if (!m_active)
        return;
    qInfo().noquote() << "push channel lost:" << why;
    if (!hadToken)
        fail(ErrorUnreachable, QStringLiteral("无法连接推送服务"));
    else
        scheduleRetry();
}

void PushRegistry::registrationTimedOut()
{
    // The timer has already fired, so its id is forgotten before closeChannel would cancel it.
    m_bound = 0;
    closeChannel();
    if (m_active)
        fail(ErrorUnreachable, QStringLiteral("连接推送服务超时"));
}

PushRegistry::ChannelMessage PushRegistry::readMessage(const QString &message)
{
    ChannelMessage out;
    const QJsonDocument doc = QJsonDocument::fromJson(message.toUtf8());
    if (!doc.isObject())
        return out;
    const QJsonObject object = doc.object();
    const QString type = object.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("token")) {
        static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
        const QString text = object.value(QStringLiteral("token")).toString();
        // Checked before decoding because fromHex skips characters that are not hex digits and
        // would quietly return a shorter token.
        if (!hex.match(text).hasMatch()) {
            out.kind = ChannelMessage::Kind::BadToken;
            return out;
        }
        out.kind = ChannelMessage::Kind::Token;
        out.token = QByteArray::fromHex(text.toLatin1());
        out.bound = object.value(QStringLiteral("bound")).toBool();
        return out;
    }
    if (type == QLatin1String("push")) {
        const QJsonObject payload = object.value(QStringLiteral("payload")).toObject();
        // `user_msg` counts with any value, even null, while `event` must be an object. A payload
        // that is not an object reads as empty and the message stays Ignored.
        if (payload.contains(QStringLiteral("user_msg")) || payload.value(QStringLiteral("event")).isObject()) {
            out.kind = ChannelMessage::Kind::Push;
            out.payload = payload;
        }
    }
    return out;
}

void PushRegistry::messageReceived(QWebSocket *socket, const QString &message)
{
    if (socket != m_socket)
        return;
    const ChannelMessage read = readMessage(message);
    switch (read.kind) {
    case ChannelMessage::Kind::Ignored:
        return;
    case ChannelMessage::Kind::BadToken:
        closeChannel();
        fail(ErrorBadReply, QStringLiteral("推送服务的回答无效"));
        return;
    case ChannelMessage::Kind::Token:
        // The wait is ended and the binding stored before tokenReceived, so listeners to
        // channelStateChanged already see isRegistered() and isBoundToSession() up to date.
        Clock::instance().cancel(m_bound);
        m_bound = 0;
        m_boundToSession = read.bound;
        tokenReceived(read.token);
        return;
    case ChannelMessage::Kind::Push:
        // Pushes that arrive before this channel's token are dropped.
        if (m_bound != 0)
            return;
        if (PushRegistryDelegate *d = m_delegate.get())
            d->didReceiveRemoteNotification(read.payload);
        return;
    }
}

void PushRegistry::tokenReceived(const QByteArray &token)
{
    m_attempts = 0;
    m_token = token;
    Q_EMIT channelStateChanged();
    // A reconnect that brings the same token again is not reported; a new token is, even when no
    // registration is pending.
    const bool report = m_outcomePending || token != m_reportedToken;
    m_outcomePending = false;
    m_failureReported = false;
    if (!report)
        return;
    m_reportedToken = token;
    qInfo().noquote() << "push channel registered";
    if (PushRegistryDelegate *d = m_delegate.get())
        d->didRegisterForRemoteNotificationsWithDeviceToken(token);
}

void PushRegistry::fail(int code, const QString &text)
{
    // The failure is told once, but m_outcomePending stays set, so a retry that succeeds later
    // still delivers its token.
    if (m_outcomePending && !m_failureReported) {
        m_failureReported = true;
        qInfo().noquote() << "push registration failed:" << text;
        if (PushRegistryDelegate *d = m_delegate.get())
            d->didFailToRegisterForRemoteNotificationsWithError(Error { code, kErrorDomain, text });
    }
    if (m_active)
        scheduleRetry();
}

void PushRegistry::scheduleRetry()
{
    if (m_retry)
        return;
    // 1, 2, 4 ... seconds, up to a minute, so a service that is down is not hammered.
    const int exponent = std::clamp(m_attempts - 1, 0, 16);
    m_lastRetryDelay = std::min(kMaxRetryDelay, kInitialRetryDelay * std::pow(2.0, exponent));
    m_retry = Clock::instance().schedule(
        m_lastRetryDelay,
        [this] {
            // Cleared first, since openChannel can fail at once on an invalid address, and
            // scheduleRetry returns early while m_retry is set.
            m_retry = 0;
            if (m_active)
                openChannel();
        },
        this);
}

} // namespace Platform

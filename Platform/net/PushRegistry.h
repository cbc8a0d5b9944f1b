#pragma once

#include "Clock.h"
#include "Error.h"
#include "PushRegistryDelegate.h"
#include "WeakDelegate.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QWebSocket;

namespace Platform {

// Remote notifications over the service's push channel, a WebSocket at /push on the API
// base's host and port. Registering sends the device's identifier (and the session's
// `usertoken` while one is set, so the service binds the channel to the logged-in user on
// every connection) and waits for a 32-byte token (64 hex digits); a changed session
// registers again on the open channel. The outcome goes to the delegate once per
// registration: the token,
// or a failure when the channel cannot be reached within the bound. The channel is kept open
// and re-opened with a growing delay after a drop; payloads carrying a top-level `user_msg`
// or an `event` object reach the delegate.
class PushRegistry : public QObject {
    Q_OBJECT
public:
    enum NotificationType { Badge = 1 << 0, Sound = 1 << 1, Alert = 1 << 2 };
    enum ErrorCode { ErrorUnreachable = 3010, ErrorBadReply = 3011 };
    static const QString kErrorDomain;

    static constexpr double kRegistrationTimeout = 10.0;
    static constexpr double kInitialRetryDelay = 1.0;
    static constexpr double kMaxRetryDelay = 60.0;
    static constexpr qint64 kMaxMessageSize = 64 * 1024;

    // The application's registry.
    static PushRegistry *shared();

    explicit PushRegistry(QObject *parent = nullptr);
    ~PushRegistry() override;

    // ws://HOST:PORT/push for an http API base (wss for https); invalid for anything else.
    static QUrl channelUrlForApiBase(const QUrl &apiBase);

    // One text message of the channel as read: a token (32 bytes from 64 hex digits), a token
    // message that is not one, a push whose payload carries `user_msg` or an `event` object,
    // or nothing of ours.
    struct ChannelMessage {
        enum class Kind { Ignored, Token, BadToken, Push };
        Kind kind = Kind::Ignored;
        QByteArray token;
        // A token the service bound to the session the registration named.
        bool bound = false;
        QJsonObject payload;
    };
    static ChannelMessage readMessage(const QString &message);

    void setApiBaseUrl(const QUrl &apiBase) { m_apiBase = apiBase; }
    QUrl apiBaseUrl() const { return m_apiBase; }
    void setDelegate(PushRegistryDelegate *delegate) { m_delegate = delegate; }
    PushRegistryDelegate *delegate() const { return m_delegate.get(); }
    void setRegistrationTimeout(double seconds) { m_registrationTimeout = seconds; }
    // The login session the channel belongs to; empty for nobody. Set on login, sign-up and
    // logout; a change registers again at once on a live channel.
    void setSessionToken(const QString &usertoken);
    QString sessionToken() const { return m_sessionToken; }

    // Opens (or re-opens) the channel and registers; the delegate hears the outcome.
    void registerForRemoteNotificationTypes(int types);
    // Closes the channel and stops retrying.
    void unregisterForRemoteNotifications();

    int enabledTypes() const { return m_types; }
    QByteArray deviceToken() const { return m_token; }
    bool isConnected() const;
    // Connected and holding the token of this channel: pushes can arrive.
    bool isRegistered() const { return isConnected() && !m_token.isEmpty() && m_bound == 0; }
    // Registered, and the service bound the channel to the session it was registered with.
    bool isBoundToSession() const { return isRegistered() && m_boundToSession; }
    // The delay before the next attempt while one is waiting; 0 otherwise.
    double pendingRetryDelay() const { return m_retry ? m_lastRetryDelay : 0.0; }

Q_SIGNALS:
    // The channel was registered or went away (isRegistered() tells which).
    void channelStateChanged();

private:
    void openChannel();
    void closeChannel();
    void channelConnected(QWebSocket *socket);
    void sendRegistration(QWebSocket *socket);
    void channelLost(QWebSocket *socket, const QString &why);
    void messageReceived(QWebSocket *socket, const QString &message);
    void registrationTimedOut();
    void tokenReceived(const QByteArray &token);
    void fail(int code, const QString &text);
    void scheduleRetry();

    QUrl m_apiBase;
    WeakDelegate<PushRegistryDelegate> m_delegate;
    QPointer<QWebSocket> m_socket;
    double m_registrationTimeout = kRegistrationTimeout;
    int m_types = 0;
    bool m_active = false;
    // Whether the delegate still awaits the outcome of the latest registration.
    bool m_outcomePending = false;
    bool m_failureReported = false;
    QByteArray m_token;
    QByteArray m_reportedToken;
    QString m_sessionToken;
    Clock::TimerId m_bound = 0;
    bool m_boundToSession = false;
    Clock::TimerId m_retry = 0;
    int m_attempts = 0;
    double m_lastRetryDelay = 0;
};

} // namespace Platform

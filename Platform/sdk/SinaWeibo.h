#pragma once

#include "SignInSource.h"
#include "SinaWeiboDelegate.h"
#include "WeakDelegate.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

class QWidget;

namespace Platform {

// The Sina Weibo SDK's sign-in: logIn() shows the sign-in page ("oauth2/authorize" under the
// open-API base) inside the given content widget; the page returns to the redirect address
// with the user id, access token and expiry, which this object keeps and reports to its
// delegate. A return through the single-sign-on scheme ("zelvoapp://...") is read by
// handleOpenURL(). The application secret stays in the app: the page is asked for a token
// directly, so the secret never travels.
class SinaWeibo : public QObject {
    Q_OBJECT
public:
    SinaWeibo(const QString &appKey, const QString &appSecret, const QString &appRedirectURI,
        const QString &ssoCallbackScheme, SinaWeiboDelegate *delegate, QObject *parent = nullptr);
    ~SinaWeibo() override;

    // Where the sign-in page lives (default "https://api.weibo.com/"); the app sets its setting.
    static QString openApiBaseUrl();
    static void setOpenApiBaseUrl(const QString &url);

    void setDelegate(SinaWeiboDelegate *delegate) { m_delegate = delegate; }

    // Starts a sign-in in `container`; one under way is ended first.
    void logIn(QWidget *container);
    // Ends a sign-in under way without a callback.
    void cancelLogIn();
    void logOut();
    bool handleOpenURL(const QUrl &url);

    bool isLoggingIn() const { return !m_view.isNull(); }
    bool isLoggedIn() const { return !userID.isEmpty() && !accessToken.isEmpty(); }
    // Logged in and the token has not yet expired.
    bool isAuthValid() const;

    QUrl authorizeUrl() const;

    QString appKey;
    QString appRedirectURI;
    QString ssoCallbackScheme;
    QString userID;
    QString accessToken;
    QDateTime expirationDate;

private:
    void finish(const SignInSource::Result &result);

    QString m_appSecret;
    WeakDelegate<SinaWeiboDelegate> m_delegate;
    QPointer<QObject> m_view;
};

} // namespace Platform

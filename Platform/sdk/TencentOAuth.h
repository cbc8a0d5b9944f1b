#pragma once

#include "SignInSource.h"
#include "TencentSessionDelegate.h"
#include "WeakDelegate.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

namespace Platform {

// The QQ SDK's sign-in: authorize() shows the QQ sign-in page ("oauth2.0/authorize" under the
// sign-in base) for the given permissions inside the content widget, never in a browser; the
// page lands on "oauth2.0/login_success" with the open id, access token and expiry, which this
// object keeps and reports to its delegate.
class TencentOAuth : public QObject {
    Q_OBJECT
public:
    TencentOAuth(const QString &appId, TencentSessionDelegate *delegate, QObject *parent = nullptr);
    ~TencentOAuth() override;

    // Where the sign-in page lives (default "https://graph.qq.com/"); the app sets its setting.
    static QString authBaseUrl();
    static void setAuthBaseUrl(const QString &url);

    void setDelegate(TencentSessionDelegate *delegate) { m_delegate = delegate; }

    // Starts a sign-in in `container`; one under way is ended first. `inSafari` is not
    // offered: the page is always shown in the app. False without a container.
    bool authorize(const QStringList &permissions, bool inSafari, QWidget *container);
    void cancelAuthorize();
    void logout();

    bool isAuthorizing() const { return !m_view.isNull(); }
    bool isSessionValid() const;

    QUrl authorizeUrl(const QStringList &permissions) const;

    QString appId;
    QString redirectURI;
    QString openId;
    QString accessToken;
    QDateTime expirationDate;

private:
    void finish(const SignInSource::Result &result);

    WeakDelegate<TencentSessionDelegate> m_delegate;
    QPointer<QObject> m_view;
};

} // namespace Platform

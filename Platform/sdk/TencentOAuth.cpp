#include "TencentOAuth.h"

#include "Clock.h"

#include <QUrlQuery>
#include <QWidget>

namespace Platform {

namespace {
QString &baseUrl()
{
    static QString url = QStringLiteral("https://graph.qq.com/");
    return url;
}
} // namespace

TencentOAuth::TencentOAuth(const QString &appId_, TencentSessionDelegate *delegate, QObject *parent)
    : QObject(parent)
    , appId(appId_)
    , m_delegate(delegate)
{
}

TencentOAuth::~TencentOAuth()
{
    cancelAuthorize();
}

QString TencentOAuth::authBaseUrl()
{
    return baseUrl();
}

void TencentOAuth::setAuthBaseUrl(const QString &url)
{
    baseUrl() = url.endsWith(QLatin1Char('/')) ? url : url + QLatin1Char('/');
}

QUrl TencentOAuth::authorizeUrl(const QStringList &permissions) const
{
    QUrl url(baseUrl() + QStringLiteral("oauth2.0/authorize"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), appId);
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("token"));
    query.addQueryItem(QStringLiteral("scope"), permissions.join(QLatin1Char(',')));
    query.addQueryItem(QStringLiteral("redirect_uri"), redirectURI);
    query.addQueryItem(QStringLiteral("display"), QStringLiteral("mobile"));
    url.setQuery(query);
    return url;
}

bool TencentOAuth::isSessionValid() const
{
    return !openId.isEmpty() && !accessToken.isEmpty() && expirationDate.isValid()
        && expirationDate > Clock::instance().now();
}

bool TencentOAuth::authorize(const QStringList &permissions, bool inSafari, QWidget *container)
{
    (void)inSafari;
    cancelAuthorize();
    if (!container)
        return false;
    SignInSource::Request request;
    request.authorizeUrl = authorizeUrl(permissions);
    request.landingUrl = QUrl(baseUrl() + QStringLiteral("oauth2.0/login_success"));
    request.userIdKey = QStringLiteral("openid");
    request.container = container;
    QPointer<TencentOAuth> self(this);
    m_view = SignInSource::current().begin(request, [self](const SignInSource::Result &result) {
        if (self)
            self->finish(result);
    });
    return true;
}

void TencentOAuth::cancelAuthorize()
{
    if (m_view)
        delete m_view.data();
    m_view = nullptr;
}

void TencentOAuth::logout()
{
    cancelAuthorize();
    openId.clear();
    accessToken.clear();
    expirationDate = QDateTime();
    if (TencentSessionDelegate *d = m_delegate.get())
        d->tencentDidLogout();
}

void TencentOAuth::finish(const SignInSource::Result &result)
{
    SignInSource::retireView(m_view);
    m_view = nullptr;
    TencentSessionDelegate *d = m_delegate.get();
    switch (result.kind) {
    case SignInSource::Result::Kind::SignedIn:
        openId = result.userId;
        accessToken = result.accessToken;
        expirationDate = Clock::instance().now().addSecs(result.expiresIn);
        if (d)
            d->tencentDidLogin();
        break;
    case SignInSource::Result::Kind::Cancelled:
        if (d)
            d->tencentDidNotLogin(true);
        break;
    case SignInSource::Result::Kind::Failed:
        if (d)
            d->tencentDidNotLogin(false);
        break;
    case SignInSource::Result::Kind::NoNetwork:
        if (d)
            d->tencentDidNotNetWork();
        break;
    }
}

} // namespace Platform

#include "SinaWeibo.h"

#include "Clock.h"

#include <QUrlQuery>
#include <QWidget>

namespace Platform {

namespace {
const QString kErrorDomain = QStringLiteral("SinaWeiboSDKErrorDomain");

QString &baseUrl()
{
    static QString url = QStringLiteral("https://api.weibo.com/");
    return url;
}
} // namespace

SinaWeibo::SinaWeibo(const QString &appKey_, const QString &appSecret, const QString &appRedirectURI_,
    const QString &ssoCallbackScheme_, SinaWeiboDelegate *delegate, QObject *parent)
    : QObject(parent)
    , appKey(appKey_)
    , appRedirectURI(appRedirectURI_)
    , ssoCallbackScheme(ssoCallbackScheme_)
    , m_appSecret(appSecret)
    , m_delegate(delegate)
{
}

SinaWeibo::~SinaWeibo()
{
    cancelLogIn();
}

QString SinaWeibo::openApiBaseUrl()
{
    return baseUrl();
}

void SinaWeibo::setOpenApiBaseUrl(const QString &url)
{
    baseUrl() = url.endsWith(QLatin1Char('/')) ? url : url + QLatin1Char('/');
}

QUrl SinaWeibo::authorizeUrl() const
{
    QUrl url(baseUrl() + QStringLiteral("oauth2/authorize"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), appKey);
    query.addQueryItem(QStringLiteral("redirect_uri"), appRedirectURI);
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("token"));
    query.addQueryItem(QStringLiteral("display"), QStringLiteral("mobile"));
    url.setQuery(query);
    return url;
}

bool SinaWeibo::isAuthValid() const
{
    return isLoggedIn() && expirationDate.isValid() && expirationDate > Clock::instance().now();
}

void SinaWeibo::logIn(QWidget *container)
{
    cancelLogIn();
    SignInSource::Request request;
    request.authorizeUrl = authorizeUrl();
    request.landingUrl = QUrl(appRedirectURI);
    request.userIdKey = QStringLiteral("uid");
    request.container = container;
    QPointer<SinaWeibo> self(this);
    m_view = SignInSource::current().begin(request, [self](const SignInSource::Result &result) {
        if (self)
            self->finish(result);
    });
}

void SinaWeibo::cancelLogIn()
{
    if (m_view)
        delete m_view.data();
    m_view = nullptr;
}

void SinaWeibo::logOut()
{
    cancelLogIn();
    userID.clear();
    accessToken.clear();
    expirationDate = QDateTime();
    if (SinaWeiboDelegate *d = m_delegate.get())
        d->sinaweiboDidLogOut(this);
}

bool SinaWeibo::handleOpenURL(const QUrl &url)
{
    const QString scheme = QUrl(ssoCallbackScheme).scheme();
    if (!isLoggingIn() || scheme.isEmpty() || url.scheme().compare(scheme, Qt::CaseInsensitive) != 0)
        return false;
    finish(SignInSource::resultFromLanding(url, QStringLiteral("uid")));
    return true;
}

void SinaWeibo::finish(const SignInSource::Result &result)
{
    // The login view goes as soon as the page has answered.
    SignInSource::retireView(m_view);
    m_view = nullptr;
    SinaWeiboDelegate *d = m_delegate.get();
    switch (result.kind) {
    case SignInSource::Result::Kind::SignedIn:
        userID = result.userId;
        accessToken = result.accessToken;
        expirationDate = Clock::instance().now().addSecs(result.expiresIn);
        if (d)
            d->sinaweiboDidLogIn(this);
        break;
    case SignInSource::Result::Kind::Cancelled:
        if (d)
            d->sinaweiboLogInDidCancel(this);
        break;
    case SignInSource::Result::Kind::Failed:
    case SignInSource::Result::Kind::NoNetwork:
        if (d)
            d->sinaweiboLogInDidFailWithError(this, Error { -1, kErrorDomain, result.error });
        break;
    }
}

} // namespace Platform

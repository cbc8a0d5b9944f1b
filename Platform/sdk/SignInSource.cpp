#include "SignInSource.h"

#include "SignInWebView.h"

#include <QUrlQuery>

namespace Platform {

namespace {
std::shared_ptr<SignInSource> &source()
{
    static std::shared_ptr<SignInSource> s = std::make_shared<WebSignInSource>();
    return s;
}
} // namespace

SignInSource &SignInSource::current()
{
    return *source();
}

void SignInSource::setCurrent(std::shared_ptr<SignInSource> s)
{
    source() = s ? std::move(s) : std::make_shared<WebSignInSource>();
}

void SignInSource::retireView(QObject *view)
{
    if (!view)
        return;
    if (auto *widget = qobject_cast<QWidget *>(view)) {
        widget->hide();
        widget->setParent(nullptr);
    }
    view->deleteLater();
}

bool SignInSource::isLanding(const QUrl &url, const QUrl &landing)
{
    const auto strip
        = QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash | QUrl::NormalizePathSegments;
    return url.isValid() && landing.isValid() && url.adjusted(strip) == landing.adjusted(strip);
}

SignInSource::Result SignInSource::resultFromLanding(const QUrl &url, const QString &userIdKey)
{
    // The answer is in the fragment (it never reaches a server); a query is read too.
    QUrlQuery values(url.fragment(QUrl::FullyEncoded));
    if (values.isEmpty())
        values = QUrlQuery(url);
    Result result;
    const QString token = values.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded);
    const QString userId = values.queryItemValue(userIdKey, QUrl::FullyDecoded);
    const QString error = values.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    if (!token.isEmpty() && !userId.isEmpty() && error.isEmpty()) {
        result.kind = Result::Kind::SignedIn;
        result.accessToken = token;
        result.userId = userId;
        bool ok = false;
        const qint64 expires = values.queryItemValue(QStringLiteral("expires_in")).toLongLong(&ok);
        result.expiresIn = ok && expires > 0 ? expires : 0;
        return result;
    }
    result.kind = error == QLatin1String("access_denied") ? Result::Kind::Cancelled : Result::Kind::Failed;
    result.error = error.isEmpty() ? QStringLiteral("no token in the answer") : error;
    return result;
}

} // namespace Platform

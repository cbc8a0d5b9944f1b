#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

namespace Platform {

// What shows a social sign-in for SinaWeibo and TencentOAuth: the service's sign-in page in a
// web view inside the screen's content area (SignInWebView), or a scripted one in tests
// (ScriptedSignInSource). The page answers by moving to its landing address with the result
// in the fragment: access_token, expires_in and the user id (`uid` or `openid`), or error.
class SignInSource {
public:
    struct Request {
        QUrl authorizeUrl;
        QUrl landingUrl; // compared without query and fragment
        QString userIdKey; // "uid" (Sina Weibo) or "openid" (QQ)
        QPointer<QWidget> container;
    };
    struct Result {
        enum class Kind { SignedIn, Cancelled, Failed, NoNetwork } kind = Kind::Failed;
        QString userId;
        QString accessToken;
        qint64 expiresIn = 0; // seconds
        QString error;
    };
    using Answer = std::function<void(const Result &)>;

    virtual ~SignInSource() = default;
    // Starts a sign-in. The answer runs at most once, later; deleting the returned object ends
    // the sign-in without an answer. The object may be gone already when its container is.
    virtual QObject *begin(const Request &request, Answer answer) = 0;

    // Reads a landing address: signed in when it carries a token and a user id, cancelled for
    // "access_denied", failed otherwise.
    static Result resultFromLanding(const QUrl &url, const QString &userIdKey);
    static bool isLanding(const QUrl &url, const QUrl &landing);

    // Takes a finished sign-in's view off the screen at once; it is deleted once its own
    // callback is over.
    static void retireView(QObject *view);

    // The source SinaWeibo and TencentOAuth use; SignInWebView's unless a test installs one.
    static SignInSource &current();
    static void setCurrent(std::shared_ptr<SignInSource> source);
};

} // namespace Platform

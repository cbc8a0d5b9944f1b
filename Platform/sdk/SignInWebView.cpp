#include "SignInWebView.h"

#include "Clock.h"

#include <QEvent>

namespace Platform {

SignInWebView::SignInWebView(const SignInSource::Request &request, SignInSource::Answer answer)
    : WebView(request.container)
    , m_request(request)
    , m_answer(std::move(answer))
{
    setObjectName(QStringLiteral("SignInWebView"));
    setDelegate(this);
    if (QWidget *container = request.container) {
        setGeometry(container->rect());
        container->installEventFilter(this);
        show();
        raise();
    }
    loadRequest(request.authorizeUrl);
}

bool SignInWebView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_request.container && event->type() == QEvent::Resize)
        setGeometry(m_request.container->rect());
    return WebView::eventFilter(watched, event);
}

bool SignInWebView::answerIfLanded()
{
    if (!SignInSource::isLanding(url(), m_request.landingUrl))
        return false;
    stopLoading();
    answer(SignInSource::resultFromLanding(url(), m_request.userIdKey));
    return true;
}

void SignInWebView::webViewDidStartLoad(WebView *)
{
    answerIfLanded();
}

void SignInWebView::webViewDidFinishLoad(WebView *)
{
    answerIfLanded();
}

void SignInWebView::webViewDidFailLoadWithError(WebView *, const Error &error)
{
    if (answerIfLanded())
        return;
    SignInSource::Result result;
    result.kind = SignInSource::Result::Kind::NoNetwork;
    result.error = error.text;
    answer(result);
}

void SignInWebView::answer(const SignInSource::Result &result)
{
    if (!m_answer)
        return;
    auto answer = std::move(m_answer);
    m_answer = nullptr;
    // Told after the page's own callback has returned: the listener may delete this view.
    Clock::instance().schedule(
        0, [answer = std::move(answer), result] { answer(result); }, this);
}

QObject *WebSignInSource::begin(const Request &request, Answer answer)
{
    return new SignInWebView(request, std::move(answer));
}

} // namespace Platform

#pragma once

#include "SignInSource.h"
#include "WebView.h"
#include "WebViewDelegate.h"

namespace Platform {

// A sign-in page in a web view that fills its container and watches for the landing address.
// Any load failure before the landing counts as no network.
class SignInWebView : public WebView, public WebViewDelegate {
    Q_OBJECT
public:
    SignInWebView(const SignInSource::Request &request, SignInSource::Answer answer);

    const SignInSource::Request &request() const { return m_request; }

    void webViewDidStartLoad(WebView *webView) override;
    void webViewDidFinishLoad(WebView *webView) override;
    void webViewDidFailLoadWithError(WebView *webView, const Error &error) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool answerIfLanded();
    void answer(const SignInSource::Result &result);

    SignInSource::Request m_request;
    SignInSource::Answer m_answer;
};

// The production source: a SignInWebView in the request's container.
class WebSignInSource : public SignInSource {
public:
    QObject *begin(const Request &request, Answer answer) override;
};

} // namespace Platform

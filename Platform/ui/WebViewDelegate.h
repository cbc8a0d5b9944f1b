#pragma once

#include "Error.h"

namespace Platform {

class WebView;

// Hears how a web view's page loads. Every call has an empty default.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual void webViewDidStartLoad(WebView *webView) { (void)webView; }
    virtual void webViewDidFinishLoad(WebView *webView) { (void)webView; }
    virtual void webViewDidFailLoadWithError(WebView *webView, const Error &error)
    {
        (void)webView;
        (void)error;
    }
};

} // namespace Platform

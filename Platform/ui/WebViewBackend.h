#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace Platform {

// What draws a WebView's page: the browser engine (a module loaded on first use) or a plain
// placeholder. Both report through the callbacks.
class WebViewBackend {
public:
    struct Callbacks {
        std::function<void()> started;
        std::function<void(bool ok, const QString &errorText)> finished;
        // The page's render process ended (crashed, killed, could not start): the page is gone.
        std::function<void(const QString &why)> pageEnded;
    };

    virtual ~WebViewBackend() = default;

    virtual QWidget *widget() = 0;
    virtual void load(const QUrl &url) = 0;
    // A form POST of `body` (URL-encoded) to `url`. Both real backends send the body; the plain
    // default only serves stand-ins that draw nothing.
    virtual void post(const QUrl &url, const QByteArray &body)
    {
        (void)body;
        load(url);
    }
    virtual void stop() = 0;
    virtual void reload() = 0;
    virtual bool canGoBack() const = 0;
    virtual void goBack() = 0;
    virtual QUrl url() const = 0;

    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }

protected:
    Callbacks m_callbacks;
};

// The one function the engine module exports.
using CreateWebViewBackendFunction = WebViewBackend *(*)(QWidget *parent);
inline constexpr const char *kCreateWebViewBackendSymbol = "zvCreateWebEngineBackend";

} // namespace Platform

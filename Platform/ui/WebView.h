#pragma once

#include "WeakDelegate.h"
#include "WebViewBackend.h"
#include "WebViewDelegate.h"

#include <QList>
#include <QUrl>
#include <QWidget>

#include <memory>

namespace Platform {

// A web page view for screens (layouts may place one directly). The browser engine is large,
// so it is neither linked into the client nor started with it: the first page a WebView is
// asked to load loads the engine module, and only then. Where that is not wanted (tests) or
// not possible, a placeholder stands in that shows and remembers the address.
class WebView : public QWidget {
    Q_OBJECT
public:
    explicit WebView(QWidget *parent = nullptr);
    ~WebView() override;

    void loadRequest(const QUrl &url);
    // Loads `url` with a form POST of `postBody` (URL-encoded), for pages that must not carry
    // their parameters in the address.
    void loadRequest(const QUrl &url, const QByteArray &postBody);
    void stopLoading();
    void reload();
    bool canGoBack() const;
    void goBack();
    // The address last asked for (or the page's own after it moved on).
    QUrl url() const;
    bool isLoading() const { return m_loading; }

    void setDelegate(WebViewDelegate *delegate) { m_delegate = delegate; }
    WebViewDelegate *delegate() const { return m_delegate.get(); }

    // Whether this view draws with the real engine (false: the placeholder).
    bool usesEngine() const { return m_usesEngine; }

    // Process-wide: draw every web view with the placeholder (tests), and the addresses
    // placeholders were asked to load since the last clear.
    static void setUsesPlaceholder(bool placeholder);
    static bool usesPlaceholder();
    static QList<QUrl> placeholderRequests();
    static void clearPlaceholderRequests();
    // The POST bodies of those requests, in the same order (empty for a GET).
    static QList<QByteArray> placeholderRequestBodies();
    // Whether the engine module has been loaded in this process.
    static bool isEngineLoaded();

    // Sets what the engine needs before the QApplication is made; the app calls it first thing.
    static void prepareApplication();

    // The short text a view shows in its area where no page can be shown.
    static QString unavailableText();
    // Process-wide: where the engine is made (tests give one that fails in a chosen way);
    // null returns to the engine module.
    static void setEngineFactory(CreateWebViewBackendFunction create);

private:
    void ensureBackend();
    void installBackend(WebViewBackend *backend);
    // The engine gave up on this page: the message takes the page's place and the load ends.
    void pageEnded(const QString &why);

    WeakDelegate<WebViewDelegate> m_delegate;
    std::unique_ptr<WebViewBackend> m_backend;
    QUrl m_requested;
    bool m_loading = false;
    bool m_usesEngine = false;
    bool m_pageEnded = false;
};

} // namespace Platform

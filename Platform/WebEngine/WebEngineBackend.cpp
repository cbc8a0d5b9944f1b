// The browser engine side of Platform::WebView, built as a module of its own so the client
// loads QtWebEngine only when the first web page opens.
#include "WebViewBackend.h"

#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// Translates the signals of one QWebEngineView into the backend callbacks. An unset callback is
// skipped.
class WebEngineBackend : public Platform::WebViewBackend {
public:
    explicit WebEngineBackend(QWidget *parent)
        : m_view(new QWebEngineView(parent))
    {
        // The view is the context object, so these connections end with it. They belong to the
        // page the view has now; a page installed later would not be heard.
        QObject::connect(
            m_view->page(), &QWebEnginePage::loadingChanged, m_view, [this](const QWebEngineLoadingInfo &info) {
                switch (info.status()) {
                case QWebEngineLoadingInfo::LoadStartedStatus:
                    if (m_callbacks.started)
                        m_callbacks.started();
                    break;
                case QWebEngineLoadingInfo::LoadSucceededStatus:
                    if (m_callbacks.finished)
                        m_callbacks.finished(true, QString());
                    break;
                case QWebEngineLoadingInfo::LoadFailedStatus:
                // A stopped load counts as a failed one, so the listener gets finished(false) with
                // the engine's error text.
                case QWebEngineLoadingInfo::LoadStoppedStatus:
                    if (m_callbacks.finished)
                        m_callbacks.finished(false, info.errorString());
                    break;
                }
            });
        QObject::connect(m_view->page(), &QWebEnginePage::renderProcessTerminated, m_view,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                if (m_callbacks.pageEnded)
                    m_callbacks.pageEnded(QStringLiteral("render process ended (status %1, exit code %2)")
                                              .arg(int(status))
                                              .arg(exitCode));
            });
    }
    ~WebEngineBackend() override
    {
        // Cleared first, so that signals sent while the view is torn down reach nobody.
        m_callbacks = {};
        delete m_view;
    }

    QWidget *widget() override { return m_view; }
    void load(const QUrl &url) override { m_view->load(url); }
    void post(const QUrl &url, const QByteArray &body) override
    {
        QWebEngineHttpRequest request(url, QWebEngineHttpRequest::Post);
        // The body goes out unchanged under this type, so the caller must pass it already
        // form-encoded.
        request.setHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-www-form-urlencoded"));
        request.setPostData(body);
        m_view->load(request);
    }
    void stop() override { m_view->stop(); }
    void reload() override { m_view->reload(); }
    bool canGoBack() const override { return m_view->history()->canGoBack(); }
    void goBack() override { m_view->back(); }
    QUrl url() const override { return m_view->url(); }

private:
    // Also a child of the parent widget, which would delete it too: the backend has to be
    // destroyed before the parent deletes its children.
    QWebEngineView *m_view;
};

} // namespace

// C linkage keeps the name unmangled, so it can be looked up as a plain string; it must match
// kCreateWebViewBackendSymbol. The caller owns the result.
extern "C" Q_DECL_EXPORT Platform::WebViewBackend *zvCreateWebEngineBackend(QWidget *parent)
{
    return new WebEngineBackend(parent);
}

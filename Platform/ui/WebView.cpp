/*
 * Shows web pages through a backend picked at the first load: an engine from a module loaded at
 * run time, or a label that stands in for the page. Requests go from the view to the backend, and
 * its started, finished and ended callbacks come back to update the loading state and inform the
 * delegate. The search for the engine, the placeholder switch and the request log are shared by
 * all web views in the process. When a page ends unexpectedly the label takes its place, and the
 * next load picks a backend afresh.
 */
#include "WebView.h"

#include "Clock.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLibrary>
#include <QPointer>
#include <QVBoxLayout>

#include <unistd.h>

namespace Platform {

namespace {
const QString kErrorDomain = QStringLiteral("ZVWebViewErrorDomain");

struct State {
    // Read when a view needs a backend, so changing it leaves views that already have one as they
    // are.
    bool placeholder = false;
    // Runs parallel to bodies: entry i of both belongs to the same load, so they are added to and
    // cleared together.
    QList<QUrl> requests;
    QList<QByteArray> bodies;
    // Set before the search, so a failed one is remembered and not repeated.
    bool engineTried = false;
    CreateWebViewBackendFunction create = nullptr;
    CreateWebViewBackendFunction override = nullptr;
};

State &state()
{
    static State s;
    return s;
}

// A plain page that shows the address it was given and reports the load as done.
class PlaceholderBackend : public WebViewBackend {
public:
    // An empty note makes the label show the address of each load; any other note stays in its
    // place.
    PlaceholderBackend(QWidget *parent, const QString &note)
        : m_label(new QLabel(parent))
        , m_note(note)
    {
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setWordWrap(true);
        // Keeps markup characters in an address from being read as rich text.
        m_label->setTextFormat(Qt::PlainText);
        m_label->setStyleSheet(QStringLiteral("background: white; color: #999999; font-size: 11px;"));
        m_label->setText(m_note);
    }
    ~PlaceholderBackend() override
    {
        // The pending timer's callback uses this object, so it must be cancelled before the object
        // goes.
        Clock::instance().cancel(m_pending);
        delete m_label;
    }

    QWidget *widget() override { return m_label; }
    void load(const QUrl &url) override { post(url, QByteArray()); }
    void post(const QUrl &url, const QByteArray &body) override
    {
        // A newer request replaces the one still waiting, so only the last reports that it
        // finished.
        Clock::instance().cancel(m_pending);
        if (m_url.isValid())
            m_history << m_url;
        m_url = url;
        state().requests << url;
        state().bodies << body;
        m_label->setText(m_note.isEmpty() ? url.toDisplayString() : m_note);
        if (m_callbacks.started)
            m_callbacks.started();
        // The end of the load is reported through the clock, not directly from this call.
        m_pending = Clock::instance().schedule(
            0,
            [this] {
                // Cleared before the callback, which may start another load and store a new timer
                // id here.
                m_pending = 0;
                if (m_callbacks.finished)
                    m_callbacks.finished(true, QString());
            },
            m_label);
    }
    void stop() override { Clock::instance().cancel(m_pending); }
    void reload() override
    {
        if (m_url.isValid())
            load(m_url);
    }
    bool canGoBack() const override { return !m_history.isEmpty(); }
    void goBack() override
    {
        if (m_history.isEmpty())
            return;
        const QUrl previous = m_history.takeLast();
        // Forgets the page being left, or post() would add it to the history. With history [A] and
        // B showing, this ends at A with an empty history.
        m_url = QUrl();
        load(previous);
    }
    QUrl url() const override { return m_url; }

private:
    QLabel *m_label;
    QString m_note;
    QUrl m_url;
    QList<QUrl> m_history;
    Clock::TimerId m_pending = 0;
};

QStringList engineModuleCandidates()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    // Tried in this order: the library folder next to the program's own folder, the program's
    // folder, then a path fixed at build time, if there is one.
    QStringList out { appDir + QStringLiteral("/../lib/zelvo/libzvwebengine.so"),
        appDir + QStringLiteral("/libzvwebengine.so") };
#ifdef ZV_WEBENGINE_MODULE
    out << QStringLiteral(ZV_WEBENGINE_MODULE);
#endif
    return out;
}

// Chromium cannot sandbox a process running as root and ends the whole program when asked
// to; as root the engine therefore starts without its sandbox. Other users keep it. Said
// just before the module loads: the engine reads it when it starts, and a run that opens no
// page says nothing.
void disableEngineSandboxForRoot()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // A value already in the environment is left as it is, whatever it says.
    if (::geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qInfo("running as root: the web engine starts without its sandbox, which Chromium cannot give a root "
          "process");
}

CreateWebViewBackendFunction engineFactory()
{
    State &s = state();
    // Checked before the remembered result, so it works even after a search, and setting it back
    // to null brings that result back.
    if (s.override)
        return s.override;
    if (s.engineTried)
        return s.create;
    s.engineTried = true;
    disableEngineSandboxForRoot();
    for (const QString &path : engineModuleCandidates()) {
        if (!QFileInfo::exists(path))
            continue;
        // Kept loaded for the rest of the process: pages may be opened again.
        auto *library = new QLibrary(QDir::cleanPath(path));
        // A module that exists but fails to load does not end the search; the next candidate is
        // tried.
        if (!library->load()) {
            qWarning().noquote() << "web engine module failed to load:" << library->errorString();
            delete library;
            continue;
        }
        s.create = reinterpret_cast<CreateWebViewBackendFunction>(library->resolve(kCreateWebViewBackendSymbol));
        if (s.create)
            return s.create;
        // A library without the factory symbol is of no use here, so it is unloaded and the search
        // goes on.
        library->unload();
        delete library;
    }
    qWarning().noquote() << "web engine module not found; web pages show as placeholders";
    return nullptr;
}
} // namespace

WebView::WebView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WebView"));
    // A QWidget subclass paints a style sheet background only with this attribute. In the selector
    // below, Qt writes the namespace separator as two dashes.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("Platform--WebView { background: white; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

WebView::~WebView()
{
    // Cleared first, so a callback fired while the backend is torn down finds no delegate to call.
    m_delegate = nullptr;
    m_backend.reset();
}

void WebView::ensureBackend()
{
    if (m_backend)
        return;
    WebViewBackend *backend = nullptr;
    if (!state().placeholder) {
        if (CreateWebViewBackendFunction create = engineFactory())
            backend = create(this);
    }
    m_usesEngine = backend != nullptr;
    // With the placeholder switched on, the empty note lets the address show; when the engine is
    // missing, the message shows instead.
    if (!backend)
        backend = new PlaceholderBackend(this, state().placeholder ? QString() : unavailableText());
    installBackend(backend);
}

void WebView::installBackend(WebViewBackend *backend)
{
    // Deletes the previous backend together with its widget, which leaves the layout free for the
    // new one.
    m_backend.reset(backend);
    m_pageEnded = false;

    // The callbacks hold a guarded pointer, so one arriving after the view is gone does nothing.
    QPointer<WebView> self = this;
    backend->setCallbacks({ [self] {
                               if (!self)
                                   return;
                               // Set before the delegate is told, so a delegate that asks sees the
                               // new state.
                               self->m_loading = true;
                               if (WebViewDelegate *d = self->m_delegate.get())
                                   d->webViewDidStartLoad(self);
                           },
        [self](bool ok, const QString &errorText) {
            if (!self)
                return;
            self->m_loading = false;
            WebViewDelegate *d = self->m_delegate.get();
            if (!d)
                return;
            if (ok)
                d->webViewDidFinishLoad(self);
            else
                d->webViewDidFailLoadWithError(self, Error { -1, kErrorDomain, errorText });
        },
        [self](const QString &why) {
            // Later: the engine is still inside its own signal.
            QMetaObject::invokeMethod(
                self,
                [self, why] {
                    if (self)
                        self->pageEnded(why);
                },
                Qt::QueuedConnection);
        } });
    layout()->addWidget(backend->widget());
}

void WebView::pageEnded(const QString &why)
{
    if (m_pageEnded)
        return;
    qWarning().noquote() << "web page ended:" << why;
    // Kept for the test at the end: only a page lost while loading is reported as a failure, while
    // a finished one is just replaced by the message.
    const bool wasLoading = m_loading;
    // The message stands where the page was; the next load asks the engine again.
    installBackend(new PlaceholderBackend(this, unavailableText()));
    m_usesEngine = false;
    // Has to follow installBackend(), which resets it to false.
    m_pageEnded = true;
    m_loading = false;
    if (WebViewDelegate *d = m_delegate.get(); d && wasLoading)
        d->webViewDidFailLoadWithError(this, Error { -1, kErrorDomain, why });
}

QString WebView::unavailableText()
{
    return QStringLiteral("网页无法显示");
}

void WebView::setEngineFactory(CreateWebViewBackendFunction create)
{
    state().override = create;
}

void WebView::loadRequest(const QUrl &url)
{
    // Kept apart from the backend, so that url() and reload() still know the address once the page
    // has ended.
    m_requested = url;
    // ensureBackend() keeps any backend it finds, so the message label must go first for the
    // engine to get another chance.
    if (m_pageEnded)
        m_backend.reset();
    ensureBackend();
    m_backend->load(url);
}

void WebView::loadRequest(const QUrl &url, const QByteArray &postBody)
{
    m_requested = url;
    if (m_pageEnded)
        m_backend.reset();
    ensureBackend();
    m_backend->post(url, postBody);
}

void WebView::stopLoading()
{
    if (m_backend)
        m_backend->stop();
}

void WebView::reload()
{
    // After an ended page the backend is a label that was given no address, so its own reload()
    // would do nothing.
    if (m_pageEnded && m_requested.isValid())
        loadRequest(m_requested);
    else if (m_backend)
        m_backend->reload();
}

bool WebView::canGoBack() const
{
    return m_backend && m_backend->canGoBack();
}

void WebView::goBack()
{
    if (m_backend)
        m_backend->goBack();
}

QUrl WebView::url() const
{
    // The backend's address comes first because it follows goBack(); the requested one serves
    // while the backend has none.
    if (m_backend && m_backend->url().isValid())
        return m_backend->url();
    return m_requested;
}

void WebView::setUsesPlaceholder(bool placeholder)
{
    state().placeholder = placeholder;
}

bool WebView::usesPlaceholder()
{
    return state().placeholder;
}

QList<QUrl> WebView::placeholderRequests()
{
    // Filled by placeholder backends only, oldest first; loads handled by an engine do not appear.
    return state().requests;
}

void WebView::clearPlaceholderRequests()
{
    state().requests.clear();
    state().bodies.clear();
}

QList<QByteArray> WebView::placeholderRequestBodies()
{
    return state().bodies;
}

bool WebView::isEngineLoaded()
{
    // Stays false until a first load has searched for the module, and a factory set through
    // setEngineFactory() does not count.
    return state().create != nullptr;
}

void WebView::prepareApplication()
{
    // The engine shares GL contexts with the widgets; that must be said before the
    // application object exists, even though the engine itself comes much later.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace Platform

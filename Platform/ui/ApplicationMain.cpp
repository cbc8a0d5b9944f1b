#include "ApplicationMain.h"

#include "Profile.h"

#include "Application.h"
#include "ApplicationDelegate.h"
#include "CredentialStore.h"
#include "UrlSchemeRouter.h"
#include "WebView.h"
#include "WindowShell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontDatabase>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <thread>

namespace Platform {

namespace {

QElapsedTimer &processClock()
{
    static QElapsedTimer timer;
    return timer;
}

// Watches one window for its first paint (of any of its widgets: opaque children cover the
// window itself), then reports and quits once that paint pass is done.
class FirstPaintProbe : public QObject {
public:
    explicit FirstPaintProbe(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Paint && !m_seen && widget && widget->window() == m_window) {
            m_seen = true;
            qApp->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [] {
                    std::printf("first-paint %lld\n", static_cast<long long>(processClock().elapsed()));
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget *m_window;
    bool m_seen = false;
};

} // namespace

void exitAfterFirstPaintIfAsked(QWidget *window)
{
    if (!processClock().isValid())
        processClock().start();
    if (window && qEnvironmentVariableIsSet("ZELVO_FIRST_PAINT_EXIT"))
        new FirstPaintProbe(window);
}

int applicationMain(int argc, char **argv, const std::function<std::unique_ptr<ApplicationDelegate>()> &makeDelegate)
{
    processClock().start();
    WebView::prepareApplication();
    QApplication qtApp(argc, argv);
    // The first frame draws text; the font database (fontconfig's set-up and the system's
    // fonts) fills on a worker thread meanwhile, while this one builds the window.
    std::jthread fontDatabase([] { QFontDatabase::families(); });
    QApplication::setApplicationName(QStringLiteral("zelvo"));
    QApplication::setQuitOnLastWindowClosed(true);
    Application::installQtTranslations();

    // One client per user: a second start hands its URLs (a desktop entry passes one as %u)
    // to the running client and ends.
    const QStringList arguments = QApplication::arguments();
    // Before anything opens the settings, the credential store or the hand-over socket.
    QString profileError;
    if (!Profile::applyArguments(arguments, &profileError)) {
        std::fprintf(stderr, "zelvo: %s\n", qPrintable(profileError));
        return 2;
    }
    const QList<QUrl> urls = UrlSchemeRouter::urlsFromArguments(arguments);
    UrlSchemeRouter router;
    router.setServerName(UrlSchemeRouter::defaultServerName(Profile::qualified(QStringLiteral("zelvo"))));
    if (router.claimOrHandOver(urls) == UrlSchemeRouter::Role::HandedOver)
        return 0;
    const QUrl url = urls.value(0);

    Application *app = Application::shared();

    std::unique_ptr<ApplicationDelegate> delegate = makeDelegate();
    app->setDelegate(delegate.get());

    QVariantMap options;
    options.insert(QStringLiteral("arguments"), arguments);
    if (url.isValid())
        options.insert(QStringLiteral("url"), url);
    if (delegate)
        delegate->applicationDidFinishLaunching(app, options);
    exitAfterFirstPaintIfAsked(app->keyWindow());
    for (const QUrl &u : urls)
        if (ApplicationDelegate *d = app->delegate())
            d->applicationOpenURL(app, u, QString());
    router.setUrlHandler([app](const QUrl &u) {
        if (ApplicationDelegate *d = app->delegate())
            d->applicationOpenURL(app, u, QString());
    });
    router.setActivationHandler([app] {
        if (WindowShell *w = app->keyWindow()) {
            w->show();
            w->raise();
            w->activateWindow();
        }
    });

    // The window's activation stands in for the phone's foreground and background.
    QObject::connect(&qtApp, &QGuiApplication::applicationStateChanged, app, [app](Qt::ApplicationState state) {
        ApplicationDelegate *d = app->delegate();
        if (!d)
            return;
        if (state == Qt::ApplicationActive)
            d->applicationDidBecomeActive(app);
        else if (state == Qt::ApplicationInactive)
            d->applicationWillResignActive(app);
    });

    const int rc = QApplication::exec();
    if (ApplicationDelegate *d = app->delegate())
        d->applicationWillTerminate(app);
    app->setDelegate(nullptr);
    // Keychain writes run in the background; a token stored just before quitting still lands.
    CredentialStore::standard().waitForPendingWrites();
    return rc;
}

} // namespace Platform

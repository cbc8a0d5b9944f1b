#include "TestEnvironment.h"

#include "Application.h"
#include "Clock.h"
#include "CredentialStore.h"
#include "LocationManager.h"
#include "SettingsStore.h"
#include "UrlOpener.h"
#include "WebView.h"
#include "ZVAppNavigator.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace ZVTest {

namespace {
QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}
} // namespace

QString scratchDir()
{
    return scratch().path();
}

void useFreshEnvironment()
{
    Platform::Clock::useVirtualTime();
    // The client's font and style sheet, so text measures and screens draw in tests as in the app.
    Platform::Application::installAppLooks();
    Platform::SettingsStore::setFilePath(scratchDir() + QStringLiteral("/settings.ini"));
    // Tests never start the browser engine nor hand addresses to the desktop, and location
    // answers do not depend on the machine's positioning plugins.
    Platform::WebView::setUsesPlaceholder(true);
    Platform::UrlOpener::setRecording(true);
    Platform::LocationManager::setSystemSourcesAllowed(false);
    // Screens shown without a launch still open the screens of other subsystems.
    ZVAppNavigator::install();
    // A keychain service of this program's own, so test programs running side by side in one
    // keyring never see each other's secrets.
    Platform::CredentialStore::setStandardServiceName(QStringLiteral("zelvo-test-%1-%2")
                                                          .arg(QCoreApplication::applicationName())
                                                          .arg(QCoreApplication::applicationPid()));
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::yieldCurrentThread();
    }
    return true;
}

void advance(double seconds, double step)
{
    auto &clock = Platform::Clock::instance();
    double left = seconds;
    while (left > 1e-9) {
        const double d = std::min(step, left);
        clock.advance(d);
        left -= d;
        QCoreApplication::processEvents();
    }
}

} // namespace ZVTest

/*
 * Runs the client inside the test process and drives it through its real widgets. launch() creates
 * the delegate and starts the client; after that, tests find screens through allScreens(), act on
 * them with click() and type(), and let time pass. Time is of two kinds: settle() advances the
 * virtual clock, waitFor() spins the event loop against a real-time limit, and runUntil()
 * alternates both. The helpers that look for something answer null or false when it is absent, so
 * a test can assert on the result.
 */
#include "ZVAppDriver.h"

#include "Application.h"
#include "Clock.h"
#include "HttpClient.h"
#include "PushRegistry.h"
#include "SystemAlert.h"
#include "TestEnvironment.h"
#include "ViewController.h"
#include "WindowShell.h"
#include "ZVAppDelegate.h"
#include "ZVBaseViewController.h"
#include "ZVHomeViewController.h"
#include "ZVLoginEntreIdentityViewController.h"
#include "ZVWarningView.h"
#include "ZVWelcomeViewController.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace ZVTest {

ZVAppDriver::ZVAppDriver(const QString &apiBase, const QString &webBase, const QString &journey)
    : m_apiBase(apiBase)
    , m_webBase(webBase)
    , m_snapshotter(journey)
{
}

// The screens go first, while the delegate still exists. The application's delegate is cleared
// only if it is still this driver's own. The last line carries out pending deleteLater() calls
// now, so no leftovers reach the next driver in the same process.
ZVAppDriver::~ZVAppDriver()
{
    Platform::Application *application = Platform::Application::shared();
    application->setRootViewController(nullptr);
    if (application->delegate() == m_delegate.get())
        application->setDelegate(nullptr);
    m_delegate.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ZVAppDriver::launch()
{
    Platform::Application *application = Platform::Application::shared();
    m_delegate = std::make_unique<ZVAppDelegate>();
    application->setDelegate(m_delegate.get());
    // Has the shape of a real command line, with the program name first, and points the client at
    // the given service.
    QVariantMap options;
    options.insert(QStringLiteral("arguments"),
        QStringList { QStringLiteral("zelvo"), QStringLiteral("--api-base"), m_apiBase, QStringLiteral("--web-base"),
            m_webBase });
    m_delegate->applicationDidFinishLaunching(application, options);
    QCoreApplication::processEvents();
}

QWidget *ZVAppDriver::window() const
{
    return Platform::Application::shared()->keyWindow();
}

// Lists the root first, then its descendants, parents before their children. screen() and find()
// keep the last match, so this order decides which one they return. A controller not parented
// below the root is not found.
QList<Platform::ViewController *> ZVAppDriver::allScreens() const
{
    Platform::ViewController *root = Platform::Application::shared()->rootViewController();
    if (!root)
        return {};
    QList<Platform::ViewController *> all { root };
    all.append(root->findChildren<Platform::ViewController *>());
    return all;
}

bool ZVAppDriver::isOnScreen(Platform::ViewController *vc)
{
    // isViewLoaded() comes first, so view() is asked only of a controller that has its view. A
    // view inside a hidden parent counts as not visible.
    return vc && vc->isViewLoaded() && vc->view()->isVisible();
}

// A null button is ignored, so a failed lookup passed straight in does nothing here and shows up
// in the test's next check.
void ZVAppDriver::click(QAbstractButton *button)
{
    if (!button)
        return;
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    QCoreApplication::processEvents();
}

void ZVAppDriver::type(QLineEdit *field, const QString &text)
{
    if (!field)
        return;
    field->setFocus();
    field->clear();
    for (const QChar c : text) {
        // For "a上", the "a" goes through keyClick() and "上" through the two events below, which
        // carry the character as text without a key code.
        if (c.unicode() < 0x80) {
            QTest::keyClick(field, c.toLatin1());
        } else {
            // Text an input method would commit: a key event carrying the character.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(field, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(field, &release);
        }
    }
    QCoreApplication::processEvents();
}

void ZVAppDriver::pressReturn(QLineEdit *field)
{
    if (!field)
        return;
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents();
}

ZVWarningView *ZVAppDriver::panel() const
{
    QWidget *w = window();
    if (!w)
        return nullptr;
    ZVWarningView *top = nullptr;
    // Qt keeps sibling widgets in stacking order, so the last visible match among siblings is the
    // one on top.
    for (ZVWarningView *v : w->findChildren<ZVWarningView *>())
        if (v->isVisible() && v->parentWidget())
            top = v;
    return top;
}

QString ZVAppDriver::panelText() const
{
    ZVWarningView *p = panel();
    return p ? p->msg() : QString();
}

bool ZVAppDriver::tapPanelButton(const QString &title)
{
    ZVWarningView *p = panel();
    if (!p || !p->mainView())
        return false;
    // Searches below the panel's main view only, and the title must match the button's text
    // exactly.
    for (QAbstractButton *b : p->mainView()->findChildren<QAbstractButton *>()) {
        if (b->isVisible() && b->text() == title) {
            click(b);
            // Runs slightly past the closing animation, so the panel has had time to go when this
            // returns.
            settle(ZVWarningView::kAnimationDuration + 0.05);
            return true;
        }
    }
    return false;
}

Platform::SystemAlert *ZVAppDriver::alert() const
{
    return Platform::SystemAlert::topAlert();
}

bool ZVAppDriver::dismissAlert()
{
    Platform::SystemAlert *a = alert();
    if (!a)
        return false;
    // Presses the first button, whatever its title; an alert whose choice matters needs click() on
    // the wanted button instead.
    click(a->buttonAtIndex(0));
    settle(0.3);
    return true;
}

void ZVAppDriver::settle(double seconds)
{
    ZVTest::advance(seconds);
    // processEvents() can leave objects handed to deleteLater() alive, and lookups would still
    // find them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool ZVAppDriver::waitFor(const std::function<bool()> &done, int timeoutMs)
{
    return ZVTest::waitFor(done, timeoutMs);
}

// Each round waits up to 5 ms of real time, then moves the clock by 0.1 s. A limit of 15 s
// therefore takes about 150 rounds, or some 0.75 s of real time if `done` never holds.
bool ZVAppDriver::runUntil(const std::function<bool()> &done, double virtualSeconds)
{
    constexpr double kStep = 0.1;
    for (double passed = 0; passed <= virtualSeconds; passed += kStep) {
        ZVTest::waitFor([&done] { return done(); }, 5);
        if (done())
            return true;
        Platform::Clock::instance().advance(kStep);
        QCoreApplication::processEvents();
    }
    // Asks once more, because the last clock step may have fulfilled the condition.
    return done();
}

bool ZVAppDriver::waitForIdle(int timeoutMs)
{
    // A screen keeps its loading panel until its request has ended; a request just sent puts
    // its panel up once Qt reports the exchange started.
    const bool idle = ZVTest::waitFor(
        [this] {
            // Closes the gap between sending a request and its panel appearing, when the screens
            // alone would look idle.
            if (Platform::HttpClient::shared().transfersAwaitingStart() > 0)
                return false;
            // The list is fetched anew on each pass, as screens come and go meanwhile. Covered
            // screens count too, and any warning view makes a screen busy.
            for (Platform::ViewController *vc : allScreens())
                if (auto *screen = qobject_cast<ZVBaseViewController *>(vc); screen && screen->warningView())
                    return false;
            return true;
        },
        timeoutMs);
    // Let the loading panel's fade and any new panel's slide finish.
    settle(0.35);
    // Tells the state from before the settling above, which also runs after a time-out.
    return idle;
}

bool ZVAppDriver::waitForPushChannel()
{
    return runUntil([] { return Platform::PushRegistry::shared()->isRegistered(); }, 15.0);
}

// Needs launch() to have been called and the welcome screen to be showing; otherwise it answers
// false without typing.
bool ZVAppDriver::logIn(const QString &number, const QString &password)
{
    auto *welcome = screen<ZVWelcomeViewController>();
    if (!welcome)
        return false;
    click(welcome->ui.loginButton);
    // Gives the login screen time to arrive before it is looked up.
    settle(0.35);
    auto *login = screen<ZVLoginEntreIdentityViewController>();
    if (!login)
        return false;
    type(login->ui.phoneTextField, number);
    type(login->ui.pwTextField, password);
    click(login->ui.loginButton);
    if (!waitForIdle())
        return false;
    settle(0.5);
    // Success is judged by the home screen being visible, so a login that ends without it gives
    // false.
    return screen<ZVHomeViewController>() != nullptr;
}

void ZVAppDriver::snapshot(const QString &name)
{
    m_snapshotter.shoot(window(), name);
}

} // namespace ZVTest

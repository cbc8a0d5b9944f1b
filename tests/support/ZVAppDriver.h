#pragma once

#include "ZVSnapshotter.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QLineEdit;
class ZVAppDelegate;
class ZVWarningView;

namespace Platform {
class SystemAlert;
class ViewController;
} // namespace Platform

namespace ZVTest {

// The whole client in the test process, launched as the program's entry point launches it
// (QTEST_MAIN has made the application), pointed at a service, and driven through its
// widgets: taps, typing, the panels and alerts it shows, and the virtual clock.
//
//     ZVServiceFixture service;
//     ZVAppDriver app(service.apiBase(), service.webBase(), "registration");
//     app.launch();
//     app.click(app.screen<ZVWelcomeViewController>()->ui.registButton);
class ZVAppDriver {
public:
    ZVAppDriver(const QString &apiBase, const QString &webBase, const QString &journey);
    ~ZVAppDriver();

    void launch();
    ZVAppDelegate *app() const { return m_delegate.get(); }
    QWidget *window() const;

    // The screen of that class now shown (the latest made when several are).
    template <class T> T *screen() const
    {
        T *found = nullptr;
        for (Platform::ViewController *vc : allScreens())
            if (auto *t = qobject_cast<T *>(vc); t && isOnScreen(vc))
                found = t;
        return found;
    }
    static bool isOnScreen(Platform::ViewController *vc);
    // The latest made screen of that class that still exists, shown or covered.
    template <class T> T *find() const
    {
        T *found = nullptr;
        for (Platform::ViewController *vc : allScreens())
            if (auto *t = qobject_cast<T *>(vc))
                found = t;
        return found;
    }

    // A tap (press and release inside), then the event loop runs.
    void click(QAbstractButton *button);
    // Replaces the field's text as a user types it.
    void type(QLineEdit *field, const QString &text);
    // The Return key in a field.
    void pressReturn(QLineEdit *field);

    // The topmost warning view on screen and its message; none when no panel is up.
    ZVWarningView *panel() const;
    QString panelText() const;
    // Taps the panel's button with that title and lets it close (its delegate then hears).
    bool tapPanelButton(const QString &title);

    // The topmost system alert.
    Platform::SystemAlert *alert() const;
    bool dismissAlert();

    // Moves the virtual clock on (animations, timers), spinning the event loop.
    void settle(double seconds = 0.5);
    // Spins until `done` or a real-time bound passes, letting the virtual clock follow in
    // small steps so request time-outs cannot fire early.
    bool waitFor(const std::function<bool()> &done, int timeoutMs = 10000);
    // Lets up to `virtualSeconds` of the virtual clock pass until `done`, no faster than 0.1 s
    // per 5 ms of real time, so a loopback reply always beats a 10 s request time-out.
    bool runUntil(const std::function<bool()> &done, double virtualSeconds);
    // Until no loading panel is shown (the request ended).
    bool waitForIdle(int timeoutMs = 10000);

    // Until the push channel has its token (registration starts just after launch).
    bool waitForPushChannel();
    // From the welcome pages through the login screen, as a user does, so the service binds
    // the channel's token to the user; true once the home tabs show.
    bool logIn(const QString &number, const QString &password);

    void snapshot(const QString &name);

private:
    QList<Platform::ViewController *> allScreens() const;

    QString m_apiBase;
    QString m_webBase;
    std::unique_ptr<ZVAppDelegate> m_delegate;
    ZVSnapshotter m_snapshotter;
};

} // namespace ZVTest

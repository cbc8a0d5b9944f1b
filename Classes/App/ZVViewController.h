#pragma once

#include "ZVBaseNavigationController.h"
#include "ZVBaseViewController.h"
#include "ZVHeartBeatDelegate.h"
#include "ui_ZVViewController.h"

// The root screen: shows either the welcome pages (nobody logged in) or the home tabs, each in
// its own navigation stack, presents the login and registration flows, and shows the
// messages of the poll and of pushes.
class ZVViewController : public ZVScreen<Ui::ZVViewController>, public ZVHeartBeatDelegate {
    Q_OBJECT
public:
    using ZVScreen::ZVScreen;

    void viewDidAppear(bool animated) override;

    ZVBaseNavigationController *welcomeNav() const { return m_welcomeNav; }
    ZVBaseNavigationController *homeNav() const { return m_homeNav; }

    // Welcome pages or home tabs, by whether a user is stored.
    void chooseLoadController();
    void loadWelcome();
    void loadHome();
    void doLogin();
    void doRegist();
    void authenticationDidFinished(QObject *sender);
    // The service no longer knows the session: the welcome pages, and over them the login
    // screen with `phone` filled in and `tip` shown.
    void loginAgain(const QString &phone, const QString &tip);

    // A message of the poll.
    void heartBeatDidRecivedMsg(const QString &msg) override;
    // The "Zelvo" alert, with a vibration unless the user switched it off. One is shown at a
    // time; the others wait, at most kMaxWaitingMessages of them, the oldest dropped beyond.
    void showMsg(const QString &msg);
    static constexpr int kMaxWaitingMessages = 20;
    qsizetype waitingMessageCount() const { return m_waitingMessages.size(); }

private:
    // Shows `nav` as the only child view, replacing what was shown.
    void install(ZVBaseNavigationController *nav);
    void showNextMessage();

    QPointer<ZVBaseNavigationController> m_welcomeNav;
    QPointer<ZVBaseNavigationController> m_homeNav;
    QPointer<QWidget> m_messageAlert;
    QStringList m_waitingMessages;
};

// A returning user: login with its checks and a refusal, password recovery back to the login
// screen, the home tabs, notification settings asking the service, logout.
#include "NavigationController.h"
#include "ServiceFixture.h"
#include "TestEnvironment.h"
#include "WebView.h"
#include "ZVAppDriver.h"
#include "ZVFindPWEntreCodeViewController.h"
#include "ZVFindPWEntrePWViewController.h"
#include "ZVFindPWEntrePhoneViewController.h"
#include "ZVHomeViewController.h"
#include "ZVLoginEntreIdentityViewController.h"
#include "ZVMoreViewController.h"
#include "ZVNoticeSettingViewController.h"
#include "ZVPersonListViewController.h"
#include "ZVSettings.h"
#include "ZVWelcomeViewController.h"

#include <QTest>

using ZVTest::ZVAppDriver;

// Qt Test runs the private slots in the order they are declared, and these slots depend on it: one
// driver and one service live through the whole run, and each journey starts on the screen, and
// with the password and stored settings, that the one before it left behind. Moving a slot, or
// running one alone, takes away the state it needs.
class tst_LoginJourney : public QObject {
    Q_OBJECT

private:
    // Declared before the driver, so that destruction in reverse order ends the app while its
    // service still exists.
    std::unique_ptr<ZVServiceFixture> service;
    std::unique_ptr<ZVAppDriver> app;
    // Registered once in initTestCase, then reused for login, for recovery and as the username
    // expected after logout.
    const QString number = QStringLiteral("13811112222");

    // Checks the panel's text and then closes it, so the next step finds the screen free. With the
    // default button an error panel that also offers a retry is closed without sending the request
    // again.
    void expectPanel(const QString &message, const QString &button = QStringLiteral("确定"))
    {
        QVERIFY2(app->panel(), qPrintable(QStringLiteral("no panel; expected ") + message));
        QCOMPARE(app->panelText(), message);
        QVERIFY(app->tapPanelButton(button));
    }

    // Looked up afresh on each call, because the journey leaves the login screen and returns to
    // it. The result is null while another screen shows, which loginOpensTheHomeTabs relies on.
    ZVLoginEntreIdentityViewController *login() const { return app->screen<ZVLoginEntreIdentityViewController>(); }

    // Needs the login screen showing, since login() is dereferenced unchecked. It does not wait
    // for the service: a caller whose input passes the local checks must call waitForIdle() before
    // reading the answer.
    void tryLogin(const QString &phone, const QString &password)
    {
        app->type(login()->ui.phoneTextField, phone);
        app->type(login()->ui.pwTextField, password);
        app->click(login()->ui.loginButton);
        app->settle(0.35);
    }

private Q_SLOTS:
    // If a check fails here, Qt Test skips the journeys, so they can count on a running service, a
    // registered number and the welcome screen.
    void initTestCase()
    {
        ZVTest::useFreshEnvironment();
        Platform::WebView::setUsesPlaceholder(true);
        service = std::make_unique<ZVServiceFixture>();
        QVERIFY(service->isRunning());
        QVERIFY(service->registerUser(number, QStringLiteral("secret123")).isValid());
        app = std::make_unique<ZVAppDriver>(service->apiBase(), service->webBase(), QStringLiteral("login"));
        app->launch();
        QVERIFY(app->screen<ZVWelcomeViewController>());
    }

    // The app goes first, because it was given the service's addresses and may still be using
    // them.
    void cleanupTestCase()
    {
        app.reset();
        service.reset();
    }

    void loginChecksInOrderAndShowsTheRefusal()
    {
        app->click(app->screen<ZVWelcomeViewController>()->ui.loginButton);
        app->settle(0.35);
        QVERIFY(login());
        QCOMPARE(app->window()->focusWidget(), login()->ui.phoneTextField);
        app->snapshot(QStringLiteral("login"));

        // Both too short: only the number is named.
        tryLogin(QStringLiteral("1381111"), QStringLiteral("12345"));
        expectPanel(QStringLiteral("请输入正确的手机号"));
        // Seven digits were refused above; these eight get past the number check, so the
        // five-character password is now what is named.
        tryLogin(QStringLiteral("13811112"), QStringLiteral("12345"));
        expectPanel(QStringLiteral("请输入6位以上密码"));

        // Return in the number field moves on to the password.
        app->type(login()->ui.phoneTextField, number);
        app->pressReturn(login()->ui.phoneTextField);
        QCOMPARE(app->window()->focusWidget(), login()->ui.pwTextField);

        // Long enough to pass the local checks, so this refusal comes from the service.
        tryLogin(number, QStringLiteral("wrong-password"));
        QVERIFY(app->waitForIdle());
        // Compared directly instead of through expectPanel(), which would close the panel before
        // the snapshot and the retry.
        QCOMPARE(app->panelText(), QStringLiteral("密码错误"));
        app->snapshot(QStringLiteral("login-refused"));
        // Retry sends the same login again, and the service says the same.
        QVERIFY(app->tapPanelButton(QStringLiteral("重试")));
        QVERIFY(app->waitForIdle());
        expectPanel(QStringLiteral("密码错误"));
        QVERIFY(!ZVSettings::isLoggedIn());
        // A refusal leaves the typed password in place for correction.
        QCOMPARE(login()->ui.pwTextField->text(), QStringLiteral("wrong-password"));
    }

    void passwordRecoveryEndsOnTheLoginScreen()
    {
        app->click(login()->ui.findPWButton);
        app->settle(0.35);
        auto *step1 = app->screen<ZVFindPWEntrePhoneViewController>();
        QVERIFY(step1);
        QCOMPARE(app->window()->focusWidget(), step1->ui.phoneTextField);
        app->snapshot(QStringLiteral("findpw-phone"));

        app->type(step1->ui.phoneTextField, QStringLiteral("1381111"));
        app->click(step1->ui.findPWButton);
        app->settle(0.35);
        expectPanel(QStringLiteral("请输入正确的手机号"));

        // Well formed but never registered, so it passes the local check and the service has to
        // refuse it.
        app->type(step1->ui.phoneTextField, QStringLiteral("13899990000"));
        app->pressReturn(step1->ui.phoneTextField);
        QVERIFY(app->waitForIdle());
        QCOMPARE(app->panel()->tag(), ZVBaseViewController::kRetryTag);
        expectPanel(QStringLiteral("该手机未注册"));
        // The same pointer shows that the refusal left the user on this very screen.
        QCOMPARE(app->screen<ZVFindPWEntrePhoneViewController>(), step1);

        // The sign-up code went out a moment ago; a new one may be sent a minute later.
        QVERIFY(service->shiftClock(61));
        app->type(step1->ui.phoneTextField, number);
        app->click(step1->ui.findPWButton);
        // First wait until the code screen exists, then let the transition settle before asking
        // for it as the current screen.
        QVERIFY(app->waitFor([this] { return app->find<ZVFindPWEntreCodeViewController>() != nullptr; }));
        app->settle(0.35);
        auto *step2 = app->screen<ZVFindPWEntreCodeViewController>();
        QVERIFY(step2);
        QVERIFY(app->waitForIdle());
        // The comparison is exact, so it has to run before the countdown leaves 60. Resending
        // stays disabled meanwhile.
        QCOMPARE(step2->counting(), 60u);
        QVERIFY(!step2->ui.resendButton->isEnabled());
        QCOMPARE(app->window()->focusWidget(), step2->ui.codeTextField);
        app->snapshot(QStringLiteral("findpw-code"));
        // Nothing has been typed yet, so this tests the empty code.
        app->click(step2->ui.nextButton);
        app->settle(0.35);
        expectPanel(QStringLiteral("请输入验证码"));

        app->type(step2->ui.codeTextField, service->smsCode(number));
        app->pressReturn(step2->ui.codeTextField);
        app->settle(0.35);
        auto *step3 = app->screen<ZVFindPWEntrePWViewController>();
        QVERIFY(step3);
        QCOMPARE(app->window()->focusWidget(), step3->ui.pwTextField);
        app->type(step3->ui.pwTextField, QStringLiteral("12345"));
        app->click(step3->ui.nextButton);
        app->settle(0.35);
        expectPanel(QStringLiteral("请输入6位以上新密码"));
        app->type(step3->ui.pwTextField, QStringLiteral("newpass1"));
        app->pressReturn(step3->ui.pwTextField);
        QCOMPARE(app->window()->focusWidget(), step3->ui.repwTextField);
        // Long enough, and different only in the last character, so only the comparison of the two
        // fields can refuse it.
        app->type(step3->ui.repwTextField, QStringLiteral("newpass2"));
        app->click(step3->ui.nextButton);
        app->settle(0.35);
        expectPanel(QStringLiteral("请重复输入正确的新密码"));
        app->type(step3->ui.repwTextField, QStringLiteral("newpass1"));
        app->snapshot(QStringLiteral("findpw-password"));
        app->pressReturn(step3->ui.repwTextField);
        QVERIFY(app->waitForIdle());
        QVERIFY(!app->panel());
        app->settle(0.35);

        QVERIFY(login());
        // A stack of one means the three recovery screens are gone and not merely covered.
        QCOMPARE(login()->navigationController()->viewControllers().size(), 1);
        QCOMPARE(login()->ui.phoneTextField->text(), number);
        QVERIFY(login()->ui.pwTextField->text().isEmpty());
        QCOMPARE(app->window()->focusWidget(), login()->ui.phoneTextField);
        QVERIFY(!ZVSettings::isLoggedIn());
    }

    void loginOpensTheHomeTabs()
    {
        // Whatever the user chose before, a login switches the three notification flags on.
        ZVSettings::setValue(ZVSettings::ZVNeedShock, 0);
        ZVSettings::setValue(ZVSettings::ZVNeedSound, 0);
        // Only the password is typed, as recovery left the number filled in. Logging in with the
        // new one also proves that the service stored it.
        app->type(login()->ui.pwTextField, QStringLiteral("newpass1"));
        app->pressReturn(login()->ui.pwTextField);
        QVERIFY(app->waitFor([] { return ZVSettings::isLoggedIn(); }));
        app->settle(0.7);
        QVERIFY(!login());
        auto *home = app->screen<ZVHomeViewController>();
        QVERIFY(home);
        QVERIFY(qobject_cast<ZVPersonListViewController *>(home->selectedViewController()));
        QCOMPARE(ZVSettings::username(), number);
        for (const QString &flag : { ZVSettings::ZVNeedNotif, ZVSettings::ZVNeedSound, ZVSettings::ZVNeedShock })
            QCOMPARE(ZVSettings::integerForKey(flag), 1);
    }

    void notificationSettingsAskTheService()
    {
        auto *home = app->screen<ZVHomeViewController>();
        app->click(home->ui.tabButton4);
        auto *more = qobject_cast<ZVMoreViewController *>(home->selectedViewController());
        QVERIFY(more);
        app->click(more->ui.noticeSettingButton);
        app->settle(0.35);
        auto *notice = app->screen<ZVNoticeSettingViewController>();
        QVERIFY(notice);
        QVERIFY(notice->notifButton()->isChecked());
        QVERIFY(notice->soundButton()->isChecked() && notice->shockButton()->isChecked());
        app->snapshot(QStringLiteral("notice-on"));

        // Sound and vibration change at once, on the device only.
        app->click(notice->soundButton());
        QCOMPARE(ZVSettings::integerForKey(ZVSettings::ZVNeedSound), 0);
        QVERIFY(!notice->soundButton()->isChecked());

        // Push off: the switch waits for the service's answer.
        app->click(notice->notifButton());
        QVERIFY(notice->notifButton()->isChecked());
        QVERIFY(app->waitForIdle());
        QVERIFY(!notice->notifButton()->isChecked());
        QCOMPARE(ZVSettings::integerForKey(ZVSettings::ZVNeedNotif), 0);
        QCOMPARE(notice->rowsAlpha(), 0.0);
        // The rows must be hidden as well as fully transparent.
        QVERIFY(!notice->soundView()->isVisible());
        app->snapshot(QStringLiteral("notice-off"));

        // Push on again: the rows come back with what was stored.
        app->click(notice->notifButton());
        QVERIFY(app->waitForIdle());
        QVERIFY(notice->notifButton()->isChecked());
        QCOMPARE(ZVSettings::integerForKey(ZVSettings::ZVNeedNotif), 1);
        QCOMPARE(notice->rowsAlpha(), 1.0);
        // Sound was switched off above and vibration was not touched, so the stored 0 and 1 must
        // both return.
        QVERIFY(!notice->soundButton()->isChecked());
        QVERIFY(notice->shockButton()->isChecked());

        app->click(notice->ui.backButton);
        app->settle(0.35);
        QCOMPARE(app->screen<ZVHomeViewController>(), home);
    }

    void logoutAndTheNextLaunchStartsLoggedOut()
    {
        auto *home = app->screen<ZVHomeViewController>();
        // The fourth tab is still selected from the previous journey, so it is not clicked again.
        auto *more = qobject_cast<ZVMoreViewController *>(home->selectedViewController());
        app->click(more->ui.logoutButton);
        app->settle(0.35);
        QVERIFY(app->tapPanelButton(QStringLiteral("注销")));
        QVERIFY(app->screen<ZVWelcomeViewController>());
        QVERIFY(!ZVSettings::isLoggedIn());
        QCOMPARE(ZVSettings::username(), number);
        // The 0 stored in the previous journey survives logout; it is login that sets the flags
        // back to 1.
        QCOMPARE(ZVSettings::integerForKey(ZVSettings::ZVNeedSound), 0);

        // Reset first: assigning straight from make_unique would build the second driver while the
        // first was still alive. The environment is not renewed, so the relaunch reads the
        // settings the first run stored.
        app.reset();
        app = std::make_unique<ZVAppDriver>(service->apiBase(), service->webBase(), QStringLiteral("relaunch"));
        app->launch();
        QVERIFY(app->screen<ZVWelcomeViewController>());
        QCOMPARE(ZVSettings::integerForKey(ZVSettings::ZVNeedSound), 0);
    }
};

// Supplies main(), which creates the application object and runs the slots. The class has Q_OBJECT
// inside a .cpp file, so its moc output must be included after it.
QTEST_MAIN(tst_LoginJourney)
#include "tst_LoginJourney.moc"

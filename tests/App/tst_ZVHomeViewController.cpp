// The home tabs: tab screens made once and kept, the my-home-page tab reloaded when chosen
// again and when the home comes back on screen, taps that are ignored.
#include "Application.h"
#include "ServiceFixture.h"
#include "TestEnvironment.h"
#include "WindowShell.h"
#include "ZVAppointmentsListViewController.h"
#include "ZVBaseNavigationController.h"
#include "ZVConfig.h"
#include "ZVHomeViewController.h"
#include "ZVMyHomePageViewController.h"
#include "ZVNoticeSettingViewController.h"
#include "ZVPersonListViewController.h"
#include "ZVSettings.h"

#include <QTest>

// Runs one home against a live service fixture with a registered, signed-in user. The my-home-page
// checks rename the user on the service behind the client's back and then watch the nickname
// label, which can follow only if the page fetches again. The slots share the home and the account
// and run in declaration order, so the tab and the nickname left by one are the starting point of
// the next.
class tst_ZVHomeViewController : public QObject {
    Q_OBJECT

private:
    ZVHomeViewController *home = nullptr;

    void tap(int tag)
    {
        QTest::mouseClick(home->tabButton(tag), Qt::LeftButton);
        ZVTest::advance(0.1);
    }
    // The my-home-page tab shows the nickname the service has; a reload fetches it again.
    std::unique_ptr<ZVServiceFixture> service;
    ZVServiceFixture::Account user;
    // An empty string stands for a page not made yet, which keeps the polling in showsNickname
    // from touching a null screen.
    QString mineNickname() const
    {
        auto *mine = qobject_cast<ZVMyHomePageViewController *>(home->vc3());
        return mine ? mine->ui.userNicknameLabel->text() : QString();
    }
    // Posts straight to the service with the user's own uid and token, past the home and its
    // screens. A reply without a numeric status reads as -1, so it cannot pass for the 0 that
    // means success.
    void renameOnService(const QString &nickname)
    {
        const QJsonObject reply = service->post(QStringLiteral("Api/user_update"),
            { { QStringLiteral("uid"), user.uid }, { QStringLiteral("nickname"), nickname } }, user.token);
        QCOMPARE(reply.value(QStringLiteral("status")).toInt(-1), 0);
    }
    // A reload ends with a reply from the service, so the label is polled rather than read once.
    // Where a test expects no reload, the check has to wait out the whole limit before it can
    // answer false.
    bool showsNickname(const QString &nickname)
    {
        return ZVTest::waitFor([&] { return mineNickname() == nickname; }, 5000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        ZVTest::useFreshEnvironment();
        service = std::make_unique<ZVServiceFixture>();
        QVERIFY(service->isRunning());
        // The order matters from here on: the account must exist before its login can be stored,
        // and the address and login must be set before the home is made, so that its screens ask
        // this service as this user.
        user = service->registerUser(QStringLiteral("13800000001"));
        QVERIFY(user.isValid());
        ZVConfig::setApiBaseUrl(service->apiBase());
        ZVSettings::storeLogin(user.uid, user.token, user.username);
        home = new ZVHomeViewController;
        Platform::Application::shared()->setRootViewController(new ZVBaseNavigationController(home));
        Platform::Application::shared()->keyWindow()->show();
        ZVTest::advance(0.4);
    }

    void startsOnTheFirstTab()
    {
        QVERIFY(qobject_cast<ZVPersonListViewController *>(home->selectedViewController()));
        QVERIFY(home->tabButton(0)->isChecked());
        // Holds only while no other tab has been tapped, which is why this slot comes before those
        // that tap.
        QVERIFY(!home->vc2() && !home->vc3() && !home->vc4());
        QCOMPARE(home->selectedViewController()->view()->geometry(), home->contentView()->rect());
        QCOMPARE(home->contentView()->height() + home->mainMenuView()->height(), home->view()->height());
    }

    void tabScreensAreKept()
    {
        Platform::ViewController *first = home->vc1();
        tap(0);
        QCOMPARE(home->selectedViewController(), first);
        QVERIFY(home->tabButton(0)->isChecked());
        tap(1);
        QVERIFY(qobject_cast<ZVAppointmentsListViewController *>(home->selectedViewController()));
        QVERIFY(!home->tabButton(0)->isChecked() && home->tabButton(1)->isChecked());
        QVERIFY(home->vc2()->isAppeared());
        QVERIFY(!first->isAppeared());
        tap(0);
        QCOMPARE(home->selectedViewController(), first);
        QVERIFY(first->isAppeared());
    }

    void myHomePageReloadsWhenChosenAgain()
    {
        // Renamed before the tab is first opened, so the first load already has to bring this
        // name.
        renameOnService(QStringLiteral("一号"));
        tap(2);
        QVERIFY(showsNickname(QStringLiteral("一号")));
        // Tapping the selected tab again does not reload it.
        renameOnService(QStringLiteral("二号"));
        tap(2);
        // The service has the second name by now, so a label that does not take it on shows that
        // the tap fetched nothing.
        QVERIFY(!showsNickname(QStringLiteral("二号")));
        // Coming back to it from another tab does.
        tap(3);
        tap(2);
        QVERIFY(showsNickname(QStringLiteral("二号")));
    }

    void myHomePageReloadsWhenTheHomeComesBack()
    {
        home->pushViewController(new ZVNoticeSettingViewController, true);
        ZVTest::advance(0.4);
        // Renamed while the home is covered. Tab 2 is still selected from the slot before, so it
        // is the my-home-page that comes back on screen and has to fetch.
        renameOnService(QStringLiteral("三号"));
        home->navigationController()->popViewControllerAnimated(true);
        ZVTest::advance(0.4);
        QVERIFY(showsNickname(QStringLiteral("三号")));
    }

    void ignoredTaps()
    {
        Platform::ViewController *selected = home->selectedViewController();
        QObject notAButton;
        QPushButton stray;
        stray.setProperty("tag", 7);
        home->doSwitchTab(nullptr);
        home->doSwitchTab(&notAButton);
        home->doSwitchTab(&stray);
        // None of the three senders, a null, an object that is no button and a button with tag 7
        // from outside the home, may move the selection from tab 2.
        QCOMPARE(home->selectedViewController(), selected);
        QVERIFY(home->tabButton(2)->isChecked());
        QVERIFY(!home->isSwitchingTab());
    }
};

QTEST_MAIN(tst_ZVHomeViewController)
#include "tst_ZVHomeViewController.moc"

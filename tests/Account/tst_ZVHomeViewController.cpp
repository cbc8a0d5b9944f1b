// The home tabs: tab screens made once and kept, the my-home-page tab reloaded when chosen
// again and when the home comes back on screen, taps that are ignored.
#include "Application.h"
#include "TestEnvironment.h"
#include "WindowShell.h"
#include "ZVAppointmentsListViewController.h"
#include "ZVBaseNavigationController.h"
#include "ZVHomeViewController.h"
#include "ZVMyHomePageViewController.h"
#include "ZVNoticeSettingViewController.h"
#include "ZVPersonListViewController.h"
#include "ZVSettings.h"

#include <QTest>

// Drives a single home, the root of a shown window, by clicking its tab buttons and by calling
// doSwitchTab directly. Qt Test runs the slots in the order they are declared and they share that
// home, so a slot starts on the tab the one before it left: startsOnTheFirstTab needs vc2 to vc4
// not yet made, and ignoredTaps expects tab 2 to be selected. A reload shows when ZVUSERNAME is
// changed in the settings and the phone label follows.
class tst_ZVHomeViewController : public QObject {
    Q_OBJECT

private:
    ZVHomeViewController *home = nullptr;

    void tap(int tag)
    {
        QTest::mouseClick(home->tabButton(tag), Qt::LeftButton);
        ZVTest::advance(0.1);
    }
    // Gives an empty string while vc3 has not been made, because qobject_cast passes null through;
    // a check for a number then fails instead of crashing.
    QString minePhone() const
    {
        auto *mine = qobject_cast<ZVMyHomePageViewController *>(home->vc3());
        return mine ? mine->ui.phoneLabel->text() : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        ZVTest::useFreshEnvironment();
        home = new ZVHomeViewController;
        Platform::Application::shared()->setRootViewController(new ZVBaseNavigationController(home));
        Platform::Application::shared()->keyWindow()->show();
        ZVTest::advance(0.4);
    }

    void startsOnTheFirstTab()
    {
        QVERIFY(qobject_cast<ZVPersonListViewController *>(home->selectedViewController()));
        QVERIFY(home->tabButton(0)->isChecked());
        QVERIFY(!home->vc2() && !home->vc3() && !home->vc4());
        // A widget's geometry is in its parent's coordinates and rect() starts at 0,0, so the two
        // are equal when the screen fills the content view from its corner.
        QCOMPARE(home->selectedViewController()->view()->geometry(), home->contentView()->rect());
        QCOMPARE(home->contentView()->height() + home->mainMenuView()->height(), home->view()->height());
    }

    void tabScreensAreKept()
    {
        Platform::ViewController *first = home->vc1();
        tap(0);
        QCOMPARE(home->selectedViewController(), first);
        // Clicking a checkable button can uncheck it, so the selected tab has to be seen still
        // checked after a second click.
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
        ZVSettings::setValue(ZVSettings::ZVUSERNAME, QStringLiteral("13800000001"));
        tap(2);
        QVERIFY(minePhone().contains(QStringLiteral("13800000001")));
        // Tapping the selected tab again does not reload it.
        ZVSettings::setValue(ZVSettings::ZVUSERNAME, QStringLiteral("13800000002"));
        tap(2);
        QVERIFY(minePhone().contains(QStringLiteral("13800000001")));
        // Coming back to it from another tab does.
        tap(3);
        tap(2);
        QVERIFY(minePhone().contains(QStringLiteral("13800000002")));
    }

    void myHomePageReloadsWhenTheHomeComesBack()
    {
        // The stored name changes while another screen covers the home, so the label, last seen
        // with the number ending in 2, can show the one ending in 3 only if the page reads the
        // settings again on return.
        home->pushViewController(new ZVNoticeSettingViewController, true);
        ZVTest::advance(0.4);
        ZVSettings::setValue(ZVSettings::ZVUSERNAME, QStringLiteral("13800000003"));
        home->navigationController()->popViewControllerAnimated(true);
        ZVTest::advance(0.4);
        QVERIFY(minePhone().contains(QStringLiteral("13800000003")));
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
        QCOMPARE(home->selectedViewController(), selected);
        QVERIFY(home->tabButton(2)->isChecked());
        // A refused sender must not leave the switching flag set behind it.
        QVERIFY(!home->isSwitchingTab());
    }
};

QTEST_MAIN(tst_ZVHomeViewController)
#include "tst_ZVHomeViewController.moc"

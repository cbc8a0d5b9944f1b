/*
 * Checks which appearance callbacks screens get, in what order, and when they are deleted, for
 * root changes, navigation, containers and modals. Recorder screens write their callbacks to one
 * global log; a test performs a step, advances the test clock if it is animated, and compares the
 * log since the last look. The shared Application outlives each test, so tests that set a root put
 * it back to null and settle before they end. Ownership passes to the application, the navigation
 * controller or the presenter, so the tests do not delete screens they handed over.
 */
#include "Application.h"
#include "Clock.h"
#include "MemoryTrim.h"
#include "NavigationController.h"
#include "TestEnvironment.h"
#include "ViewController.h"
#include "WindowShell.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

using namespace Platform;

namespace {
QStringList g_log;

// Records its appearance calls as "name:will" / "name:did" / "name:willHide" / "name:didHide".
class Recorder : public ViewController {
public:
    explicit Recorder(const QString &name)
        : m_name(name)
    {
    }
    void viewDidLoad() override { g_log << m_name + QStringLiteral(":load"); }
    void viewWillAppear(bool) override { g_log << m_name + QStringLiteral(":will"); }
    void viewDidAppear(bool) override { g_log << m_name + QStringLiteral(":did"); }
    void viewWillDisappear(bool) override { g_log << m_name + QStringLiteral(":willHide"); }
    void viewDidDisappear(bool) override { g_log << m_name + QStringLiteral(":didHide"); }

private:
    QString m_name;
};

QStringList takeLog()
{
    // Emptied on each read, so a comparison covers only the calls since the previous one.
    QStringList l = g_log;
    g_log.clear();
    return l;
}

// The clock goes first: a transition that ends may post deletions, which the second line then
// delivers. Without it they would stay pending, since Qt holds back deferred deletes until control
// returns to the event loop.
void settle()
{
    ZVTest::advance(0.5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

class tst_ViewController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }
    void init() { g_log.clear(); }

    void viewLoadsLazilyOnce()
    {
        Recorder vc(QStringLiteral("a"));
        QVERIFY(!vc.isViewLoaded());
        QWidget *v = vc.view();
        QVERIFY(v);
        QCOMPARE(vc.view(), v);
        // Two calls to view() leave one load entry, and no appearance calls, as the view is in no
        // window.
        QCOMPARE(takeLog(), QStringList { QStringLiteral("a:load") });
        QCOMPARE(v->size(), QSize(320, 568));
    }

    void rootAppearsInKeyWindow()
    {
        auto *root = new Recorder(QStringLiteral("root"));
        Application::shared()->setRootViewController(root);
        // All three calls come before setRootViewController() returns; no clock step is needed.
        QCOMPARE(takeLog(),
            (QStringList { QStringLiteral("root:load"), QStringLiteral("root:will"), QStringLiteral("root:did") }));
        QCOMPARE(root->view()->parentWidget(), Application::shared()->keyWindow()->rootView());
        QCOMPARE(root->view()->geometry(), QRect(0, 0, 320, 568));

        QPointer<Recorder> old = root;
        Application::shared()->setRootViewController(new Recorder(QStringLiteral("next")));
        QCOMPARE(takeLog(),
            (QStringList { QStringLiteral("root:willHide"), QStringLiteral("root:didHide"), QStringLiteral("next:load"),
                QStringLiteral("next:will"), QStringLiteral("next:did") }));
        settle();
        QVERIFY(old.isNull());
        Application::shared()->setRootViewController(nullptr);
        settle();
    }

    void pushAndPopTellBothScreens_data()
    {
        QTest::addColumn<bool>("animated");
        QTest::newRow("animated") << true;
        QTest::newRow("instant") << false;
    }
    void pushAndPopTellBothScreens()
    {
        QFETCH(bool, animated);
        auto *nav = new NavigationController(new Recorder(QStringLiteral("a")));
        Application::shared()->setRootViewController(nav);
        QCOMPARE(
            takeLog(), (QStringList { QStringLiteral("a:load"), QStringLiteral("a:will"), QStringLiteral("a:did") }));
        QCOMPARE(nav->viewControllers().first()->navigationController(), nav);

        auto *b = new Recorder(QStringLiteral("b"));
        nav->pushViewController(b, animated);
        QCOMPARE(nav->topViewController(), b);
        QCOMPARE(b->navigationController(), nav);
        if (animated) {
            QCOMPARE(takeLog(),
                (QStringList { QStringLiteral("b:load"), QStringLiteral("a:willHide"), QStringLiteral("b:will") }));
            QVERIFY(nav->isTransitioning());
            // At 0.15 s the new screen is still sliding in from the right edge at 320; 0.15 + 0.2
            // = 0.35 s is past the end.
            ZVTest::advance(0.15);
            QVERIFY(b->view()->x() > 0 && b->view()->x() < 320);
            ZVTest::advance(0.2);
        }
        QVERIFY(!nav->isTransitioning());
        // The animated case already took its first three entries from the log above, so only the
        // two closing ones are left; an instant push has all five at once.
        const QStringList expectedPush = animated
            ? QStringList { QStringLiteral("a:didHide"), QStringLiteral("b:did") }
            : QStringList { QStringLiteral("b:load"), QStringLiteral("a:willHide"), QStringLiteral("b:will"),
                  QStringLiteral("a:didHide"), QStringLiteral("b:did") };
        QCOMPARE(takeLog(), expectedPush);
        QCOMPARE(b->view()->pos(), QPoint(0, nav->navigationBar()->height()));
        QVERIFY(nav->viewControllers().first()->view()->isHidden());

        // The stack shrinks at once, even while the animation runs, but the popped screen lives on
        // until its last callback. The QPointer is filled before settle() so that the deletion can
        // be seen.
        QPointer<ViewController> popped = nav->popViewControllerAnimated(animated);
        QCOMPARE(popped.data(), b);
        QCOMPARE(nav->viewControllers().size(), 1);
        settle();
        QCOMPARE(takeLog(),
            (QStringList { QStringLiteral("b:willHide"), QStringLiteral("a:will"), QStringLiteral("b:didHide"),
                QStringLiteral("a:did") }));
        QVERIFY(popped.isNull()); // deleted after its callbacks
        QVERIFY(!nav->popViewControllerAnimated(animated)); // the root stays
        Application::shared()->setRootViewController(nullptr);
        settle();
    }

    void popToScreenAndRoot()
    {
        auto *nav = new NavigationController(new Recorder(QStringLiteral("a")));
        nav->setNavigationBarHidden(true);
        Application::shared()->setRootViewController(nav);
        auto *b = new Recorder(QStringLiteral("b"));
        QPointer<Recorder> c = new Recorder(QStringLiteral("c"));
        QPointer<Recorder> d = new Recorder(QStringLiteral("d"));
        nav->pushViewController(b, false);
        nav->pushViewController(c, false);
        nav->pushViewController(d, false);
        takeLog();
        // The popped screens come back in stack order, lowest first. They are still alive here, as
        // deletion waits for the event loop.
        QCOMPARE(nav->popToViewController(b, true), (QList<ViewController *> { c, d }));
        settle();
        // Only the top and the target hear about it.
        QCOMPARE(takeLog(),
            (QStringList { QStringLiteral("d:willHide"), QStringLiteral("b:will"), QStringLiteral("d:didHide"),
                QStringLiteral("b:did") }));
        QVERIFY(c.isNull() && d.isNull());
        QCOMPARE(b->view()->geometry(), QRect(0, 0, 320, 568));
        nav->pushViewController(new Recorder(QStringLiteral("e")), false);
        // The stack is a, b, e here, so two screens leave; a second pop to the root finds nothing
        // to remove and returns an empty list.
        QCOMPARE(nav->popToRootViewControllerAnimated(false).size(), 2);
        QCOMPARE(nav->viewControllers().size(), 1);
        QVERIFY(nav->popToRootViewControllerAnimated(false).isEmpty());
        Application::shared()->setRootViewController(nullptr);
        settle();
    }

    void stackBuiltBeforeTheViewLoads()
    {
        NavigationController nav(new Recorder(QStringLiteral("a")));
        nav.pushViewController(new Recorder(QStringLiteral("b")), true);
        QCOMPARE(nav.viewControllers().size(), 2);
        QVERIFY(takeLog().isEmpty()); // nothing loads until the stack is shown
        nav.view();
        // The navigation view is in no shown window, so isVisible() would be false for both;
        // isVisibleTo() asks whether a view would show if nav's view did.
        QVERIFY(!nav.viewControllers().first()->view()->isVisibleTo(nav.view()));
        QVERIFY(nav.topViewController()->view()->isVisibleTo(nav.view()));
    }

    void containerForwardsToShownChildren()
    {
        // A tab container: children whose views are shown inside it hear its appearance.
        auto *home = new Recorder(QStringLiteral("home"));
        auto *tab1 = new Recorder(QStringLiteral("t1"));
        auto *tab2 = new Recorder(QStringLiteral("t2"));
        home->addChildViewController(tab1);
        home->addChildViewController(tab2);
        // Only tab1 is put inside home. tab2 is a child too, but its view is not loaded or shown
        // there, so it must hear nothing when home appears.
        tab1->view()->setParent(home->view());
        takeLog();
        Application::shared()->setRootViewController(home);
        QCOMPARE(takeLog(),
            (QStringList { QStringLiteral("home:will"), QStringLiteral("t1:will"), QStringLiteral("home:did"),
                QStringLiteral("t1:did") }));
        // Switching tabs: the container drives the two children.
        tab1->beginAppearanceTransition(false, false);
        tab1->view()->setParent(nullptr);
        tab2->view()->setParent(home->view());
        tab2->beginAppearanceTransition(true, false);
        tab1->endAppearanceTransition();
        tab2->endAppearanceTransition();
        QCOMPARE(takeLog(),
            (QStringList { QStringLiteral("t1:willHide"), QStringLiteral("t2:load"), QStringLiteral("t2:will"),
                QStringLiteral("t1:didHide"), QStringLiteral("t2:did") }));
        // Repeated calls in the same direction are ignored.
        tab2->beginAppearanceTransition(true, false);
        tab2->endAppearanceTransition();
        QVERIFY(takeLog().isEmpty());
        QCOMPARE(tab2->parentViewController(), home);
        delete tab1->view(); // a view that went away with no parent
        Application::shared()->setRootViewController(nullptr);
        settle();
    }

    void modalSlidesUpAndBack()
    {
        auto *nav = new NavigationController(new Recorder(QStringLiteral("a")));
        nav->setNavigationBarHidden(true);
        Application::shared()->setRootViewController(nav);
        takeLog();
        ViewController *a = nav->topViewController();
        QPointer<Recorder> modal = new Recorder(QStringLiteral("m"));
        int presented = 0;
        a->presentViewController(modal, true, [&] { ++presented; });
        QCOMPARE(a->presentedViewController(), modal.data());
        // a asks, but the navigation controller that contains it becomes the presenter, since the
        // modal covers the whole container.
        QCOMPARE(modal->presentingViewController(), nav);
        // Starts just below the 568 high screen; at 0.15 s it is between 568 and 0, and the
        // completion must not have run yet.
        QCOMPARE(modal->view()->y(), 568);
        ZVTest::advance(0.15);
        QVERIFY(modal->view()->y() > 0 && modal->view()->y() < 568);
        QCOMPARE(presented, 0);
        ZVTest::advance(0.2);
        QCOMPARE(presented, 1);
        QCOMPARE(modal->view()->geometry(), QRect(0, 0, 320, 568));
        QCOMPARE(takeLog(),
            (QStringList { QStringLiteral("m:load"), QStringLiteral("a:willHide"), QStringLiteral("m:will"),
                QStringLiteral("a:didHide"), QStringLiteral("m:did") }));

        // Dismissed from inside the modal flow; the covered screens appear again.
        int dismissed = 0;
        modal->dismissViewController(true, [&] { ++dismissed; });
        ZVTest::advance(0.15);
        QVERIFY(modal->view()->y() > 0);
        QCOMPARE(dismissed, 0);
        settle();
        QCOMPARE(dismissed, 1);
        // Here the returning screen is told first, unlike on presenting, where the leaving one is;
        // the did calls keep leaving before returning.
        QCOMPARE(takeLog(),
            (QStringList { QStringLiteral("a:will"), QStringLiteral("m:willHide"), QStringLiteral("m:didHide"),
                QStringLiteral("a:did") }));
        QVERIFY(modal.isNull());
        QVERIFY(!a->presentedViewController());
        QVERIFY(nav->view()->isVisible() || !nav->view()->isHidden());
        Application::shared()->setRootViewController(nullptr);
        settle();
    }

    void destroyingAPresenterTakesItsModalAlong()
    {
        auto *root = new Recorder(QStringLiteral("r"));
        root->view();
        QPointer<Recorder> modal = new Recorder(QStringLiteral("m"));
        // Without animation the modal has its final place at once, and delete on the presenter
        // must take it along directly, without settle().
        root->presentViewController(modal, false);
        QCOMPARE(modal->view()->geometry(), QRect(0, 0, 320, 568));
        delete root;
        QVERIFY(modal.isNull());
    }

    void screensGoneTrimTheHeapOnceAMomentLater()
    {
        auto *nav = new NavigationController(new Recorder(QStringLiteral("a")));
        Application::shared()->setRootViewController(nav);
        for (const char *name : { "b", "c", "d" })
            nav->pushViewController(new Recorder(QLatin1String(name)), false);
        settle();
        // Lets a trim left over from earlier screens run out before the count is noted.
        Clock::instance().advance(MemoryTrim::kDelay);
        const int before = MemoryTrim::count();
        // A pop to the root deletes three screens: one trim, kDelay after they went.
        QCOMPARE(nav->popToRootViewControllerAnimated(false).size(), 3);
        // Not settle(), as its 0.5 s would eat into the delay being measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // kDelay - 0.1 is just too early; 0.2 more makes kDelay + 0.1, by when one trim must have
        // run for all three screens.
        Clock::instance().advance(MemoryTrim::kDelay - 0.1);
        QCOMPARE(MemoryTrim::count(), before);
        Clock::instance().advance(0.2);
        QCOMPARE(MemoryTrim::count(), before + 1);
        Application::shared()->setRootViewController(nullptr);
        settle();
    }
};

QTEST_MAIN(tst_ViewController)
#include "tst_ViewController.moc"

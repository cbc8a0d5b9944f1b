/*
 * Drives the base screen through small sample screens and checks its frame layout, its action
 * wiring, its place in navigation, and the panels and requests it manages. The sample screens
 * count what reaches them, so a test acts on a screen, moves time on with ZVTest::advance, and
 * reads the counters and the panels left in the view. Request tests point the screen at a scripted
 * local peer and wait for the outcome before they look at panels. A closing panel stays in the
 * view until its animation has run and deferred deletes are flushed, so the order act, advance,
 * flush, check matters. Device version, application root, delegate and API base URL are shared by
 * the whole process and outlive a single test.
 */
#include "Application.h"
#include "DeviceInfo.h"
#include "HttpTransfer.h"
#include "ScriptedPeer.h"
#include "TestEnvironment.h"
#include "ZVBaseNavigationController.h"
#include "ZVBaseViewController.h"
#include "ZVConfig.h"
#include "ZVEndpoints.h"
#include "ZVHTTPRequest.h"

#include "ui_ZVFrameBareViewController.h"
#include "ui_ZVFrameContentOnlyViewController.h"
#include "ui_ZVFrameNavContentViewController.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// A screen written the one way: its layout, its slots, its request.
class ZVFrameNavContentViewController : public ZVScreen<Ui::ZVFrameNavContentViewController> {
    Q_OBJECT
public:
    using ZVScreen::ZVScreen;
    // While this is empty, loadData() counts the call but sends nothing, so panel tests can watch
    // for retries without a peer.
    QString url;
    int loads = 0;
    QList<QObject *> sends;
    int submits = 0;

    void loadData() override
    {
        // Counted before the URL check, so a retry shows up here even when no request follows.
        ++loads;
        if (url.isEmpty())
            return;
        send(ZVApiCall::withURL(url), {});
    }

    // What the loading panel said when the request started, and how many requests ended.
    QStringList loadingTexts;
    int ended = 0;
    void requestDidStarted(ZVHTTPRequest *r) override
    {
        // The base handler goes first because it puts up the loading panel; read before it,
        // warningView() would not yet give this request's panel.
        ZVBaseViewController::requestDidStarted(r);
        loadingTexts << (warningView() ? warningView()->msg() : QString());
    }
    void requestDidFinished(ZVHTTPRequest *r) override
    {
        // The base handler runs before the count goes up. A test that waits for ended therefore
        // finds the loading panel already dealt with.
        ZVBaseViewController::requestDidFinished(r);
        ++ended;
    }
    void requestDidFailed(ZVHTTPRequest *r) override
    {
        // Same order as in requestDidFinished: once ended has grown, the base class has already
        // handled the failure. Both outcomes share one counter, so a test can wait for the end
        // without knowing which it will be.
        ZVBaseViewController::requestDidFailed(r);
        ++ended;
    }

public Q_SLOTS:
    // Keeps the sender, so a test can tell which widget triggered the slot as well as how often.
    void doSend(QObject *sender) { sends << sender; }
    void doSubmit() { ++submits; }
};

// Has a content area but no title bar: navView() is null and the content starts at y 20, leaving
// 548 of the 568 points.
class ZVFrameContentOnlyViewController : public ZVScreen<Ui::ZVFrameContentOnlyViewController> {
    Q_OBJECT
public:
    using ZVScreen::ZVScreen;
public Q_SLOTS:
    void doSubmit() { }
};

// Has neither title bar nor content area, so navView() and contentView() are both null and its
// label keeps the position from the layout.
class ZVFrameBareViewController : public ZVScreen<Ui::ZVFrameBareViewController> {
    Q_OBJECT
public:
    using ZVScreen::ZVScreen;
};

// A layout whose action names a slot the screen does not have.
class ZVMisspeltActionViewController : public ZVFrameBareViewController {
    Q_OBJECT
public:
    void setupScreenUi(QWidget *root) override
    {
        // The normal layout is built first, then a button whose action has no matching slot is
        // added to the same root. It has to be there during setup, because the warning is expected
        // by the time view() returns.
        ZVFrameBareViewController::setupScreenUi(root);
        auto *button = new QPushButton(root);
        button->setObjectName(QStringLiteral("sendButton"));
        button->setProperty("action", QStringLiteral("doSnd"));
    }
};

namespace {
// Records what the application is told about the current screen. It stores plain pointers and owns
// none of them; history also keeps the null reports, so a test can check the order of disappearing
// and appearing.
class AppDelegate : public Platform::ApplicationDelegate {
public:
    Platform::ViewController *currentViewController() const override { return current; }
    void setCurrentViewController(Platform::ViewController *vc) override
    {
        current = vc;
        history << vc;
    }
    Platform::ViewController *current = nullptr;
    QList<Platform::ViewController *> history;
};

// Lists the panels placed directly in the view, leaving out hidden ones. isVisible() is false for
// a child of a view that was never shown, so !isHidden() is what finds panels in tests that do not
// show their screen. Children are listed in stacking order, which makes last() the topmost panel.
QList<ZVWarningView *> panelsIn(QWidget *view)
{
    QList<ZVWarningView *> out;
    for (ZVWarningView *p : view->findChildren<ZVWarningView *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (p->isVisible() || !p->isHidden())
            out << p;
    }
    return out;
}

// Narrows the list to type 3. A loading panel has type 1, so one that is still closing cannot be
// mistaken for a failure while a test waits.
QList<ZVWarningView *> failurePanelsIn(QWidget *view)
{
    QList<ZVWarningView *> out;
    for (ZVWarningView *p : panelsIn(view)) {
        if (p->type() == 3)
            out << p;
    }
    return out;
}

// Starts at the deepest child under the point, usually a label or button, and climbs parents until
// it meets a panel. Gives null when nothing there belongs to one.
ZVWarningView *panelAt(QWidget *view, int x, int y)
{
    QWidget *w = view->childAt(x, y);
    while (w && !qobject_cast<ZVWarningView *>(w))
        w = w->parentWidget();
    return qobject_cast<ZVWarningView *>(w);
}

// Needs a panel whose main view contains a msgLabel; the result of the lookup is used without a
// null check.
QString message(ZVWarningView *panel)
{
    return panel->mainView()->findChild<QLabel *>(QStringLiteral("msgLabel"))->text();
}

// The index counts from 0 in the order of the titles: with "重试" and "确定", index 0 is retry and 1
// is confirm. A panel with a single title has just index 0. An index past the titles finds no
// button and gives null.
QPushButton *button(ZVWarningView *panel, int index)
{
    return panel->mainView()->findChild<QPushButton *>(QStringLiteral("button%1").arg(index));
}
} // namespace

// Each slot is one test; a slot ending in _data supplies the rows for the test of the same name,
// which then runs once per row with cleanup() after each run.
class tst_ZVBaseViewController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }
    void cleanup()
    {
        // frameLayout changes this shared value, and a failed check leaves the test early, so it
        // is put back here rather than at the end of that test.
        Platform::DeviceInfo::current().setSystemVersion(QStringLiteral("12"));
        ZVTest::advance(1.0);
        // deleteLater() normally waits for the event loop. Asking for DeferredDelete events by
        // name destroys the waiting widgets now, before the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void frameLayout_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QRect>("nav");
        QTest::addColumn<QRect>("content");
        // In the rows with a content area, its top and height add up to 568: 64 + 504 here, 20 +
        // 548 without a title bar, 44 + 524 before 7.0.
        QTest::newRow("title bar and content") << "navContent"
                                               << "12" << QRect(0, 0, 320, 64) << QRect(0, 64, 320, 504);
        QTest::newRow("content only") << "contentOnly"
                                      << "12" << QRect() << QRect(0, 20, 320, 548);
        QTest::newRow("neither") << "bare"
                                 << "12" << QRect() << QRect();
        QTest::newRow("before 7.0") << "navContent"
                                    << "6.1.3" << QRect(0, 0, 320, 44) << QRect(0, 44, 320, 524);
        // As text "10.0" sorts before "7.0" and would get the 44 point bar; compared as a version
        // it is later and gets 64.
        QTest::newRow("7.0 compared as a version") << "navContent"
                                                   << "10.0" << QRect(0, 0, 320, 64) << QRect(0, 64, 320, 504);
    }
    void frameLayout()
    {
        QFETCH(QString, screen);
        QFETCH(QString, version);
        QFETCH(QRect, nav);
        QFETCH(QRect, content);
        // Set before the screen is created, so the layout is worked out for this row's version.
        Platform::DeviceInfo::current().setSystemVersion(version);
        std::unique_ptr<ZVBaseViewController> vc;
        if (screen == QLatin1String("navContent"))
            vc = std::make_unique<ZVFrameNavContentViewController>();
        else if (screen == QLatin1String("contentOnly"))
            vc = std::make_unique<ZVFrameContentOnlyViewController>();
        else
            vc = std::make_unique<ZVFrameBareViewController>();
        QWidget *v = vc->view();
        QCOMPARE(v->objectName(), QString::fromLatin1(vc->metaObject()->className()));
        QCOMPARE(v->palette().color(QPalette::Window), QColor(242, 242, 242));
        QVERIFY(v->autoFillBackground());
        // A missing view is turned into an empty QRect, which is what the rows without that view
        // expect.
        QCOMPARE(vc->navView() ? vc->navView()->geometry() : QRect(), nav);
        QCOMPARE(vc->contentView() ? vc->contentView()->geometry() : QRect(), content);
        if (vc->navView()) {
            QCOMPARE(vc->navView()->palette().color(QPalette::Window), QColor(32, 188, 181));
            auto *back = vc->navView()->findChild<QPushButton *>(QStringLiteral("backButton"));
            // The button is 44 high and sits on the bottom edge of the bar: y is 64 - 44 = 20 in
            // the tall bar and 44 - 44 = 0 in the short one.
            QCOMPARE(back->geometry(), QRect(0, nav.height() - 44, 60, 44));
        }
        if (vc->contentView())
            QVERIFY(!vc->contentView()->autoFillBackground());
        if (screen == QLatin1String("bare"))
            QCOMPARE(v->findChild<QLabel *>(QStringLiteral("noteLabel"))->geometry(), QRect(10, 30, 200, 20));
        QCOMPARE(vc->preferredStatusBarStyle(), Platform::StatusBarStyle::LightContent);

        // Hosted in a shorter area (a tab), the content area takes the difference.
        if (vc->contentView()) {
            const int top = vc->contentView()->y();
            // Qt holds back the resize event of a hidden widget until it is shown, so the view is
            // shown first and the content area can follow the new size at once.
            v->show();
            v->resize(320, 519);
            // The top edge stays and the height gives way: with a top of 64 the content becomes
            // 519 - 64 = 455 high.
            QCOMPARE(vc->contentView()->geometry(), QRect(0, top, 320, 519 - top));
        }
    }

    void actionsReachTheScreensSlots()
    {
        ZVFrameNavContentViewController vc;
        // Called for its effect: it builds the layout, and the ui members used below are set from
        // then on.
        vc.view();
        QTest::mouseClick(vc.ui.sendButton, Qt::LeftButton);
        QCOMPARE(vc.sends, QList<QObject *> { vc.ui.sendButton });
        // Return in the text field takes the same route as a click, from the widget's action to
        // the screen's slot.
        QTest::keyClick(vc.ui.phoneField, Qt::Key_Return);
        QCOMPARE(vc.submits, 1);
    }

    void misspeltActionIsReported()
    {
        // The gallery and every journey fail on this warning.
        QTest::ignoreMessage(QtWarningMsg, "ZVMisspeltActionViewController: no slot doSnd for sendButton");
        // The message has to be announced before the view is built. QTest fails the test if an
        // announced message does not arrive, so this proves that the warning is printed.
        ZVMisspeltActionViewController vc;
        vc.view();
    }

    void backPopsOnlyAboveTheRoot()
    {
        auto *root = new ZVFrameNavContentViewController;
        auto *nav = new ZVBaseNavigationController(root);
        Platform::Application::shared()->setRootViewController(nav);
        // On the root screen the back button must change nothing; the wait gives a wrongly started
        // pop time to finish and show up in the count.
        QTest::mouseClick(root->ui.backButton, Qt::LeftButton);
        ZVTest::advance(0.5);
        QCOMPARE(nav->viewControllers().size(), 1);
        auto *second = new ZVFrameNavContentViewController;
        nav->pushViewController(second, true);
        ZVTest::advance(0.5);
        QTest::mouseClick(second->ui.backButton, Qt::LeftButton);
        // Checked straight after the click: the pop is animated, so the second screen is still on
        // its way out.
        QVERIFY(nav->isAnimating());
        ZVTest::advance(0.5);
        QCOMPARE(nav->viewControllers(), QList<Platform::ViewController *> { root });
        // The application is shared between tests, so the root is taken off again before the next
        // one.
        Platform::Application::shared()->setRootViewController(nullptr);
    }

    void currentScreenFollowsAppearance()
    {
        AppDelegate delegate;
        // Installed before the root controller, otherwise the root's first appearance would go
        // unrecorded.
        Platform::Application::shared()->setDelegate(&delegate);
        auto *root = new ZVFrameNavContentViewController;
        auto *nav = new ZVBaseNavigationController(root);
        Platform::Application::shared()->setRootViewController(nav);
        QCOMPARE(delegate.current, root);
        auto *second = new ZVFrameBareViewController;
        nav->pushViewController(second, true);
        ZVTest::advance(0.5);
        QCOMPARE(delegate.current, second);
        // A push reports null between the two screens: the old one withdraws before the new one
        // has appeared. Code that reads the current screen during a transition must expect null.
        QCOMPARE(delegate.history, (QList<Platform::ViewController *> { root, nullptr, second }));
        nav->popViewControllerAnimated(true);
        ZVTest::advance(0.5);
        QCOMPARE(delegate.current, root);
        // The root goes first and the delegate last, so the root's disappearance is still reported
        // as null. The delegate lives on this stack frame and has to be withdrawn before it ends.
        Platform::Application::shared()->setRootViewController(nullptr);
        QCOMPARE(delegate.current, nullptr);
        Platform::Application::shared()->setDelegate(nullptr);
    }

    void loadingPanelReplacedAndRemoved()
    {
        ZVFrameNavContentViewController vc;
        QWidget *v = vc.view();
        vc.dataLoadDidFinished(); // nothing shown: nothing happens
        QVERIFY(panelsIn(v).isEmpty());

        vc.dataLoadDidStarted();
        // A QPointer turns null when its widget is destroyed, which is how the test later sees
        // that the replaced panel is really gone.
        QPointer<ZVWarningView> first = vc.warningView();
        QVERIFY(first);
        QCOMPARE(first->type(), 1);
        QCOMPARE(first->msg(), QStringLiteral("   正在加载..."));
        QVERIFY(!first->delegate());
        QCOMPARE(first->buttons(), QStringList());
        // A second start replaces the panel instead of adding one. The given text is wrapped in
        // three leading spaces and three dots, so "正在发送" is shown as "   正在发送...".
        vc.dataLoadDidStarted(QStringLiteral("正在发送"));
        QPointer<ZVWarningView> second = vc.warningView();
        QVERIFY(second != first);
        QCOMPARE(second->msg(), QStringLiteral("   正在发送..."));
        ZVTest::advance(0.3);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        QCOMPARE(panelsIn(v), QList<ZVWarningView *> { second });

        vc.dataLoadDidFinished();
        // The screen lets go of its panel at once, although the widget itself lives on until the
        // animation and the deferred delete are done.
        QVERIFY(!vc.warningView());
        ZVTest::advance(0.3);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(second.isNull());
        QCOMPARE(vc.loads, 0);
    }

    void failurePanels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("retry");
        QTest::addColumn<QString>("shown");
        QTest::newRow("retry") << "该用户不存在" << true << "该用户不存在";
        QTest::newRow("no retry") << "请重新登录" << false << "请重新登录";
        // An empty text is replaced by a general one, so a failure panel does not come up blank.
        QTest::newRow("empty text") << "" << true << "网络请求失败";
    }
    void failurePanels()
    {
        QFETCH(QString, text);
        QFETCH(bool, retry);
        QFETCH(QString, shown);
        ZVFrameNavContentViewController vc;
        vc.dataLoadDidStarted();
        QPointer<ZVWarningView> loading = vc.warningView();
        vc.dataLoadDidFailed(text, retry);
        QVERIFY(!vc.warningView()); // the failure panel is not the loading panel
        ZVTest::advance(0.3);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(loading.isNull());
        const QList<ZVWarningView *> panels = panelsIn(vc.view());
        QCOMPARE(panels.size(), 1);
        ZVWarningView *panel = panels.first();
        QCOMPARE(panel->type(), 3);
        QCOMPARE(message(panel), shown);
        QCOMPARE(panel->delegate(), static_cast<ZVWarningViewDelegate *>(&vc));
        // The tag is what marks a panel as offering a retry. Without one it stays 0, and button 0
        // is then "确定" instead of "重试".
        QCOMPARE(panel->tag(), retry ? 102322 : 0);
        QCOMPARE(panel->buttons(),
            retry ? (QStringList { QStringLiteral("重试"), QStringLiteral("确定") })
                  : QStringList { QStringLiteral("确定") });
    }

    void retryRunsAfterTheClosingAnimation()
    {
        ZVFrameNavContentViewController vc;
        vc.dataLoadDidFailed(QStringLiteral("网络错误"), true);
        vc.dataLoadDidFailed(QStringLiteral("第二次"), true);
        ZVTest::advance(0.3);
        // Two failures: two panels, the later one on top.
        QList<ZVWarningView *> panels = panelsIn(vc.view());
        // Unlike loading panels, failure panels do not replace each other.
        QCOMPARE(panels.size(), 2);
        QCOMPARE(message(panels.last()), QStringLiteral("第二次"));
        QCOMPARE(panelAt(vc.view(), 160, 300), panels.last());

        QTest::mouseClick(button(panels.last(), 1), Qt::LeftButton); // "确定"
        ZVTest::advance(0.3);
        QCOMPARE(vc.loads, 0);
        panels = panelsIn(vc.view());
        QCOMPARE(panels.size(), 1);

        QTest::mouseClick(button(panels.first(), 0), Qt::LeftButton); // "重试"
        // The retry waits for the panel to close: 0.29 s after the click nothing has run, and at
        // 0.31 s loadData() has been called once. The extra second afterwards shows that it is not
        // repeated.
        ZVTest::advance(0.29);
        QCOMPARE(vc.loads, 0);
        ZVTest::advance(0.02);
        QCOMPARE(vc.loads, 1);
        ZVTest::advance(1.0);
        QCOMPARE(vc.loads, 1);
    }

    void otherPanelsDoNotRetry()
    {
        ZVFrameNavContentViewController vc;
        auto *panel = ZVWarningView::warningViewWithDelegate(
            &vc, 3, QStringLiteral("确定接受约会？"), { QStringLiteral("取消"), QStringLiteral("确定") });
        // Same delegate, type and button index as a retry, but another tag. The click must not
        // reach loadData(), so the index alone does not decide.
        panel->setTag(101);
        panel->showInView(vc.view());
        QTest::mouseClick(button(panel, 0), Qt::LeftButton);
        ZVTest::advance(0.4);
        QCOMPARE(vc.loads, 0);
    }

    void requestOutcomes_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("service info") << QByteArray(R"({"status":3,"info":"手机号已被注册"})") << "手机号已被注册";
        // A refusal without usable text shows "网络错误" here, unlike dataLoadDidFailed() with an
        // empty text, which shows "网络请求失败".
        QTest::newRow("empty info") << QByteArray(R"({"status":3,"info":""})") << "网络错误";
        QTest::newRow("no info") << QByteArray(R"({"status":5})") << "网络错误";
        // The empty expectation stands for "no panel" and makes the test return before the retry
        // part.
        QTest::newRow("success") << QByteArray(R"({"status":0,"data":{}})") << QString();
    }
    void requestOutcomes()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, shown);
        ZVTest::ScriptedPeer peer;
        peer.enqueue(ZVTest::ScriptedReply::json(reply));
        ZVFrameNavContentViewController vc;
        vc.url = peer.baseUrl() + QStringLiteral("Api/user_info");
        vc.loadData();
        QVERIFY(ZVTest::waitFor([&] { return vc.ended == 1; }));
        QCOMPARE(vc.loadingTexts, QStringList { QStringLiteral("   正在加载...") });
        QVERIFY(!vc.warningView());
        ZVTest::advance(0.3);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<ZVWarningView *> panels = panelsIn(vc.view());
        if (shown.isEmpty()) {
            QVERIFY(panels.isEmpty());
            return;
        }
        QCOMPARE(panels.size(), 1);
        QCOMPARE(message(panels.first()), shown);
        QCOMPARE(panels.first()->tag(), 102322);

        // Retry starts the request again, with a new loading panel.
        peer.enqueue(ZVTest::ScriptedReply::json(R"({"status":0})"));
        QTest::mouseClick(button(panels.first(), 0), Qt::LeftButton);
        ZVTest::advance(0.3);
        // One call came from the test and one from the retry button, which runs loadData() once
        // the panel has closed.
        QCOMPARE(vc.loads, 2);
        QVERIFY(ZVTest::waitFor([&] { return vc.ended == 2; }));
        QCOMPARE(peer.requests().size(), 2);
        QCOMPARE(vc.loadingTexts.size(), 2);
        QVERIFY(!vc.warningView());
    }

    void transportFailureAndCancel()
    {
        ZVFrameNavContentViewController vc;
        {
            // Nobody listens there any more: the connection is refused.
            ZVTest::ScriptedPeer gone;
            // The address is copied out while the peer still exists; the peer is destroyed at the
            // end of this block.
            vc.url = gone.baseUrl() + QStringLiteral("Api/user_info");
        }
        vc.loadData();
        QVERIFY(ZVTest::waitFor([&] { return !failurePanelsIn(vc.view()).isEmpty(); }));
        QVERIFY(!vc.warningView());
        ZVTest::advance(0.3);
        QList<ZVWarningView *> panels = panelsIn(vc.view());
        QCOMPARE(panels.size(), 1);
        QCOMPARE(message(panels.first()), QStringLiteral("网络错误"));
        QTest::mouseClick(button(panels.first(), 1), Qt::LeftButton);
        ZVTest::advance(0.3);

        // A cancelled transfer removes the loading panel and shows nothing else.
        ZVTest::ScriptedPeer peer;
        vc.url = peer.baseUrl() + QStringLiteral("Api/user_info");
        peer.enqueue(ZVTest::ScriptedReply::hang());
        vc.loadData();
        // Waits until the request has reached the peer and its panel is up, so the cancel hits a
        // transfer that is really under way.
        QVERIFY(ZVTest::waitFor([&] { return peer.requests().size() == 1 && vc.warningView(); }));
        vc.request()->cancel();
        // Checked without any wait: cancelling takes the loading panel away before cancel()
        // returns.
        QVERIFY(!vc.warningView());
        ZVTest::advance(0.3);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(panelsIn(vc.view()).isEmpty());
    }

    // The one-call way: handlers, kinds, silent requests, own failure handling and retry.
    void sentRequestsReachTheirHandlers()
    {
        ZVTest::ScriptedPeer peer;
        ZVTest::ScriptedReply slow = ZVTest::ScriptedReply::json(R"({"status":0,"data":{"n":1}})");
        slow.delay = 0.5;
        peer.enqueue(slow);
        peer.enqueue(ZVTest::ScriptedReply::json(R"({"status":0,"data":{"n":2}})"));
        peer.enqueue(ZVTest::ScriptedReply::json(R"({"status":0,"data":{"n":3}})"));
        ZVFrameNavContentViewController vc;
        ZVConfig::setApiBaseUrl(peer.baseUrl());
        QList<int> list;
        QList<int> other;
        // Builds a handler that adds the reply's number to the caller's own list, held by
        // reference, so several requests can share one list.
        auto into = [](QList<int> &seen) {
            return [&seen](const ZVReply &r) { seen << r.dataDic().getValidIntValueFromDic("n"); };
        };
        // A newer list request replaces the slow older one; a request of another kind runs beside it.
        vc.send(ZVApiCall(ZVEndpoints::user_near).param(QStringLiteral("page"), 1), into(list));
        // Replies are handed out in queue order. Waiting here makes sure the slow reply goes to
        // the first request and not to one of the next two.
        QVERIFY(peer.waitForRequests(1));
        vc.send(ZVApiCall(ZVEndpoints::user_near).param(QStringLiteral("page"), 2), into(list));
        ZVSendOptions quiet;
        quiet.panels = false;
        vc.send(ZVApiCall(ZVEndpoints::is_friend), into(other), quiet);
        QVERIFY(ZVTest::waitFor([&] { return list.size() + other.size() == 2; }));
        // Goes past the slow reply's 0.5 s delay, then runs the event loop for another 100 ms, so
        // a stale answer would have had its chance to arrive.
        ZVTest::advance(0.6);
        ZVTest::waitFor([] { return false; }, 100);
        // The two later requests may reach the peer in either order, so the list holds 2 or 3.
        // That is why the checks look at the size and at the absence of 1.
        QCOMPARE(list.size(), 1);
        QVERIFY(!list.contains(1)); // the replaced request's answer is stale
        QCOMPARE(other.size(), 1);
        QVERIFY(vc.sentRequest(QString(ZVEndpoints::user_near)));
        QVERIFY(vc.sentRequest(QString(ZVEndpoints::is_friend)));
        QCOMPARE(vc.sentRequest(QStringLiteral("nothing")), nullptr);
    }

    void sentFailuresAndRetry()
    {
        ZVTest::ScriptedPeer peer;
        ZVConfig::setApiBaseUrl(peer.baseUrl());
        peer.setDefaultReply(ZVTest::ScriptedReply::json(R"({"status":1,"info":"已注册"})"));
        ZVFrameNavContentViewController vc;
        int handled = 0;
        int replies = 0;
        int retries = 0;
        ZVSendOptions own;
        // Returning true means the failure has been dealt with, and no panel follows; the success
        // handler is not called either.
        own.onFailure = [&](const ZVReply &r) {
            ++handled;
            return r.status() == 1;
        };
        vc.send(
            ZVApiCall(ZVEndpoints::user_check), [&](const ZVReply &) { ++replies; }, own);
        QVERIFY(ZVTest::waitFor([&] { return handled == 1; }));
        ZVTest::advance(0.4);
        QVERIFY(failurePanelsIn(vc.view()).isEmpty());
        QCOMPARE(replies, 0);

        // Not handled: the failure panel with the service's text; "重试" runs the request's retry.
        ZVSendOptions retrying;
        // A retry given with the request takes the place of loadData(), which is why loads stays 0
        // after the click.
        retrying.retry = [&] { ++retries; };
        vc.send(
            ZVApiCall(ZVEndpoints::user_login), [&](const ZVReply &) { ++replies; }, retrying);
        QVERIFY(ZVTest::waitFor([&] { return !failurePanelsIn(vc.view()).isEmpty(); }));
        ZVTest::advance(0.4);
        ZVWarningView *panel = failurePanelsIn(vc.view()).first();
        QCOMPARE(message(panel), QStringLiteral("已注册"));
        QTest::mouseClick(button(panel, 0), Qt::LeftButton);
        ZVTest::advance(0.4);
        QCOMPARE(retries, 1);
        QCOMPARE(vc.loads, 0);
    }

    // A call that reads its own reply: the handler gets the record; refusals take the same path
    // as any request's, and the no-retry failure handler shows the service's text or its own.
    void typedCallsHandTheirRecord()
    {
        ZVTest::ScriptedPeer peer;
        peer.enqueue(ZVTest::ScriptedReply::json(R"({"status":0,"data":{"n":7}})"));
        peer.enqueue(ZVTest::ScriptedReply::json(R"({"status":1,"info":"已注册"})"));
        peer.enqueue(ZVTest::ScriptedReply::json(R"({"status":1})"));
        ZVConfig::setApiBaseUrl(peer.baseUrl());
        ZVFrameNavContentViewController vc;
        // The second argument turns a reply into the record, here the number n, or -1 if it is
        // missing. The handler then receives 7 and not the reply itself.
        const ZVTypedCall<int> call(ZVApiCall(ZVEndpoints::user_near),
            [](const ZVReply &r) { return r.dataDic().getValidIntValueFromDic("n", -1); });
        QList<int> seen;
        vc.send(call, [&](const int &n) { seen << n; });
        QVERIFY(ZVTest::waitFor([&] { return seen.size() == 1; }));
        QCOMPARE(seen.first(), 7);

        int forgotten = 0;
        // The two refusals are answered in queue order: the first carries its own text, the second
        // has none and gets the fallback passed below.
        for (const QString &expected : { QStringLiteral("已注册"), QStringLiteral("网络请求失败") }) {
            ZVSendOptions options;
            // The callback runs once for each refusal, so two rounds leave forgotten at 2.
            options.onFailure = vc.failureWithoutRetry(QStringLiteral("网络请求失败"), [&] { ++forgotten; });
            vc.send(
                call, [&](const int &n) { seen << n; }, options);
            QVERIFY(ZVTest::waitFor([&] { return !failurePanelsIn(vc.view()).isEmpty(); }));
            ZVTest::advance(0.4);
            ZVWarningView *panel = failurePanelsIn(vc.view()).first();
            QCOMPARE(message(panel), expected);
            QCOMPARE(panel->buttons(), QStringList { QStringLiteral("确定") });
            QTest::mouseClick(button(panel, 0), Qt::LeftButton);
            ZVTest::advance(0.4);
            // The next round waits for a failure panel to appear; one left over from this round
            // would end that wait too early.
            QVERIFY(failurePanelsIn(vc.view()).isEmpty());
        }
        QCOMPARE(forgotten, 2);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(vc.loads, 0);
    }

    void panelHandlersHearTheButton()
    {
        ZVFrameNavContentViewController vc;
        QList<unsigned> chosen;
        int confirmed = 0;
        // The handler gets the index of the pressed button, after the same closing delay that a
        // retry has.
        ZVWarningView *panel = vc.showWarning(3, QStringLiteral("确定接受约会？"),
            { QStringLiteral("取消"), QStringLiteral("确定") }, [&](unsigned index) { chosen << index; });
        QTest::mouseClick(button(panel, 1), Qt::LeftButton);
        ZVTest::advance(0.29);
        QVERIFY(chosen.isEmpty()); // only once the panel has gone
        ZVTest::advance(0.02);
        QCOMPARE(chosen, QList<unsigned>({ 1 }));

        // Button 0 closes the question without running the callback; button 1 runs it.
        panel = vc.confirm(QStringLiteral("确定拒绝约会？"), [&] { ++confirmed; });
        QTest::mouseClick(button(panel, 0), Qt::LeftButton);
        ZVTest::advance(0.4);
        QCOMPARE(confirmed, 0);
        panel = vc.confirm(QStringLiteral("确定拒绝约会？"), [&] { ++confirmed; });
        QTest::mouseClick(button(panel, 1), Qt::LeftButton);
        ZVTest::advance(0.4);
        QCOMPARE(confirmed, 1);
        QCOMPARE(vc.loads, 0);
    }

    void destroyedScreenHearsNothing()
    {
        ZVTest::ScriptedPeer peer;
        ZVTest::ScriptedReply late = ZVTest::ScriptedReply::json(R"({"status":0})");
        late.delay = 0.1;
        peer.enqueue(late);
        auto *vc = new ZVFrameNavContentViewController;
        vc->url = peer.baseUrl() + QStringLiteral("Api/user_info");
        vc->loadData();
        // Taken before the next send, because request() gives the latest request and would then
        // return the other one.
        QPointer<ZVHTTPRequest> request = vc->request();
        // And a sent request's handler, which would touch the screen.
        ZVTest::ScriptedReply sentLate = late;
        peer.enqueue(sentLate);
        bool reached = false;
        // The handler reads the screen through a plain pointer, so it must not run once the screen
        // is gone. loads is not negative, so reached turns true if it runs at all.
        vc->send(ZVApiCall::withURL(peer.baseUrl() + QStringLiteral("Api/is_friend")),
            [vc, &reached](const ZVReply &) { reached = vc->loads >= 0; });
        QPointer<ZVHTTPRequest> sent = vc->request();
        // Both requests must be with the peer before the screen is deleted, so that their replies
        // are still on the way at that moment.
        QVERIFY(peer.waitForRequests(2));
        delete vc;
        // Both requests go together with the screen, with no deferred delete in between.
        QVERIFY(request.isNull());
        QVERIFY(sent.isNull());
        ZVTest::advance(0.2);
        ZVTest::waitFor([] { return false; }, 200); // a late reply would land here
        QVERIFY(!reached);
    }
};

// Supplies main() and the application object that widgets need. The moc file is included after it
// because the Q_OBJECT classes are defined in this source file and not in a header.
QTEST_MAIN(tst_ZVBaseViewController)
#include "tst_ZVBaseViewController.moc"

/*
 * Exercises WebView without a real browser engine: loads go to a built-in placeholder or to an
 * engine from a factory the test installs. It checks the order of load events, going back, and the
 * message that takes the page's place when an engine dies or cannot be made. The placeholder
 * switch, the factory and the request log are static, so a test that installs a factory restores
 * the placeholder at its end. The last test turns to UrlOpener in recording mode, where accepted
 * addresses are listed for the test to read.
 */
#include "TestEnvironment.h"
#include "UrlOpener.h"
#include "WebView.h"

#include <QLabel>
#include <QtTest>

using Platform::UrlOpener;
using Platform::WebView;

namespace {
// Writes the callbacks down as words in one list, so that a test can compare their order as well
// as their number.
struct Recorder : QObject, Platform::WebViewDelegate {
    QStringList events;
    void webViewDidStartLoad(WebView *) override { events << "start"; }
    void webViewDidFinishLoad(WebView *) override { events << "finish"; }
    void webViewDidFailLoadWithError(WebView *, const Platform::Error &) override { events << "fail"; }
};
// An engine whose render process dies once a page starts loading, as a crashed or killed
// renderer (or one that cannot start) reports itself.
int enginesMade = 0;
// Reports the death from inside load(), while the view's own call is still on the stack. The view
// therefore cannot drop the engine on the spot, and aDeadPageLeavesTheMessage relies on that being
// put off.
class DyingEngine : public Platform::WebViewBackend {
public:
    explicit DyingEngine(QWidget *parent)
        : m_widget(new QWidget(parent))
    {
        // The name lets a test look for the page among the view's children and see that it has
        // gone.
        m_widget->setObjectName(QStringLiteral("engine page"));
        ++enginesMade;
    }
    // Deleting a child widget also takes it out of its parent, so the page leaves the view
    // together with the engine.
    ~DyingEngine() override { delete m_widget; }
    QWidget *widget() override { return m_widget; }
    void load(const QUrl &url) override
    {
        // Stored before the callbacks run, so that url() gives the new address if the view asks
        // during them.
        m_url = url;
        m_callbacks.started();
        m_callbacks.pageEnded(QStringLiteral("render process ended (status 2, exit code 11)"));
    }
    void stop() override { }
    void reload() override { }
    bool canGoBack() const override { return false; }
    void goBack() override { }
    QUrl url() const override { return m_url; }

private:
    QWidget *m_widget;
    QUrl m_url;
};
Platform::WebViewBackend *makeDyingEngine(QWidget *parent)
{
    return new DyingEngine(parent);
}
// A null result is how a factory says that no engine could be started.
Platform::WebViewBackend *makeNoEngine(QWidget *)
{
    return nullptr;
}
} // namespace

class tst_WebView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        ZVTest::useFreshEnvironment();
        WebView::setUsesPlaceholder(true);
        UrlOpener::setRecording(true);
    }

    void creatingAViewLoadsNoEngine()
    {
        // The engine, the child widgets and a valid address come only with the first load, so a
        // view that is created and not used stays cheap.
        WebView view;
        view.resize(320, 504);
        QVERIFY(!WebView::isEngineLoaded());
        QVERIFY(view.findChildren<QWidget *>().isEmpty());
        QVERIFY(!view.url().isValid());
    }

    void placeholderRecordsAndReportsTheLoad()
    {
        // The log is shared by all views, and the comparisons below expect the exact list.
        WebView::clearPlaceholderRequests();
        // Declared before the view so that it is destroyed after it; the view holds a pointer to
        // its delegate.
        Recorder recorder;
        WebView view;
        view.resize(320, 504);
        view.setDelegate(&recorder);
        // No server is started for this address; the placeholder reports a finished load all the
        // same.
        const QUrl page(QStringLiteral("http://127.0.0.1:1/web/yhxy.html"));
        view.loadRequest(page);
        QVERIFY(!view.usesEngine());
        QCOMPARE(view.url(), page);
        QCOMPARE(WebView::placeholderRequests(), QList<QUrl> { page });
        // "start" comes within loadRequest, while "finish" waits for the event loop. Until then
        // isLoading() stays true.
        QCOMPARE(recorder.events, QStringList { "start" });
        QVERIFY(view.isLoading());
        ZVTest::advance(0.01);
        QCOMPARE(recorder.events, (QStringList { "start", "finish" }));
        QVERIFY(!view.isLoading());
        // The page fills the view, also after a resize.
        auto *label = view.findChild<QLabel *>();
        QVERIFY(label);
        view.show();
        view.resize(320, 400);
        QVERIFY(ZVTest::waitFor([&] { return label->geometry() == view.rect(); }));

        const QUrl second(QStringLiteral("http://127.0.0.1:1/Api/pay?uid=1"));
        view.loadRequest(second);
        QVERIFY(view.canGoBack());
        view.goBack();
        QCOMPARE(view.url(), page);
        QVERIFY(!view.canGoBack());
        // Going back is a load of its own, so the first page is listed twice.
        QCOMPARE(WebView::placeholderRequests(), (QList<QUrl> { page, second, page }));
        ZVTest::advance(0.01);
    }

    // A page whose renderer dies leaves the message in the view's area; the program goes on,
    // and the next load asks the engine again.
    void aDeadPageLeavesTheMessage()
    {
        WebView::setUsesPlaceholder(false);
        WebView::setEngineFactory(makeDyingEngine);
        enginesMade = 0;
        Recorder recorder;
        WebView view;
        view.resize(320, 504);
        view.setDelegate(&recorder);
        const QUrl page(QStringLiteral("http://127.0.0.1:1/web/yhxy.html"));
        // Has to be set before the load that logs the warning. It is an expectation too: the test
        // fails if the message does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^web page ended: render process ended"));
        view.loadRequest(page);
        // The engine has already reported its end by now, yet it is still in place, because the
        // view clears it away only after load() has returned.
        QVERIFY(view.usesEngine());
        QVERIFY(ZVTest::waitFor([&] { return recorder.events.size() == 2; }));
        QCOMPARE(recorder.events, (QStringList { "start", "fail" }));
        QVERIFY(!view.usesEngine());
        QVERIFY(!view.isLoading());
        QVERIFY(!view.findChild<QWidget *>(QStringLiteral("engine page")));
        auto *label = view.findChild<QLabel *>();
        QVERIFY(label);
        QCOMPARE(label->text(), WebView::unavailableText());
        // The address outlives the engine, which is what gives reload() something to load.
        QCOMPARE(view.url(), page);

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^web page ended"));
        view.reload();
        // Checked without waiting: reload() makes the second engine before it returns. That one
        // dies as well, which brings the events from 2 to 4.
        QCOMPARE(enginesMade, 2);
        QVERIFY(ZVTest::waitFor([&] { return recorder.events.size() == 4; }));
        QCOMPARE(view.findChild<QLabel *>()->text(), WebView::unavailableText());
        WebView::setEngineFactory(nullptr);
        WebView::setUsesPlaceholder(true);
    }

    void anEngineThatCannotStartShowsTheMessage()
    {
        WebView::setUsesPlaceholder(false);
        WebView::setEngineFactory(makeNoEngine);
        WebView view;
        view.loadRequest(QUrl(QStringLiteral("http://127.0.0.1:1/web/yhxy.html")));
        QVERIFY(!view.usesEngine());
        auto *label = view.findChild<QLabel *>();
        QVERIFY(label);
        QCOMPARE(label->text(), WebView::unavailableText());
        // Lets whatever the load put off run before the static settings change back.
        ZVTest::advance(0.01);
        WebView::setEngineFactory(nullptr);
        WebView::setUsesPlaceholder(true);
    }

    // A host that is a single number is read as an IPv4 address: 4008001234 = 238*2^24 + 229*2^16
    // + 62*2^8 + 210. A telephone number therefore has to stand in the path, directly after
    // "tel:".
    void openerLetsOnlyViewersAndDiallersThrough_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("telephone") << "tel:4008001234" << true;
        QTest::newRow("telephone, international") << "tel:+8613800000001" << true;
        // The digits went into the host and were read as the address 238.229.62.210.
        QTest::newRow("telephone as a host") << "tel://4008001234" << false;
        QTest::newRow("telephone, empty") << "tel://" << false;
        QTest::newRow("web page") << "https://itunes.apple.com/cn/app/id1" << true;
        QTest::newRow("plain http") << "http://127.0.0.1:8080/Api/pay" << true;
        // The third slash starts the path, so the host is empty and there is no site to open.
        QTest::newRow("web without host") << "http:///x" << false;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("unknown scheme") << "zelvoapp://x" << false;
        QTest::newRow("empty") << "" << false;
    }
    void openerLetsOnlyViewersAndDiallersThrough()
    {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        UrlOpener::clearOpenedUrls();
        // A refusal has to be logged as well as returned; the row fails if this message is
        // missing.
        if (!opens)
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression("^refusing to open"));
        QCOMPARE(UrlOpener::openURL(QUrl(url)), opens);
        QCOMPARE(UrlOpener::openedUrls().size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(UrlOpener::openedUrls().first(), QUrl(url));
    }
};

QTEST_MAIN(tst_WebView)
#include "tst_WebView.moc"

#include "TestEnvironment.h"
#include "UrlOpener.h"
#include "WebView.h"

#include <QLabel>
#include <QtTest>

using Platform::UrlOpener;
using Platform::WebView;

namespace {
struct Recorder : QObject, Platform::WebViewDelegate {
    QStringList events;
    void webViewDidStartLoad(WebView *) override { events << "start"; }
    void webViewDidFinishLoad(WebView *) override { events << "finish"; }
    void webViewDidFailLoadWithError(WebView *, const Platform::Error &) override { events << "fail"; }
};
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
        WebView view;
        view.resize(320, 504);
        QVERIFY(!WebView::isEngineLoaded());
        QVERIFY(view.findChildren<QWidget *>().isEmpty());
        QVERIFY(!view.url().isValid());
    }

    void placeholderRecordsAndReportsTheLoad()
    {
        WebView::clearPlaceholderRequests();
        Recorder recorder;
        WebView view;
        view.resize(320, 504);
        view.setDelegate(&recorder);
        const QUrl page(QStringLiteral("http://127.0.0.1:1/web/yhxy.html"));
        view.loadRequest(page);
        QVERIFY(!view.usesEngine());
        QCOMPARE(view.url(), page);
        QCOMPARE(WebView::placeholderRequests(), QList<QUrl> { page });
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
        QCOMPARE(WebView::placeholderRequests(), (QList<QUrl> { page, second, page }));
        ZVTest::advance(0.01);
    }

    void openerLetsOnlyViewersAndDiallersThrough_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("telephone") << "tel://4008001234" << true;
        QTest::newRow("telephone, no slashes") << "tel:4008001234" << true;
        QTest::newRow("telephone, empty") << "tel://" << false;
        QTest::newRow("web page") << "https://itunes.apple.com/cn/app/id1" << true;
        QTest::newRow("plain http") << "http://127.0.0.1:8080/Api/pay" << true;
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

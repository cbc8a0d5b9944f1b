// The web view with the real browser engine (the module the client loads on the first page):
// a page loads, also when the tests run as root, and a render process that dies leaves the
// message in the view's area while the program goes on.
#include "ScriptedPeer.h"
#include "TestEnvironment.h"
#include "WebView.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

using Platform::WebView;

namespace {
struct Recorder : Platform::WebViewDelegate {
    QStringList events;
    void webViewDidStartLoad(WebView *) override { events << "start"; }
    void webViewDidFinishLoad(WebView *) override { events << "finish"; }
    void webViewDidFailLoadWithError(WebView *, const Platform::Error &) override { events << "fail"; }
};
} // namespace

class tst_WebEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
#ifndef ZV_HAVE_WEBENGINE
        QSKIP("built without QtWebEngine");
#endif
        ZVTest::useFreshEnvironment();
        WebView::setUsesPlaceholder(false);
    }

    void aPostCarriesItsBodyAndNothingInTheAddress()
    {
        ZVTest::ScriptedPeer peer;
        QVERIFY(peer.isListening());
        peer.setDefaultReply(ZVTest::ScriptedReply::text("<p>ok</p>", "text/html; charset=utf-8", 200));
        Recorder recorder;
        WebView view;
        view.resize(320, 504);
        view.setDelegate(&recorder);
        view.show();
        view.loadRequest(QUrl(peer.url(QStringLiteral("page?m=zelvo"))), QByteArrayLiteral("uid=7&token=a%2Bb"));
        QVERIFY(view.usesEngine());
        QVERIFY(peer.waitForRequests(1, 60000));
        const ZVTest::RecordedRequest request = peer.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/page?m=zelvo"));
        QVERIFY(request.header("Content-Type").startsWith("application/x-www-form-urlencoded"));
        QCOMPARE(request.body, QByteArray("uid=7&token=a%2Bb"));
        QVERIFY(ZVTest::waitFor([&] { return recorder.events.contains("finish"); }, 60000));
    }

    void aPageLoadsAndADeadRendererLeavesTheMessage()
    {
        Recorder recorder;
        WebView view;
        view.resize(320, 504);
        view.setDelegate(&recorder);
        view.show();
        view.loadRequest(QUrl(QStringLiteral("data:text/html,<p>Zelvo</p>")));
        QVERIFY(view.usesEngine());
        QVERIFY(ZVTest::waitFor([&] { return recorder.events.contains("finish"); }, 60000));

        // The engine's own address that ends the page's render process.
        recorder.events.clear();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^web page ended: render process ended"));
        view.loadRequest(QUrl(QStringLiteral("chrome://kill")));
        QVERIFY(ZVTest::waitFor([&] { return !view.usesEngine(); }, 60000));
        auto *label = view.findChild<QLabel *>();
        QVERIFY(label);
        QVERIFY(ZVTest::waitFor([&] { return label->isVisible() && label->geometry() == view.rect(); }));
        QCOMPARE(label->text(), WebView::unavailableText());

        // The next page asks the engine again.
        recorder.events.clear();
        view.loadRequest(QUrl(QStringLiteral("data:text/html,<p>again</p>")));
        QVERIFY(view.usesEngine());
        QVERIFY(ZVTest::waitFor([&] { return recorder.events.contains("finish"); }, 60000));
    }
};

int main(int argc, char **argv)
{
    // As the client does before its application object exists.
    WebView::prepareApplication();
    QApplication app(argc, argv);
    tst_WebEngine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_WebEngine.moc"

/*
 * Runs HttpTransfer against a scripted local peer and checks which signals it reports, in what
 * order, and with what error. An Events object attached before start() logs the signals, and the
 * tests then spin the event loop until a transfer has ended or a given number of bytes has
 * arrived. Two kinds of time are at work: the network runs in real time, while time-outs run on
 * Platform::Clock and move only when a test advances it. Each test gets a fresh peer, but
 * HttpClient::shared() lives on between tests, so a changed setting must be put back.
 */
#include "Clock.h"
#include "HttpClient.h"
#include "HttpTransfer.h"
#include "ScriptedPeer.h"
#include "TestEnvironment.h"

#include <QTcpServer>
#include <QtTest>

#include <memory>

using Platform::HttpClient;
using Platform::HttpTransfer;
using ZVTest::ScriptedPeer;
using ZVTest::ScriptedReply;

namespace {

// Logs the signals of one transfer in the order they arrive. The connections hold a pointer to
// this object, so it must stay where it is for as long as the transfer can emit.
struct Events {
    QStringList log;
    explicit Events(HttpTransfer *t)
    {
        QObject::connect(t, &HttpTransfer::started, t, [this] { log << "started"; });
        QObject::connect(t, &HttpTransfer::headersReceived, t, [this] { log << "headers"; });
        QObject::connect(t, &HttpTransfer::finished, t, [this] { log << "finished"; });
        QObject::connect(t, &HttpTransfer::failed, t, [this] { log << "failed"; });
    }
    // An aborted transfer reports neither of these, so waiting on this after abort() would only
    // run into the wait's own limit.
    bool ended() const { return log.contains("finished") || log.contains("failed"); }
};

} // namespace

class tst_HttpTransfer : public QObject {
    Q_OBJECT
    std::unique_ptr<ScriptedPeer> peer;

private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }
    void init() { peer = std::make_unique<ScriptedPeer>(); }
    void cleanup()
    {
        peer.reset();
        // The size limit belongs to the shared client. It is restored here, not in the test that
        // lowers it, because cleanup also runs when a check fails and leaves that test early.
        HttpClient::shared().setMaxResponseBytes(HttpClient::kDefaultMaxResponseBytes);
    }

    void eventsComeInOrderWhateverTheStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("200") << 200;
        QTest::newRow("400") << 400;
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
    }
    // An error status is still a complete answer: 404 and 500 end in finished, and the caller has
    // to look at responseStatusCode(). failed is kept for transfers that got no usable answer.
    void eventsComeInOrderWhateverTheStatus()
    {
        QFETCH(int, status);
        peer->enqueue(ScriptedReply::text("<html>x</html>", "text/html", status).withHeader("X-Probe", "1"));
        std::unique_ptr<HttpTransfer> t(HttpClient::shared().transferWithURL(QUrl(peer->url("page"))));
        Events events(t.get());
        t->start();
        QVERIFY(events.log.isEmpty()); // reported from the event loop, never inside start()
        QVERIFY(ZVTest::waitFor([&] { return events.ended(); }));
        QCOMPARE(events.log, QStringList({ "started", "headers", "finished" }));
        QCOMPARE(t->responseStatusCode(), status);
        // The peer sends X-Probe and the lookup asks for x-probe: header names are matched without
        // regard to case.
        QCOMPARE(t->responseHeader("x-probe"), QByteArray("1"));
        QVERIFY(t->hasResponseHeader("Date"));
        QCOMPARE(t->responseData(), QByteArray("<html>x</html>"));
        QCOMPARE(t->state(), HttpTransfer::State::Finished);
    }

    // `started` must not wait for the answer: a screen shows its loading panel on it.
    void startedComesBeforeAnyAnswer()
    {
        peer->enqueue(ScriptedReply::hang());
        std::unique_ptr<HttpTransfer> t(HttpClient::shared().transferWithURL(QUrl(peer->url("slow"))));
        Events events(t.get());
        t->start();
        QVERIFY(events.log.isEmpty());
        QVERIFY(ZVTest::waitFor([&] { return !events.log.isEmpty(); }));
        QCOMPARE(events.log, QStringList({ "started" }));
        QVERIFY(t->isExecuting());

        // Nobody listening: started, then failed, in that order.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // The port must be read before close(), as a server that is not listening reports port 0.
        const QUrl refused(QStringLiteral("http://127.0.0.1:%1/x").arg(closed.serverPort()));
        closed.close();
        std::unique_ptr<HttpTransfer> r(HttpClient::shared().transferWithURL(refused));
        Events refusedEvents(r.get());
        r->start();
        QVERIFY(ZVTest::waitFor([&] { return refusedEvents.ended(); }));
        QCOMPARE(refusedEvents.log, QStringList({ "started", "failed" }));
    }

    void abortReportsNothing_data()
    {
        QTest::addColumn<bool>("afterHeaders");
        QTest::newRow("before anything") << false;
        QTest::newRow("after headers") << true;
    }
    // Aborting is the caller's own decision, so it raises neither finished nor failed; what was
    // reported before the abort stays in the log.
    void abortReportsNothing()
    {
        QFETCH(bool, afterHeaders);
        peer->enqueue(ScriptedReply::json(R"({"status":0})").withHeader("X", "y"));
        std::unique_ptr<HttpTransfer> t(HttpClient::shared().transferWithURL(QUrl(peer->url("x"))));
        Events events(t.get());
        // Connected after Events, and slots run in the order of connection, so "headers" is logged
        // before the abort takes place. This also covers calling abort() from within one of the
        // transfer's own signals.
        if (afterHeaders)
            connect(t.get(), &HttpTransfer::headersReceived, t.get(), [&] { t->abort(); });
        t->start();
        // No event loop has run since start(), so even started must not be reported any more.
        if (!afterHeaders)
            t->abort();
        if (afterHeaders)
            QVERIFY(peer->waitForRequests(1));
        ZVTest::waitFor([] { return false; }, 100); // room for anything still under way
        QCOMPARE(events.log, afterHeaders ? QStringList({ "started", "headers" }) : QStringList());
        QCOMPARE(t->state(), HttpTransfer::State::Aborted);
        // Its time-out is gone with it.
        Platform::Clock::instance().advance(30);
        QCOMPARE(events.log, afterHeaders ? QStringList({ "started", "headers" }) : QStringList());
    }

    // The reply invites caching with a max-age and an ETag, and the transfer allows it, yet both
    // rounds must reach the peer, the second without a conditional header.
    void nothingIsCached()
    {
        for (int i = 0; i < 2; ++i) {
            peer->enqueue(ScriptedReply::json(QByteArray::number(i))
                              .withHeader("Cache-Control", "public, max-age=3600")
                              .withHeader("ETag", "\"same\""));
            std::unique_ptr<HttpTransfer> t(HttpClient::shared().transferWithURL(QUrl(peer->url("img.jpg"))));
            t->setAllowCache(true);
            Events events(t.get());
            t->start();
            QVERIFY(ZVTest::waitFor([&] { return events.ended(); }));
            // The bodies are "0" and then "1", so a stored first answer would be caught here.
            QCOMPARE(t->responseData(), QByteArray::number(i));
        }
        QCOMPARE(peer->requestCount(), 2);
        QVERIFY(!peer->lastRequest().hasHeader("If-None-Match"));
    }

    void oversizedRepliesFail_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        // Two ways of running past the limit of 1000: one reply states its length up front, the
        // other has no length and ends when the connection closes, so its 5000 bytes can only be
        // counted as they arrive.
        QTest::newRow("declared length") << ScriptedReply::json(QByteArray(5000, 'x'));
        QTest::newRow("until close") << ScriptedReply::raw(
            "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + QByteArray(5000, 'x'));
    }
    void oversizedRepliesFail()
    {
        QFETCH(ScriptedReply, reply);
        HttpClient::shared().setMaxResponseBytes(1000);
        peer->enqueue(reply);
        std::unique_ptr<HttpTransfer> t(HttpClient::shared().transferWithURL(QUrl(peer->url("big"))));
        Events events(t.get());
        t->start();
        QVERIFY(ZVTest::waitFor([&] { return events.ended(); }));
        QCOMPARE(events.log.last(), QStringLiteral("failed"));
        QCOMPARE(t->error(), HttpTransfer::Error::TooLarge);
        // The part received before the limit was hit is not handed out.
        QVERIFY(t->responseData().isEmpty());
    }

    void refusedConnectionFails()
    {
        quint16 port = 0;
        {
            // The probe finds a free port and gives it up at the end of this block, so that
            // nothing listens there when the transfer connects.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        std::unique_ptr<HttpTransfer> t(
            HttpClient::shared().transferWithURL(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(port))));
        Events events(t.get());
        t->start();
        QVERIFY(ZVTest::waitFor([&] { return events.ended(); }));
        QCOMPARE(events.log, QStringList({ "started", "failed" }));
        QCOMPARE(t->error(), HttpTransfer::Error::Network);
    }

    void timeOutCountsFromTheLastActivity()
    {
        // Headers arrive, then the body stalls: the clock runs from the headers on.
        peer->enqueue(ScriptedReply::raw("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n12345", true));
        std::unique_ptr<HttpTransfer> t(HttpClient::shared().transferWithURL(QUrl(peer->url("slow"))));
        t->setTimeOutSeconds(10);
        Events events(t.get());
        auto &clock = Platform::Clock::instance();
        t->start();
        // These 6 s pass before the headers arrive. With the 9.9 s below, 15.9 s have gone by
        // since start(), well over the 10 allowed, yet the transfer must still be alive because
        // the count began again with the 5 bytes.
        clock.advance(6);
        QVERIFY(ZVTest::waitFor([&] { return t->bytesReceived() == 5; }, 3000));
        clock.advance(9.9);
        QCoreApplication::processEvents();
        QVERIFY(!events.ended());
        // Completes exactly 10 s of silence. The log is read right away, without a wait, so the
        // failure has to be reported from within advance().
        clock.advance(0.1);
        QCOMPARE(events.log.last(), QStringLiteral("failed"));
        QCOMPARE(t->error(), HttpTransfer::Error::TimedOut);
    }

    void totalLimitEndsATricklingPeer_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<double>("limit");
        // Transfers with and without a file have separate total limits, so each row carries the
        // constant that applies to it.
        QTest::newRow("form") << false << HttpClient::kTotalLimitSeconds;
        QTest::newRow("file") << true << HttpClient::kUploadTotalLimitSeconds;
    }
    void totalLimitEndsATricklingPeer()
    {
        // A byte every 8 s never lets the inactivity time-out fire.
        QFETCH(bool, withFile);
        QFETCH(double, limit);
        // At one byte per 8 s, 400 bytes last about 3200 s on the test clock, so the body is still
        // incomplete when a shorter total limit strikes.
        peer->enqueue(
            ScriptedReply::trickle("HTTP/1.1 200 OK\r\nContent-Length: 400\r\n\r\n", QByteArray(400, 'x'), 8));
        std::unique_ptr<HttpTransfer> t(HttpClient::shared().transferWithURL(QUrl(peer->url("drip"))));
        t->addPostValue(QStringLiteral("a"), QStringLiteral("1"));
        // Attaching a file is what moves the transfer from the form limit to the upload limit.
        if (withFile)
            t->addData("jpeg", QStringLiteral("a.jpg"), QStringLiteral("image/jpeg"), QStringLiteral("photo"));
        t->setTimeOutSeconds(10);
        Events events(t.get());
        auto &clock = Platform::Clock::instance();
        t->start();
        QVERIFY(ZVTest::waitFor([&] { return t->bytesReceived() == 1; }, 5000));
        double elapsed = 0;
        // Stops before the step that would reach the limit. With a limit of 60, for example, it
        // runs to 56 and leaves 4 s for the last step.
        while (elapsed + 8 < limit) {
            const qint64 before = t->bytesReceived();
            clock.advance(8);
            elapsed += 8;
            // Each byte reaches the client before the clock moves on.
            QVERIFY(ZVTest::waitFor([&] { return t->bytesReceived() > before; }, 3000));
            QVERIFY2(!events.ended(), qPrintable(QString::number(elapsed)));
        }
        // At most 8 s remain, less than the 10 s of silence allowed, so the time-out seen here can
        // only come from the total limit.
        clock.advance(limit - elapsed);
        QCOMPARE(events.log.last(), QStringLiteral("failed"));
        QCOMPARE(t->error(), HttpTransfer::Error::TimedOut);
    }

    void redirectsStayWithinTheOrigin()
    {
        // Another port is another origin: the password must not follow the 307 there.
        ScriptedPeer elsewhere;
        // A 307 asks the client to repeat the request with the same method and body, so following
        // it would send the password along.
        peer->enqueue(
            ScriptedReply::text("", "text/plain", 307).withHeader("Location", elsewhere.url("take").toUtf8()));
        std::unique_ptr<HttpTransfer> t(HttpClient::shared().transferWithURL(QUrl(peer->url("Api/user_login"))));
        t->addPostValue(QStringLiteral("password"), QStringLiteral("secret"));
        Events events(t.get());
        t->start();
        QVERIFY(ZVTest::waitFor([&] { return events.ended(); }));
        // The redirect itself is not reported as headers; the transfer goes straight from started
        // to failed.
        QCOMPARE(events.log, QStringList({ "started", "failed" }));
        // Leaves real time for a stray request to reach the other peer; a count taken at once
        // could be 0 just because it was too early.
        QTest::qWait(50);
        QCOMPARE(elsewhere.requestCount(), 0);

        // Within the origin the redirect is followed, body and all.
        peer->clear();
        // The peer was cleared, so its request list starts again: the login request is entry 0 and
        // gets this redirect, and the follow-up is entry 1 and gets the JSON reply.
        peer->enqueue(ScriptedReply::text("", "text/plain", 307).withHeader("Location", peer->url("moved").toUtf8()));
        peer->enqueue(ScriptedReply::json(R"({"status":0})"));
        std::unique_ptr<HttpTransfer> same(HttpClient::shared().transferWithURL(QUrl(peer->url("Api/user_login"))));
        same->addPostValue(QStringLiteral("password"), QStringLiteral("secret"));
        Events sameEvents(same.get());
        same->start();
        QVERIFY(ZVTest::waitFor([&] { return sameEvents.ended(); }));
        QCOMPARE(sameEvents.log.last(), QStringLiteral("finished"));
        QCOMPARE(same->responseStatusCode(), 200);
        QCOMPARE(peer->requests().size(), 2);
        QCOMPARE(peer->requests().at(1).path, QByteArray("/moved"));
        // The form must arrive unchanged at the new path; a redirect turned into a plain GET would
        // have an empty body.
        QCOMPARE(peer->requests().at(1).body, QByteArray("password=secret"));
    }
};

QTEST_MAIN(tst_HttpTransfer)
#include "tst_HttpTransfer.moc"

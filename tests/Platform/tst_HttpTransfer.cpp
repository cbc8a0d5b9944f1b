/*
 * Drives HttpTransfer through the shared HttpClient against peers on loopback and checks which
 * signals it sends, in which order, and how it ends. Events logs the signals of one transfer;
 * ScriptedPeer gives prepared replies, while FloodingPeer writes a very long one from its own
 * thread. Time-outs follow Platform::Clock, which the tests move by hand, so they wait for the
 * bytes they count on before moving it further. The response cap is a setting of the shared
 * client, which cleanup() puts back after each test.
 */
#include "Clock.h"
#include "HttpClient.h"
#include "HttpTransfer.h"
#include "ScriptedPeer.h"
#include "TestEnvironment.h"

#include <QTcpServer>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

using Platform::HttpClient;
using Platform::HttpTransfer;
using ZVTest::ScriptedPeer;
using ZVTest::ScriptedReply;

namespace {

// Records the signals of one transfer in the order they arrive. The lambdas hold this, so the
// object must stay where it is for as long as the transfer can still signal; with the transfer as
// context, the connections end when it is destroyed.
struct Events {
    QStringList log;
    explicit Events(HttpTransfer *t)
    {
        QObject::connect(t, &HttpTransfer::started, t, [this] { log << "started"; });
        QObject::connect(t, &HttpTransfer::headersReceived, t, [this] { log << "headers"; });
        QObject::connect(t, &HttpTransfer::finished, t, [this] { log << "finished"; });
        QObject::connect(t, &HttpTransfer::failed, t, [this] { log << "failed"; });
    }
    bool ended() const { return log.contains("finished") || log.contains("failed"); }
};

// A peer as fast as loopback allows, on a thread of its own: it answers the first request with a
// chunked reply of `limit` bytes, written as fast as the client takes them, and counts what the
// client accepted before it hung up.
class FloodingPeer {
public:
    // Port 0 lets the system choose a free port, which getsockname() then reads back. The socket
    // listens before the thread starts, so url() can be used at once. If a step fails, no thread
    // runs, the port stays 0 and done() stays false.
    explicit FloodingPeer(qint64 limit)
        : m_limit(limit)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listener, 1) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // On Linux, shutting down the listener wakes a thread still blocked in accept(), which join()
    // would otherwise wait on for ever. The descriptor is closed only after the join, so accept()
    // can't meet a closed or reused number.
    ~FloodingPeer()
    {
        if (m_listener >= 0)
            ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/flood").arg(m_port); }
    qint64 written() const { return m_written; }
    bool done() const { return m_done; }

private:
    void serve()
    {
        const int fd = ::accept(m_listener, nullptr, nullptr);
        if (fd >= 0) {
            // Never wait for ever on a client that stopped reading.
            timeval wait { 10, 0 };
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            QByteArray head;
            char buffer[4096];
            while (!head.contains("\r\n\r\n")) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                head.append(buffer, n);
            }
            const QByteArray start = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                     "Transfer-Encoding: chunked\r\n\r\n";
            // The chunk size is written in hex: 10000 is 65536, the same as 0x10000. With the size
            // line and the closing line break one chunk is 7 + 65536 + 2 = 65545 bytes, and those
            // framing bytes count in m_written too.
            const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, 'x') + "\r\n";
            bool open = ::send(fd, start.constData(), start.size(), MSG_NOSIGNAL) == start.size();
            // The limit is looked at between chunks only, so a chunk is not cut short by it and
            // m_written may pass m_limit by less than one chunk.
            while (open && m_written < m_limit) {
                qsizetype sent = 0;
                while (open && sent < chunk.size()) {
                    // MSG_NOSIGNAL makes a write to a client that hung up return an error; without
                    // it SIGPIPE could end the test process. A call may take only part of the
                    // data, so sent marks where the next one goes on.
                    const ssize_t n = ::send(fd, chunk.constData() + sent, chunk.size() - sent, MSG_NOSIGNAL);
                    open = n > 0;
                    // A failed send returns -1, which must not be subtracted from either count.
                    sent += std::max<ssize_t>(n, 0);
                    m_written += std::max<ssize_t>(n, 0);
                }
            }
            if (open)
                ::send(fd, "0\r\n\r\n", 5, MSG_NOSIGNAL);
            ::close(fd);
        }
        // Set also when accept() failed, and after the last change of m_written, so once done() is
        // true written() is final.
        m_done = true;
    }

    qint64 m_limit;
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<qint64> m_written { 0 };
    std::atomic<bool> m_done { false };
};

} // namespace

class tst_HttpTransfer : public QObject {
    Q_OBJECT
    std::unique_ptr<ScriptedPeer> peer;

private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }
    void init() { peer = std::make_unique<ScriptedPeer>(); }
    // The cap would outlast the test that lowered it, and later replies of ordinary size could
    // then fail.
    void cleanup()
    {
        peer.reset();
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
    void eventsComeInOrderWhateverTheStatus()
    {
        QFETCH(int, status);
        // An HTTP error status is no failure for the transfer: 404 and 500 end in "finished" too,
        // with their body and headers readable.
        peer->enqueue(ScriptedReply::text("<html>x</html>", "text/html", status).withHeader("X-Probe", "1"));
        std::unique_ptr<HttpTransfer> t(HttpClient::shared().transferWithURL(QUrl(peer->url("page"))));
        Events events(t.get());
        t->start();
        QVERIFY(events.log.isEmpty()); // reported from the event loop, never inside start()
        QVERIFY(ZVTest::waitFor([&] { return events.ended(); }));
        QCOMPARE(events.log, QStringList({ "started", "headers", "finished" }));
        QCOMPARE(t->responseStatusCode(), status);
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
        // Listening for a moment gets a free port, and closing it leaves an address that refuses
        // connections.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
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
    void abortReportsNothing()
    {
        QFETCH(bool, afterHeaders);
        peer->enqueue(ScriptedReply::json(R"({"status":0})").withHeader("X", "y"));
        std::unique_ptr<HttpTransfer> t(HttpClient::shared().transferWithURL(QUrl(peer->url("x"))));
        Events events(t.get());
        // Events connected first and so logs "headers" before this handler aborts from inside the
        // same signal.
        if (afterHeaders)
            connect(t.get(), &HttpTransfer::headersReceived, t.get(), [&] { t->abort(); });
        t->start();
        // Called before the event loop has run, so even "started" goes unreported and the log
        // stays empty.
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

    // Both replies claim an hour of freshness and the same ETag but differ in body, "0" and "1". A
    // cached answer would show as a second "0", and a revalidation as an If-None-Match header.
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
            QCOMPARE(t->responseData(), QByteArray::number(i));
        }
        QCOMPARE(peer->requestCount(), 2);
        QVERIFY(!peer->lastRequest().hasHeader("If-None-Match"));
    }

    void oversizedRepliesFail_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::newRow("declared length") << ScriptedReply::json(QByteArray(5000, 'x'));
        QTest::newRow("until close") << ScriptedReply::raw(
            "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + QByteArray(5000, 'x'));
    }
    void oversizedRepliesFail()
    {
        QFETCH(ScriptedReply, reply);
        // The replies carry 5000 bytes against a cap of 1000. One row announces its length, the
        // other ends only with the connection, so the cap must hold without a Content-Length too.
        HttpClient::shared().setMaxResponseBytes(1000);
        peer->enqueue(reply);
        std::unique_ptr<HttpTransfer> t(HttpClient::shared().transferWithURL(QUrl(peer->url("big"))));
        Events events(t.get());
        t->start();
        QVERIFY(ZVTest::waitFor([&] { return events.ended(); }));
        QCOMPARE(events.log.last(), QStringLiteral("failed"));
        QCOMPARE(t->error(), HttpTransfer::Error::TooLarge);
        // Bytes received before the failure are dropped, so a caller can't take a cut reply for a
        // whole one.
        QVERIFY(t->responseData().isEmpty());
    }

    void aChunkedFloodEndsAtTheCap()
    {
        // The reply never says how long it is; the client counts the bytes as they come and
        // hangs up at the cap, even while its own thread is busy and the peer keeps writing.
        constexpr qint64 cap = 8ll * 1024 * 1024;
        // The peer offers 512 MiB against a cap of 8 MiB, so a client that read to the end would
        // be far over the 32 MiB bound checked last.
        HttpClient::shared().setMaxResponseBytes(cap);
        FloodingPeer flood(512ll * 1024 * 1024);
        std::unique_ptr<HttpTransfer> t(HttpClient::shared().transferWithURL(QUrl(flood.url())));
        Events events(t.get());
        // A busy moment of the UI thread as the reply begins (a screen laying out).
        QObject::connect(t.get(), &HttpTransfer::headersReceived, t.get(), [] { QThread::msleep(400); });
        t->start();
        QVERIFY(ZVTest::waitFor([&] { return events.ended(); }, 30000));
        QCOMPARE(events.log.last(), QStringLiteral("failed"));
        QCOMPARE(t->error(), HttpTransfer::Error::TooLarge);
        QVERIFY(t->responseData().isEmpty());
        // The peer's count is read only after its thread is through, as it may still be writing
        // when the client reports the failure.
        QVERIFY(ZVTest::waitFor([&] { return flood.done(); }, 30000));
        // Beyond the cap only what the sockets and the read buffer hold on the way.
        QVERIFY2(flood.written() < cap + 24ll * 1024 * 1024, qPrintable(QString::number(flood.written())));
    }

    void refusedConnectionFails()
    {
        quint16 port = 0;
        {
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
        // These 6 s pass before the first bytes are seen. Counted from start(), the 10 s would run
        // out 4 s into the next step; counted from the last bytes, they run out at 6 + 10 = 16 s.
        clock.advance(6);
        QVERIFY(ZVTest::waitFor([&] { return t->bytesReceived() == 5; }, 3000));
        clock.advance(9.9);
        // The clock stands at 15.9 s; anything queued gets its chance to come through before the
        // check that nothing ended.
        QCoreApplication::processEvents();
        QVERIFY(!events.ended());
        clock.advance(0.1);
        // No wait stands between the advance and this check, so the time-out has to be reported
        // inside advance() itself.
        QCOMPARE(events.log.last(), QStringLiteral("failed"));
        QCOMPARE(t->error(), HttpTransfer::Error::TimedOut);
    }

    void totalLimitEndsATricklingPeer_data()
    {
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<double>("limit");
        QTest::newRow("form") << false << HttpClient::kTotalLimitSeconds;
        QTest::newRow("file") << true << HttpClient::kUploadTotalLimitSeconds;
    }
    void totalLimitEndsATricklingPeer()
    {
        // A byte every 8 s never lets the inactivity time-out fire.
        QFETCH(bool, withFile);
        QFETCH(double, limit);
        // At one byte per 8 s, 400 bytes take about 3200 s, so both limits have to lie below that
        // for the reply to be still running when they strike.
        peer->enqueue(
            ScriptedReply::trickle("HTTP/1.1 200 OK\r\nContent-Length: 400\r\n\r\n", QByteArray(400, 'x'), 8));
        std::unique_ptr<HttpTransfer> t(HttpClient::shared().transferWithURL(QUrl(peer->url("drip"))));
        t->addPostValue(QStringLiteral("a"), QStringLiteral("1"));
        if (withFile)
            t->addData("jpeg", QStringLiteral("a.jpg"), QStringLiteral("image/jpeg"), QStringLiteral("photo"));
        t->setTimeOutSeconds(10);
        Events events(t.get());
        auto &clock = Platform::Clock::instance();
        t->start();
        QVERIFY(ZVTest::waitFor([&] { return t->bytesReceived() == 1; }, 5000));
        double elapsed = 0;
        // Stops short of the limit and leaves the rest to the advance after the loop. With a limit
        // of 60, for example, it steps to 56 and 4 s remain. That rest is at most 8 s, below the
        // 10 s inactivity time-out, so only the total limit can explain the failure.
        while (elapsed + 8 < limit) {
            const qint64 before = t->bytesReceived();
            clock.advance(8);
            elapsed += 8;
            // Each byte reaches the client before the clock moves on.
            QVERIFY(ZVTest::waitFor([&] { return t->bytesReceived() > before; }, 3000));
            QVERIFY2(!events.ended(), qPrintable(QString::number(elapsed)));
        }
        clock.advance(limit - elapsed);
        QCOMPARE(events.log.last(), QStringLiteral("failed"));
        QCOMPARE(t->error(), HttpTransfer::Error::TimedOut);
    }

    void redirectsStayWithinTheOrigin()
    {
        // Another port is another origin: the password must not follow the 307 there.
        ScriptedPeer elsewhere;
        peer->enqueue(
            ScriptedReply::text("", "text/plain", 307).withHeader("Location", elsewhere.url("take").toUtf8()));
        std::unique_ptr<HttpTransfer> t(HttpClient::shared().transferWithURL(QUrl(peer->url("Api/user_login"))));
        t->addPostValue(QStringLiteral("password"), QStringLiteral("secret"));
        Events events(t.get());
        t->start();
        QVERIFY(ZVTest::waitFor([&] { return events.ended(); }));
        // No "headers" in the log: a refused redirect fails without its 307 being announced as a
        // reply.
        QCOMPARE(events.log, QStringList({ "started", "failed" }));
        // Gives a stray request time to arrive before the count is taken.
        QTest::qWait(50);
        QCOMPARE(elsewhere.requestCount(), 0);

        // Within the origin the redirect is followed, body and all.
        peer->clear();
        peer->enqueue(
            ScriptedReply::text("moved", "text/plain", 307).withHeader("Location", peer->url("moved").toUtf8()));
        peer->enqueue(ScriptedReply::json(R"({"status":0})"));
        std::unique_ptr<HttpTransfer> same(HttpClient::shared().transferWithURL(QUrl(peer->url("Api/user_login"))));
        same->addPostValue(QStringLiteral("password"), QStringLiteral("secret"));
        Events sameEvents(same.get());
        same->start();
        QVERIFY(ZVTest::waitFor([&] { return sameEvents.ended(); }));
        QCOMPARE(sameEvents.log.last(), QStringLiteral("finished"));
        QCOMPARE(same->responseStatusCode(), 200);
        // Only the final reply's body: the redirect's own is no part of it.
        QCOMPARE(same->responseData(), QByteArray(R"({"status":0})"));
        QCOMPARE(peer->requests().size(), 2);
        QCOMPARE(peer->requests().at(1).path, QByteArray("/moved"));
        // Status 307 asks for the same method and body again, so the form has to arrive unchanged
        // at the new path.
        QCOMPARE(peer->requests().at(1).body, QByteArray("password=secret"));
    }
};

QTEST_MAIN(tst_HttpTransfer)
#include "tst_HttpTransfer.moc"

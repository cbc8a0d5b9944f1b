/*
 * Writes hand-made request bytes to plain sockets, because an HTTP client library would not send
 * such malformed or unfinished messages. exchange returns what came back and whether the service
 * closed the connection, and the tests judge the status line, the number of answers and the time
 * taken. Most tests share one service with a short idle time-out; those that need other limits
 * start their own.
 */
#include "ServiceFixture.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QtTest>

// The HTTP front over raw TCP: framing the service must refuse, the limits it keeps and the
// connections it lets go.
class tst_ServiceFront : public QObject {
    Q_OBJECT
private:
    ZVServiceFixture *service = nullptr;

    // closed is true only if the connection ended while exchange was reading. It stays false on a
    // time-out and when connecting failed.
    struct Exchange {
        QByteArray received;
        bool closed = false;
        QByteArray statusLine() const { return received.left(received.indexOf("\r\n")); }
    };

    // Connects, sends `bytes` and reads until the service closes or `waitMs` passes.
    static Exchange exchange(quint16 port, const QByteArray &bytes, int waitMs = 5000)
    {
        Exchange out;
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        // The empty result has no status line and is not closed, so a service that cannot be
        // reached fails the checks for an answer.
        if (!socket.waitForConnected(5000))
            return out;
        socket.write(bytes);
        socket.waitForBytesWritten(5000);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < waitMs) {
            // Waits just for what is left of the time: 10 ms when 7990 of 8000 have passed. The
            // minimum of 1 keeps the value positive if the time runs out between the two readings
            // of the clock.
            if (socket.waitForReadyRead(int(qMax<qint64>(1, waitMs - timer.elapsed()))))
                out.received += socket.readAll();
            if (socket.state() != QAbstractSocket::ConnectedState) {
                // Picks up bytes that arrived together with the close, which would otherwise be
                // lost.
                out.received += socket.readAll();
                out.closed = true;
                break;
            }
        }
        return out;
    }

    // Each line in `headers` must bring its own CRLF; the one added here ends the head. No length
    // is worked out, so a test can state a wrong or contradictory one.
    static QByteArray post(const QByteArray &headers, const QByteArray &body = {})
    {
        return "POST /Api/user_check HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n" + body;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The short idle time-out lets the tests see connections being closed without long waits.
        service = new ZVServiceFixture(true, { QStringLiteral("--idle-timeout"), QStringLiteral("1") });
        QVERIFY(service->isRunning());
    }
    void cleanupTestCase() { delete service; }

    void framingConflictsAreRefusedAndClosed_data()
    {
        QTest::addColumn<QByteArray>("request");
        // The body has 20 bytes, so the second length fits it and the first would cut it off after
        // "usern".
        QTest::newRow("two different lengths")
            << post("Content-Length: 5\r\nContent-Length: 20\r\n", "username=13800000001");
        // Read as chunked, the body ends after 5 bytes and the GET is a request of its own; read
        // by length, 20 bytes swallow most of that GET. Two readers could thus disagree on where
        // the next request starts.
        QTest::newRow("length and chunked")
            << post("Content-Length: 20\r\nTransfer-Encoding: chunked\r\n", "0\r\n\r\nGET / HTTP/1.1\r\n\r\n");
        QTest::newRow("space before the colon") << post("Content-Length : 5\r\n", "abcde");
        // A lenient number parser would stop at the x and accept 5.
        QTest::newRow("a length that is no number") << post("Content-Length: 5x\r\n", "abcde");
        // Without chunked as the last coding, nothing tells where the body of a request ends.
        QTest::newRow("coding not ending in chunked") << post("Transfer-Encoding: gzip\r\n", "abcde");
        QTest::newRow("bad chunk size") << post("Transfer-Encoding: chunked\r\n", "zz\r\nabc\r\n0\r\n\r\n");
        // A complete second request follows the oversized head, so a service that carried on
        // reading after its refusal would send a second answer.
        QTest::newRow("a 100 KB header") << ("GET /Api/user_check HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Fill: "
            + QByteArray(100 * 1024, 'a') + "\r\n\r\nGET /Api/user_check HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }
    void framingConflictsAreRefusedAndClosed()
    {
        QFETCH(QByteArray, request);
        const Exchange reply = exchange(service->port(), request);
        QVERIFY2(reply.statusLine().startsWith("HTTP/1.1 4"), reply.statusLine().constData());
        QVERIFY(reply.closed);
        // One answer only: nothing after the refusal was taken for a request of its own.
        QCOMPARE(reply.received.count("HTTP/1.1 "), 1);
        QVERIFY(reply.received.contains("\r\nDate: "));
        QVERIFY(reply.received.contains("\"status\":2"));
    }

    void chunkedAndKeptAliveRequestsAreServed()
    {
        // Chunk sizes are hexadecimal: 9 bytes for "username=" and b, which is 11, for the number.
        // Together they make the same 20 bytes that the plain request sends.
        const QByteArray chunked
            = post("Transfer-Encoding: chunked\r\n", "9\r\nusername=\r\nb\r\n13800000001\r\n0\r\n\r\n");
        const QByteArray plain = post("Content-Length: 20\r\nConnection: close\r\n", "username=13800000001");
        // Both requests go out in one write, before the first is answered. The connection must
        // survive the first and end after the second, which asks for it to be closed.
        const Exchange reply = exchange(service->port(), chunked + plain);
        QCOMPARE(reply.received.count("HTTP/1.1 200 OK"), 2);
        QCOMPARE(reply.received.count("\"status\":0"), 2);
        QVERIFY(reply.closed);
    }

    void bodiesOverTheLimitAreRefusedBeforeTheyAreRead_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QString>("caller"); // "", "unknown" (a token of no session) or "live"
        QTest::addColumn<QByteArray>("refusal"); // the status line, empty: the body is awaited
        const QByteArray form("application/x-www-form-urlencoded");
        const QByteArray multipart("multipart/form-data; boundary=x");
        const qint64 mb = 1024 * 1024;
        // The length is merely announced; the test sends no body, so even 400 MB cost nothing.
        QTest::newRow("400 MB form") << form << 400 * mb << QStringLiteral("live")
                                     << QByteArray("HTTP/1.1 413 Payload Too Large");
        QTest::newRow("2 MB form") << form << 2 * mb << QStringLiteral("live")
                                   << QByteArray("HTTP/1.1 413 Payload Too Large");
        QTest::newRow("11 MB upload") << multipart << 11 * mb << QStringLiteral("live")
                                      << QByteArray("HTTP/1.1 413 Payload Too Large");
        // An upload is read only for a caller the request line shows to be logged in.
        QTest::newRow("2 MB upload, no session") << multipart << 2 * mb << QString() << QByteArray("HTTP/1.1 200 OK");
        QTest::newRow("2 MB upload, unknown session")
            << multipart << 2 * mb << QStringLiteral("unknown") << QByteArray("HTTP/1.1 200 OK");
        QTest::newRow("2 MB upload, live session") << multipart << 2 * mb << QStringLiteral("live") << QByteArray();
        // A small body is awaited whoever the caller is. The rows show the session being checked
        // beforehand at 2 MB but not at 100 KB.
        QTest::newRow("small upload, no session") << multipart << qint64(100 * 1024) << QString() << QByteArray();
    }
    void bodiesOverTheLimitAreRefusedBeforeTheyAreRead()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(qint64, length);
        QFETCH(QString, caller);
        QFETCH(QByteArray, refusal);
        // Static because the function runs once per row, while the user needs to be registered a
        // single time.
        static const ZVServiceFixture::Account user = service->registerUser(QStringLiteral("13800000099"));
        QVERIFY(user.isValid());
        const QString token = caller == QLatin1String("live") ? user.token
            : caller == QLatin1String("unknown")              ? QString(64, QLatin1Char('a'))
                                                              : QString();
        // Only the head is sent: a refusal must come without the body.
        const QByteArray head = "POST /Api/upload_image?" + ZVServiceFixture::commonQuery(token).toUtf8()
            + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + contentType
            + "\r\nContent-Length: " + QByteArray::number(length) + "\r\n\r\n";
        // When silence is expected the whole time is spent waiting, so half a second has to do; a
        // refusal gets up to 5 s.
        const Exchange reply = exchange(service->port(), head, refusal.isEmpty() ? 500 : 5000);
        if (!refusal.isEmpty()) {
            QCOMPARE(reply.statusLine(), refusal);
            // A missing session is reported inside a normal 200 reply, so the status in the JSON
            // is what shows the refusal.
            if (refusal.startsWith("HTTP/1.1 200"))
                QVERIFY(reply.received.contains("\"status\":10"));
            QVERIFY(reply.closed);
        } else {
            QVERIFY(reply.received.isEmpty()); // still waiting for the body
        }
    }

    void idleConnectionsAreClosed_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("nothing sent") << QByteArray();
        QTest::newRow("half a head") << QByteArray("GET /Api/user_check HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        // HTTP/1.1 keeps the connection open after the answer, so it is the service that has to
        // end it.
        QTest::newRow("after a request") << QByteArray("GET /Api/user_check HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }
    void idleConnectionsAreClosed()
    {
        QFETCH(QByteArray, sent);
        QElapsedTimer timer;
        timer.start();
        // The wait is longer than the 6 s allowed below, so a late close is still seen and fails
        // on its time.
        const Exchange reply = exchange(service->port(), sent, 8000);
        QVERIFY(reply.closed);
        QVERIFY(timer.elapsed() < 6000);
    }

    // A handler waiting for the store's write lock holds only its own thread: a request behind
    // it is answered meanwhile, and the waiting write goes through once the lock is free.
    void aRequestIsAnsweredWhileAnotherHandlerWaits()
    {
        // Two threads are the least that can show this: one is held by the waiting write, the
        // other serves the read.
        ZVServiceFixture pool(true, { QStringLiteral("--handler-threads"), QStringLiteral("2") });
        QVERIFY(pool.isRunning());
        const ZVServiceFixture::Account user = pool.registerUser(QStringLiteral("13800000097"));
        QVERIFY(user.isValid());
        // Declared outside the block because its answer is read after the lock and its connection
        // are gone.
        QTcpSocket writer;
        {
            QSqlDatabase db = pool.openDatabase(QStringLiteral("writer-lock"));
            QVERIFY(db.isOpen());
            QSqlQuery lock(db);
            // Writers wait for it (SQLite's busy time-out, PostgreSQL's lock); readers do not.
            if (ZVServiceFixture::onPostgres())
                QVERIFY(lock.exec(QStringLiteral("BEGIN"))
                    && lock.exec(QStringLiteral("LOCK TABLE users IN EXCLUSIVE MODE")));
            else
                QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));

            // user_near stores the asker's position first: a write.
            const QByteArray body = "uid=" + user.uid.toUtf8() + "&page=1&lat=39.9&lng=116.4";
            writer.connectToHost(QStringLiteral("127.0.0.1"), pool.port());
            QVERIFY(writer.waitForConnected(5000));
            writer.write("POST /Api/user_near?" + ZVServiceFixture::commonQuery(user.token).toUtf8()
                + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                  "Content-Length: "
                + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            QVERIFY(writer.waitForBytesWritten(5000));
            // PostgreSQL lists lock requests not yet granted, so the test can poll until the write
            // is really waiting. For SQLite it just allows some time.
            if (ZVServiceFixture::onPostgres()) {
                QSqlDatabase watch = pool.openDatabase(QStringLiteral("writer-watch"));
                QVERIFY(QTest::qWaitFor(
                    [&] {
                        QSqlQuery waiting(watch);
                        return waiting.exec(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE NOT granted"))
                            && waiting.next() && waiting.value(0).toInt() > 0;
                    },
                    5000));
            } else {
                QTest::qWait(300); // the writer reaches its handler and waits on the file
            }

            QElapsedTimer timer;
            timer.start();
            const Exchange other = exchange(pool.port(),
                "GET /Api/user_check?username=13800000097 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
            QVERIFY2(other.statusLine().startsWith("HTTP/1.1 200"), other.statusLine().constData());
            // The write stays blocked until the rollback below, so a request queued behind it
            // could not be answered in this time.
            QVERIFY(timer.elapsed() < 3000);
            // Shows that the lock was still holding the write back while the other request was
            // served; otherwise the test would prove nothing.
            QVERIFY(!writer.waitForReadyRead(50)); // still waiting for the lock
            // Frees the lock without having changed any data, after which the waiting write can
            // proceed.
            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer-lock"));
        // On SQLite this connection was not opened, and removing an unknown name does nothing.
        QSqlDatabase::removeDatabase(QStringLiteral("writer-watch"));
        QByteArray answer;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // The answer may come in pieces, so it is collected until the status appears in
                // the body.
                answer += writer.readAll();
                return answer.contains("\"status\":");
            },
            10000));
        QVERIFY2(answer.startsWith("HTTP/1.1 200") && answer.contains("\"status\":0"), answer.constData());
    }

    void connectionsAreBounded()
    {
        ZVServiceFixture small(true, { QStringLiteral("--max-connections"), QStringLiteral("4") });
        QVERIFY(small.isRunning());
        QList<QTcpSocket *> held;
        for (int i = 0; i < 4; ++i) {
            auto *socket = new QTcpSocket(this);
            socket->connectToHost(QStringLiteral("127.0.0.1"), small.port());
            QVERIFY(socket->waitForConnected(5000));
            held << socket;
        }
        // Connecting succeeds as soon as the system accepts it, so the service gets a moment to
        // count all four.
        QTest::qWait(200);
        const Exchange refused = exchange(small.port(), "GET /Api/user_check HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QCOMPARE(refused.statusLine(), QByteArray("HTTP/1.1 503 Service Unavailable"));
        QVERIFY(refused.closed);
        // Deleting the sockets closes them and gives their places back.
        qDeleteAll(held);
        QVERIFY(QTest::qWaitFor(
            [&] {
                // The service may notice the closed sockets with some delay, hence the repeated
                // attempts. Each asks for its connection to be closed, so that it does not take up
                // a place itself.
                return exchange(
                    small.port(), "GET /Api/user_check HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n")
                    .statusLine()
                    .startsWith("HTTP/1.1 200");
            },
            10000));
    }
};

QTEST_MAIN(tst_ServiceFront)
#include "tst_ServiceFront.moc"

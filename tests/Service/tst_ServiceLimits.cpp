#include "ProcessMemory.h"
#include "ServiceFixture.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>
#include <vector>

// What one peer can take from the service: a flooding push socket, many connections from one
// address, large bodies from strangers, and a process out of file descriptors. Each case
// watches the service's memory and how soon an ordinary request is answered meanwhile.
class tst_ServiceLimits : public QObject {
    Q_OBJECT
private:
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer keeps freed memory in quarantine (so resident memory tells nothing of
    // ours), slows every step and needs file descriptors of its own.
    static constexpr bool Sanitized = true;
    static constexpr qint64 CheapRequestMs = 500;
#else
    static constexpr bool Sanitized = false;
    static constexpr qint64 CheapRequestMs = 50;
#endif
    static constexpr double MemorySlackMiB = 25;

    static void checkGrowth(double grewMiB, double allowedMiB)
    {
        if (!Sanitized)
            QVERIFY2(grewMiB < allowedMiB, qPrintable(QStringLiteral("grew by %1 MiB").arg(grewMiB)));
    }

    static QByteArray cheapRequest() { return "GET /Api/user_check?username=13800000001 HTTP/1.1\r\nHost: x\r\n\r\n"; }

    // A TCP connection from `from` (any address of 127/8 is this machine).
    static std::unique_ptr<QTcpSocket> connectFrom(const QString &from, quint16 port)
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->bind(QHostAddress(from), 0);
        socket->connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!socket->waitForConnected(5000))
            return nullptr;
        return socket;
    }

    // Reads one HTTP reply head (or until the peer closes); answers its status line.
    static QByteArray statusOf(QTcpSocket &socket, int waitMs = 5000)
    {
        QByteArray got;
        QElapsedTimer timer;
        timer.start();
        while (!got.contains("\r\n\r\n") && timer.elapsed() < waitMs) {
            if (!socket.bytesAvailable() && !socket.waitForReadyRead(int(qMax<qint64>(1, waitMs - timer.elapsed()))))
                if (socket.state() != QAbstractSocket::ConnectedState)
                    break;
            got += socket.readAll();
        }
        return got.left(got.indexOf("\r\n"));
    }

    // An ordinary request on a fresh connection; answers how long it took, -1 without an answer.
    static qint64 timeCheapRequest(quint16 port, const QString &from = QStringLiteral("127.0.0.3"))
    {
        QElapsedTimer timer;
        timer.start();
        auto socket = connectFrom(from, port);
        if (!socket)
            return -1;
        socket->write(cheapRequest());
        return statusOf(*socket).startsWith("HTTP/1.1 200") ? timer.elapsed() : -1;
    }

    // The client half of a WebSocket handshake at /push; true once the service switched.
    static bool openChannel(QTcpSocket &socket)
    {
        socket.write("GET /push HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                     "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        return statusOf(socket) == "HTTP/1.1 101 Switching Protocols";
    }

    // One masked text frame as a client sends it (the zero mask leaves the bytes as they are).
    static QByteArray textFrame(const QByteArray &payload)
    {
        QByteArray frame;
        frame += char(0x81);
        if (payload.size() < 126) {
            frame += char(0x80 | payload.size());
        } else {
            frame += char(0x80 | 126);
            frame += char((payload.size() >> 8) & 0xff);
            frame += char(payload.size() & 0xff);
        }
        frame += QByteArray(4, '\0');
        return frame + payload;
    }

private Q_SLOTS:
    void initTestCase() { }

    void pushFloodStaysBounded_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("readsReplies");
        const QByteArray registration = R"({"type":"register","device":"FLOOD-0000-4000-8000-000000000001"})";
        QTest::newRow("registrations, replies read") << registration << true;
        QTest::newRow("registrations, replies not read") << registration << false;
        QTest::newRow("unknown frames, replies read") << QByteArray(R"({"type":"hello"})") << true;
        QTest::newRow("unknown frames, replies not read") << QByteArray(R"({"type":"hello"})") << false;
    }
    void pushFloodStaysBounded()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, readsReplies);
        ZVServiceFixture service;
        QVERIFY(service.isRunning());
        QVERIFY(timeCheapRequest(service.port()) >= 0);
        const double before = ZVTest::residentMiB(service.processId());

        QTcpSocket flood;
        flood.connectToHost(QStringLiteral("127.0.0.1"), service.port());
        QVERIFY(flood.waitForConnected(5000));
        QVERIFY(openChannel(flood));
        if (!readsReplies)
            flood.setReadBufferSize(1); // what the service sends stays in the kernel's buffers
        QByteArray burst;
        while (burst.size() < 1024 * 1024)
            burst += textFrame(frame);
        const auto topUp = [&] {
            if (flood.state() == QAbstractSocket::ConnectedState && flood.bytesToWrite() < 2 * qint64(burst.size()))
                flood.write(burst);
        };
        connect(&flood, &QTcpSocket::bytesWritten, this, topUp);
        if (readsReplies)
            connect(&flood, &QTcpSocket::readyRead, this, [&] { flood.readAll(); });
        topUp();

        QElapsedTimer timer;
        timer.start();
        qint64 slowest = 0;
        double peak = before;
        while (timer.elapsed() < 4000) {
            QTest::qWait(250);
            const qint64 took = timeCheapRequest(service.port());
            QVERIFY2(took >= 0, "an ordinary request went unanswered during the flood");
            slowest = qMax(slowest, took);
            peak = qMax(peak, ZVTest::residentMiB(service.processId()));
        }
        flood.abort();
        qInfo("flood: resident %.0f -> peak %.0f MiB, slowest ordinary request %lld ms", before, peak, slowest);
        checkGrowth(peak - before, MemorySlackMiB);
        QVERIFY2(slowest < CheapRequestMs, qPrintable(QStringLiteral("%1 ms").arg(slowest)));
    }

    // One address over its share is refused, HTTP and push apart; another address is served.
    void oneAddressHoldsOnlyItsShare()
    {
        ZVServiceFixture service(true, { QStringLiteral("--max-connections-per-address"), QStringLiteral("8") });
        QVERIFY(service.isRunning());
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < 8; ++i) {
            idle.push_back(connectFrom(QStringLiteral("127.0.0.1"), service.port()));
            QVERIFY(idle.back());
        }
        QTest::qWait(100);
        auto over = connectFrom(QStringLiteral("127.0.0.1"), service.port());
        QVERIFY(over);
        over->write(cheapRequest());
        QCOMPARE(statusOf(*over), QByteArray("HTTP/1.1 503 Service Unavailable"));
        QVERIFY(timeCheapRequest(service.port(), QStringLiteral("127.0.0.2")) >= 0);

        // Push channels count apart from HTTP: 127.0.0.1 still opens its own share of them.
        std::vector<std::unique_ptr<QTcpSocket>> channels;
        idle.pop_back(); // room for the upgrade request itself
        QTest::qWait(100);
        for (int i = 0; i < 8; ++i) {
            channels.push_back(connectFrom(QStringLiteral("127.0.0.1"), service.port()));
            QVERIFY(channels.back());
            QVERIFY(openChannel(*channels.back()));
        }
        auto extra = connectFrom(QStringLiteral("127.0.0.1"), service.port());
        QVERIFY(extra);
        extra->write("GET /push HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                     "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        QCOMPARE(statusOf(*extra), QByteArray("HTTP/1.1 503 Service Unavailable"));
        auto other = connectFrom(QStringLiteral("127.0.0.2"), service.port());
        QVERIFY(other);
        QVERIFY(openChannel(*other));

        // A share freed is taken again.
        idle.clear();
        QVERIFY(QTest::qWaitFor([&] { return timeCheapRequest(service.port(), QStringLiteral("127.0.0.1")) >= 0; }));
    }

    // Many large bodies at once: a stranger's are refused unread; a caller's are held a few at
    // a time, the rest wait their turn.
    void largeBodiesAreBoundedInMemory_data()
    {
        QTest::addColumn<bool>("liveSession");
        QTest::newRow("no session") << false;
        QTest::newRow("a live session") << true;
    }
    void largeBodiesAreBoundedInMemory()
    {
        QFETCH(bool, liveSession);
        ZVServiceFixture service;
        QVERIFY(service.isRunning());
        const auto user = service.registerUser(QStringLiteral("13500000001"));
        QVERIFY(user.isValid());
        const QString token = liveSession ? user.token : QString(64, QLatin1Char('0'));
        const double before = ZVTest::residentMiB(service.processId());

        constexpr int Uploads = 40;
        constexpr qint64 BodyBytes = 10 * 1024 * 1024;
        const QByteArray chunk(256 * 1024, 'x');
        const QByteArray head = "POST /Api/upload_image?" + ZVServiceFixture::commonQuery(token).toUtf8()
            + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Type: multipart/form-data; boundary=b\r\n"
              "Content-Length: "
            + QByteArray::number(BodyBytes) + "\r\n\r\n";
        struct Upload {
            std::unique_ptr<QTcpSocket> socket;
            qint64 queued = 0;
            QByteArray reply;
        };
        std::vector<Upload> uploads(Uploads);
        for (Upload &upload : uploads) {
            upload.socket = connectFrom(QStringLiteral("127.0.0.4"), service.port());
            QVERIFY(upload.socket);
            upload.socket->write(head);
            QTcpSocket *socket = upload.socket.get();
            Upload *u = &upload;
            const auto topUp = [socket, u, &chunk] {
                while (u->queued < BodyBytes && socket->bytesToWrite() < 2 * chunk.size()
                    && socket->state() == QAbstractSocket::ConnectedState) {
                    const qint64 n = qMin<qint64>(chunk.size(), BodyBytes - u->queued);
                    socket->write(chunk.constData(), n);
                    u->queued += n;
                }
            };
            connect(socket, &QTcpSocket::bytesWritten, this, topUp);
            connect(socket, &QTcpSocket::readyRead, this, [socket, u] { u->reply += socket->readAll(); });
            topUp();
        }
        double peak = before;
        qint64 slowest = 0;
        QElapsedTimer timer;
        timer.start();
        const auto answered = [&] {
            for (const Upload &upload : uploads) {
                if (!upload.reply.contains("\r\n\r\n"))
                    return false;
            }
            return true;
        };
        while (!answered() && timer.elapsed() < 60000) {
            QTest::qWait(50);
            peak = qMax(peak, ZVTest::residentMiB(service.processId()));
            slowest = qMax(slowest, timeCheapRequest(service.port()));
        }
        qInfo("%d uploads of 10 MB: resident %.0f -> peak %.0f MiB, slowest ordinary request %lld ms", Uploads, before,
            peak, slowest);
        QVERIFY(answered());
        for (const Upload &upload : uploads) {
            QVERIFY(upload.reply.startsWith("HTTP/1.1 200"));
            // Without a session the refusal is the login one; with it the handler read the
            // (nonsense) body and refused that.
            QCOMPARE(upload.reply.contains("\"status\":10"), !liveSession);
        }
        // The budget for bodies in memory, plus what answering them costs.
        checkGrowth(peak - before, liveSession ? 64 + 4 * MemorySlackMiB : MemorySlackMiB);
    }

    // Out of descriptors, the accept loop waits instead of spinning, and serves again once
    // connections end.
    void runningOutOfDescriptorsNeitherSpinsNorSticks()
    {
        if (Sanitized)
            QSKIP("the sanitizers' own checks need file descriptors and report falsely without them");
        ZVServiceFixture service(true, { QStringLiteral("--max-connections-per-address"), QStringLiteral("1000") },
            { QStringLiteral("prlimit"), QStringLiteral("--nofile=64") });
        QVERIFY(service.isRunning());
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int i = 0; i < 80; ++i) {
            held.push_back(connectFrom(QStringLiteral("127.0.0.5"), service.port()));
            QVERIFY(held.back()); // the listen queue takes those the service cannot
        }
        QTest::qWait(300);
        const double cpuBefore = ZVTest::cpuSeconds(service.processId());
        QTest::qWait(1000);
        const double cpu = ZVTest::cpuSeconds(service.processId()) - cpuBefore;
        qInfo("out of descriptors: %.2f s of CPU in 1 s", cpu);
        QVERIFY2(cpu < 0.3, qPrintable(QStringLiteral("%1 s of CPU").arg(cpu)));
        held.clear();
        QVERIFY(QTest::qWaitFor([&] { return timeCheapRequest(service.port()) >= 0; }, 10000));
    }
};

QTEST_MAIN(tst_ServiceLimits)
#include "tst_ServiceLimits.moc"

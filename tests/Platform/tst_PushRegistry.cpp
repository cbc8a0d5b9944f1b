/*
 * Tests the push registry against a local WebSocket peer, a closed port, a listener that stays
 * silent and, at the end, a running service. The registry works out the channel's address from the
 * API base, connects, sends a "register" message and gets a token back; from then on it hands push
 * payloads to its delegate. Lost or failed channels are retried after a delay on the virtual
 * clock, so the tests let sockets work in real time and move that clock by hand. Peer and recorder
 * are declared before the registry, which is therefore destroyed first.
 */
#include "DeviceInfo.h"
#include "PushRegistry.h"
#include "ServiceFixture.h"
#include "TestEnvironment.h"

#include <QJsonDocument>
#include <QTcpServer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtTest>

using Platform::PushRegistry;

namespace {

// The other end of the channel: records what clients send and answers registrations with a
// token, as the service does.
class PushPeer : public QObject {
public:
    explicit PushPeer(QObject *parent = nullptr)
        : QObject(parent)
        , server(QStringLiteral("push"), QWebSocketServer::NonSecureMode)
    {
        // Port 0 lets the system choose a free port, which apiBase() reads back, so parallel runs
        // don't collide.
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket *s = server.nextPendingConnection()) {
                // The server gives up ownership of a socket it hands out; as its parent the peer
                // deletes it.
                s->setParent(this);
                clients << s;
                ++connections;
                // The lambda keeps the socket it was made for, so the token goes back to the
                // client that asked and not to the newest one.
                connect(s, &QWebSocket::textMessageReceived, this, [this, s](const QString &m) {
                    // Text that is not a JSON object is stored as an empty object, so the size of
                    // the list still counts every message.
                    received << QJsonDocument::fromJson(m.toUtf8()).object();
                    if (answerRegistrations && received.last().value("type") == QLatin1String("register"))
                        s->sendTextMessage(tokenReply);
                });
            }
        });
    }

    QUrl apiBase() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort())); }
    // Null before the first connection and also once the newest socket has been deleted, since
    // QPointer clears itself. send() drops its text in that case.
    QWebSocket *last() const { return clients.isEmpty() ? nullptr : clients.last().data(); }
    void send(const QString &text)
    {
        if (last())
            last()->sendTextMessage(text);
    }

    QWebSocketServer server;
    QList<QPointer<QWebSocket>> clients;
    // Messages of all connections in one list; it is not cleared on a reconnect, so the tests
    // count across drops.
    QList<QJsonObject> received;
    int connections = 0;
    bool answerRegistrations = true;
    // Read anew for each registration, so a test can change the token between two of them. 64 hex
    // digits stand for 32 bytes: 64 times 'a' becomes 32 bytes of 0xaa.
    QString tokenReply = QStringLiteral(R"({"type":"token","token":"%1"})").arg(QString(64, QLatin1Char('a')));
};

struct Recorder : Platform::PushRegistryDelegate {
    QList<QByteArray> tokens;
    QList<Platform::Error> failures;
    QList<QJsonObject> payloads;
    void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &t) override { tokens << t; }
    void didFailToRegisterForRemoteNotificationsWithError(const Platform::Error &e) override { failures << e; }
    void didReceiveRemoteNotification(const QJsonObject &p) override { payloads << p; }
};

// Binds to a port chosen by the system and closes it again, which gives a number with no listener
// behind it. A connection there is refused quickly instead of hanging.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

class tst_PushRegistry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }

    void channelAddressFollowsTheApiBase_data()
    {
        QTest::addColumn<QString>("apiBase");
        QTest::addColumn<QString>("channel");
        QTest::newRow("loopback") << "http://127.0.0.1:8080/"
                                  << "ws://127.0.0.1:8080/push";
        // Scheme, host and port carry over, while the path of the API base is replaced by /push
        // and not extended.
        QTest::newRow("path dropped") << "http://host.example:81/api/v1/"
                                      << "ws://host.example:81/push";
        QTest::newRow("tls") << "https://zelvo.example/"
                             << "wss://zelvo.example/push";
        // An address that can't become a channel gives an empty URL, here for a foreign scheme and
        // below for a missing host or an empty base.
        QTest::newRow("other scheme") << "ftp://zelvo.example/"
                                      << "";
        QTest::newRow("no host") << "http:///x"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void channelAddressFollowsTheApiBase()
    {
        QFETCH(QString, apiBase);
        QFETCH(QString, channel);
        QCOMPARE(PushRegistry::channelUrlForApiBase(QUrl(apiBase)).toString(), channel);
    }

    void registersAndDeliversPayloadsWithAMessage()
    {
        PushPeer peer;
        Recorder recorder;
        PushRegistry registry;
        registry.setApiBaseUrl(peer.apiBase());
        registry.setDelegate(&recorder);
        registry.registerForRemoteNotificationTypes(PushRegistry::Badge | PushRegistry::Sound | PushRegistry::Alert);
        // The three flags together make 7, the plain number that the other registrations pass.
        QCOMPARE(registry.enabledTypes(), 7);

        QVERIFY(ZVTest::waitFor([&] { return recorder.tokens.size() == 1; }));
        QCOMPARE(peer.received.size(), 1);
        // The whole object is compared, so this also shows that no usertoken key is sent while
        // there is no session.
        QCOMPARE(peer.received[0],
            (QJsonObject {
                { "type", "register" }, { "device", Platform::DeviceInfo::current().advertisingIdentifier() } }));
        QCOMPARE(recorder.tokens[0], QByteArray(32, char(0xaa)));
        QCOMPARE(registry.deviceToken(), recorder.tokens[0]);
        QVERIFY(recorder.failures.isEmpty());

        // Only payloads with a top-level user_msg or event object reach the delegate; junk is
        // dropped quietly.
        peer.send(QStringLiteral("not json"));
        peer.send(QStringLiteral("[1,2]"));
        peer.send(QStringLiteral(R"({"type":"push","payload":"text"})"));
        peer.send(QStringLiteral(R"({"type":"push","payload":{"aps":{"user_msg":"nested"}}})"));
        peer.send(QStringLiteral(R"({"type":"other","payload":{"user_msg":"x"}})"));
        peer.send(QStringLiteral(R"({"type":"push","payload":{"user_msg":"你有新的约会","aps":{"badge":1}}})"));
        // The presence of user_msg decides, not its content: an empty text is still delivered.
        peer.send(QStringLiteral(R"({"type":"push","payload":{"user_msg":""}})"));
        // Unlike user_msg, event has to be an object, so this string is dropped and the object in
        // the next message gets through.
        peer.send(QStringLiteral(R"({"type":"push","payload":{"event":"chat"}})"));
        peer.send(QStringLiteral(R"({"type":"push","payload":{"event":{"kind":"chat","eid":"7","state":"1"}}})"));
        // Three of the nine messages qualify. They travel in order on one socket and the last one
        // is good, so once it has arrived the junk before it has been dealt with.
        QVERIFY(ZVTest::waitFor([&] { return recorder.payloads.size() == 3; }));
        QCOMPARE(recorder.payloads[0].value("user_msg").toString(), QStringLiteral("你有新的约会"));
        QCOMPARE(recorder.payloads[0].value("aps").toObject().value("badge").toInt(), 1);
        QCOMPARE(recorder.payloads[1].value("user_msg").toString(), QString());
        QCOMPARE(recorder.payloads[2].value("event").toObject().value("eid").toString(), QStringLiteral("7"));

        // Registering again on a live channel answers with the same token.
        registry.registerForRemoteNotificationTypes(7);
        // Still one token right after the call: even on an open channel the answer comes later,
        // from the peer.
        QCOMPARE(recorder.tokens.size(), 1);
        QVERIFY(ZVTest::waitFor([&] { return recorder.tokens.size() == 2; }));
        QCOMPARE(recorder.tokens[1], recorder.tokens[0]);
        QCOMPARE(peer.connections, 1);
    }

    // The session goes with every registration; a change registers again on the open channel.
    void registrationsCarryTheSession()
    {
        PushPeer peer;
        Recorder recorder;
        PushRegistry registry;
        registry.setApiBaseUrl(peer.apiBase());
        registry.setDelegate(&recorder);
        const QString session(64, QLatin1Char('5'));
        registry.setSessionToken(session);
        registry.registerForRemoteNotificationTypes(7);
        QVERIFY(ZVTest::waitFor([&] { return recorder.tokens.size() == 1; }));
        QCOMPARE(peer.received.last().value("usertoken").toString(), session);

        // Logged out: registered again at once, for nobody, and the new token is reported.
        peer.tokenReply = QStringLiteral(R"({"type":"token","token":"%1"})").arg(QString(64, QLatin1Char('c')));
        registry.setSessionToken(QString());
        QVERIFY(ZVTest::waitFor([&] { return recorder.tokens.size() == 2; }));
        QCOMPARE(peer.received.size(), 2);
        // Without a session the key is left out altogether instead of being sent with an empty
        // value.
        QVERIFY(!peer.received.last().contains("usertoken"));
        QCOMPARE(recorder.tokens[1], QByteArray(32, char(0xcc)));
        registry.setSessionToken(QString()); // no change, nothing sent
        // A message that must not come can't be waited for, so a short stretch of real time has to
        // pass before counting.
        QTest::qWait(50);
        QCOMPARE(peer.received.size(), 2);

        // A reconnect registers with the session it has then.
        registry.setSessionToken(session);
        QVERIFY(ZVTest::waitFor([&] { return peer.received.size() == 3; }));
        peer.last()->close();
        // A delay above zero shows that the registry has noticed the drop and set its retry.
        // Moving the clock earlier would pass before there is anything to fire.
        QVERIFY(ZVTest::waitFor([&] { return registry.pendingRetryDelay() > 0; }));
        Platform::Clock::instance().advance(registry.pendingRetryDelay());
        QVERIFY(ZVTest::waitFor([&] { return peer.received.size() == 4; }));
        QCOMPARE(peer.received.last().value("usertoken").toString(), session);
        // Three registrations went over the first connection; only the fourth needed a second one.
        QCOMPARE(peer.connections, 2);
    }

    void unreachableChannelFailsOnceAndRetriesWithGrowingDelays()
    {
        Recorder recorder;
        PushRegistry registry;
        registry.setApiBaseUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort())));
        registry.setDelegate(&recorder);
        registry.registerForRemoteNotificationTypes(7);
        QVERIFY(ZVTest::waitFor([&] { return recorder.failures.size() == 1; }));
        QCOMPARE(recorder.failures[0].code, int(PushRegistry::ErrorUnreachable));
        QList<double> delays { registry.pendingRetryDelay() };
        // Each round fires the pending retry, lets it fail in real time and reads the next delay.
        // This relies on the delay being 0 while an attempt runs; otherwise the old value would be
        // read twice.
        for (int i = 0; i < 7; ++i) {
            Platform::Clock::instance().advance(delays.last());
            QVERIFY(ZVTest::waitFor([&] { return registry.pendingRetryDelay() > 0; }));
            delays << registry.pendingRetryDelay();
        }
        // The delay doubles from 1 to 32, and the next step, 64, is held at 60 from then on.
        QCOMPARE(delays, (QList<double> { 1, 2, 4, 8, 16, 32, 60, 60 }));
        // Eight attempts have failed by now, but the delegate heard of the first one only.
        QCOMPARE(recorder.failures.size(), 1);
        QVERIFY(recorder.tokens.isEmpty());

        registry.unregisterForRemoteNotifications();
        // Zero means that no retry is pending, so unregistering has also ended the series.
        QCOMPARE(registry.pendingRetryDelay(), 0.0);
    }

    void silentPeerFailsWhenTheBoundPasses()
    {
        // Accepts the connection and never completes the handshake.
        QTcpServer mute;
        // The system accepts the TCP connection, but nobody answers the WebSocket handshake. No
        // socket error comes, so only the registry's own time limit can end the attempt.
        QVERIFY(mute.listen(QHostAddress::LocalHost, 0));
        Recorder recorder;
        PushRegistry registry;
        registry.setApiBaseUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(mute.serverPort())));
        registry.setDelegate(&recorder);
        registry.registerForRemoteNotificationTypes(7);
        // The connection needs real time to get this far; the virtual clock is moved only
        // afterwards.
        QVERIFY(ZVTest::waitFor([&] { return mute.hasPendingConnections(); }));
        ZVTest::advance(9.9, 0.5);
        QVERIFY(recorder.failures.isEmpty());
        // Nothing at 9.9 and a failure at 10.1 put the limit between the two.
        ZVTest::advance(0.2);
        QCOMPARE(recorder.failures.size(), 1);
        // A timed-out attempt is retried like a refused one, starting with the shortest delay.
        QCOMPARE(registry.pendingRetryDelay(), 1.0);
    }

    void malformedTokenIsAFailure()
    {
        PushPeer peer;
        // Hex digits, but only three of them, so the message has the right form and its token is
        // still unusable.
        peer.tokenReply = QStringLiteral(R"({"type":"token","token":"abc"})");
        Recorder recorder;
        PushRegistry registry;
        registry.setApiBaseUrl(peer.apiBase());
        registry.setDelegate(&recorder);
        registry.registerForRemoteNotificationTypes(7);
        QVERIFY(ZVTest::waitFor([&] { return recorder.failures.size() == 1; }));
        QCOMPARE(recorder.failures[0].code, int(PushRegistry::ErrorBadReply));
        QVERIFY(recorder.tokens.isEmpty());
        QVERIFY(registry.deviceToken().isEmpty());
    }

    void reconnectsAfterADropAndReportsOnlyANewToken()
    {
        PushPeer peer;
        Recorder recorder;
        PushRegistry registry;
        registry.setApiBaseUrl(peer.apiBase());
        registry.setDelegate(&recorder);
        registry.registerForRemoteNotificationTypes(7);
        QVERIFY(ZVTest::waitFor([&] { return recorder.tokens.size() == 1; }));

        peer.last()->close();
        QVERIFY(ZVTest::waitFor([&] { return registry.pendingRetryDelay() > 0; }));
        QCOMPARE(registry.pendingRetryDelay(), 1.0);
        Platform::Clock::instance().advance(1.0);
        QVERIFY(ZVTest::waitFor([&] { return peer.received.size() == 2; }));
        // A push is only taken once the token is in, so its arrival shows the token was read.
        peer.send(QStringLiteral(R"({"type":"push","payload":{"user_msg":"again"}})"));
        QVERIFY(ZVTest::waitFor([&] { return recorder.payloads.size() == 1; }));
        QCOMPARE(recorder.tokens.size(), 1); // same token: nothing new to tell
        QVERIFY(recorder.failures.isEmpty());

        // Capital digits, which have to decode to the same bytes as small ones: 0xbb, not a
        // failure.
        peer.tokenReply = QStringLiteral(R"({"type":"token","token":"%1"})").arg(QString(64, QLatin1Char('B')));
        peer.last()->close();
        QVERIFY(ZVTest::waitFor([&] { return registry.pendingRetryDelay() > 0; }));
        // 1.0 is enough for the second drop too, because the successful registration in between
        // has set the delay back to its first step.
        Platform::Clock::instance().advance(1.0);
        QVERIFY(ZVTest::waitFor([&] { return recorder.tokens.size() == 2; }));
        QCOMPARE(recorder.tokens[1], QByteArray(32, char(0xbb)));

        // Pushes still flow on the new channel.
        peer.send(QStringLiteral(R"({"type":"push","payload":{"user_msg":"hi"}})"));
        // The count goes from one to two, so the first payload was not delivered again after the
        // reconnect.
        QVERIFY(ZVTest::waitFor([&] { return recorder.payloads.size() == 2; }));
    }

    void theServiceAddressesPushesToTheTokenItGave()
    {
        ZVServiceFixture service;
        QVERIFY(service.isRunning());
        const auto alice = service.registerUser(QStringLiteral("13800000007"));
        QVERIFY(alice.isValid());

        Recorder recorder;
        PushRegistry registry;
        registry.setApiBaseUrl(QUrl(service.apiBase()));
        registry.setDelegate(&recorder);
        registry.registerForRemoteNotificationTypes(7);
        QVERIFY(ZVTest::waitFor([&] { return recorder.tokens.size() == 1; }));
        QCOMPARE(recorder.tokens[0].size(), 32);

        // Logging in with the token, written as the client writes bytes, binds it to the user.
        QString wire = QStringLiteral("<");
        // Eight groups of four bytes, each written as eight hex digits, with spaces between the
        // groups but none before the first. 32 bytes of 0xaa would give <aaaaaaaa aaaaaaaa ...>.
        for (int i = 0; i < 32; i += 4) {
            if (i)
                wire += QLatin1Char(' ');
            wire += QString::fromLatin1(recorder.tokens[0].mid(i, 4).toHex());
        }
        wire += QLatin1Char('>');
        // The registry was given no session here, so the token sent with this login is what ties
        // the channel to the user.
        const QJsonObject login = service.post(QStringLiteral("Api/user_login"),
            { { "username", "13800000007" }, { "password", "secret123" }, { "token", wire } });
        // The default of -1 keeps a reply without a status from passing as 0.
        QCOMPARE(login.value("status").toInt(-1), 0);

        // The message is addressed by user id alone; its arrival shows that the service found the
        // token from the login and the open channel that belongs to it.
        QVERIFY(service.queueMessage(alice.uid, QStringLiteral("有人向你发起了约会")));
        QVERIFY(ZVTest::waitFor([&] { return recorder.payloads.size() == 1; }));
        QCOMPARE(recorder.payloads[0].value("user_msg").toString(), QStringLiteral("有人向你发起了约会"));
        QVERIFY(recorder.failures.isEmpty());
    }
};

QTEST_MAIN(tst_PushRegistry)
#include "tst_PushRegistry.moc"

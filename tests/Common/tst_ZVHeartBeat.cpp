/*
 * Walks the process-wide heartbeat through logged-out idling, login, a timed-out request, replies
 * that show nothing, queued messages and a deleted delegate. Time moves only when a case advances
 * the test clock, while a scripted peer, or in one case a service fixture, answers the requests.
 * Each case leaves a poll scheduled, and the next case counts its seconds from there. Login state,
 * the base URL and the recorded messages also carry over, so reordering cases or running one alone
 * changes what the assertions see.
 */
#include "ScriptedPeer.h"
#include "ServiceFixture.h"
#include "TestEnvironment.h"
#include "ZVConfig.h"
#include "ZVHTTPRequest.h"
#include "ZVHeartBeat.h"
#include "ZVSettings.h"

#include <QtTest>

using ZVTest::ScriptedPeer;
using ZVTest::ScriptedReply;

namespace {
// Keeps every delivered text in arrival order, so a case can check how many came as well as what
// they said.
struct Listener : QObject, ZVHeartBeatDelegate {
    QStringList messages;
    void heartBeatDidRecivedMsg(const QString &msg) override { messages << msg; }
};

// Moves the clock on until the scheduled poll goes out (at most `limit` seconds), then waits
// for it to end. Afterwards the next poll is due exactly 15 seconds from now.
bool pollOnce(double limit = 15.0)
{
    // Needs a stored login: a logged-out cycle just schedules the next one, so no request would
    // hold the schedule empty and the result would be false.
    ZVHeartBeat *beat = ZVHeartBeat::sharedZVHeartBeat();
    double moved = 0;
    // The tolerance absorbs rounding in the summed steps. With a limit of 15, 300 steps bring
    // `moved` to about 15.0, still under the bound, so one further step can fire a poll due at
    // exactly 15 s.
    while (beat->isScheduled() && moved < limit + 1e-6) {
        Platform::Clock::instance().advance(0.05);
        moved += 0.05;
    }
    if (beat->isScheduled())
        return false;
    // A new schedule appears only once the request has ended, so seeing one means the reply has
    // been handled.
    return ZVTest::waitFor([&] { return beat->isScheduled(); });
}

// Gives the first value posted under `name`, or a null string when the field is absent.
QString formValue(const ZVTest::RecordedRequest &r, const QString &name)
{
    for (const auto &[k, v] : r.formItems()) {
        if (k == name)
            return v;
    }
    return QString();
}
} // namespace

// The poll is one instance for the whole process, so the cases run as one story in order.
class tst_ZVHeartBeat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the cases. The login is cleared so that the first case starts
    // with cycles that send nothing.
    void initTestCase()
    {
        ZVTest::useFreshEnvironment();
        peer = std::make_unique<ScriptedPeer>();
        ZVConfig::setApiBaseUrl(peer->baseUrl());
        ZVSettings::logout();
    }

    void oneInstanceFirstPollAfterFiveSeconds()
    {
        ZVHeartBeat *beat = ZVHeartBeat::sharedZVHeartBeat();
        QCOMPARE(ZVHeartBeat::sharedZVHeartBeat(), beat);
        QCOMPARE(beat->heatBeatInterval(), 5.0);
        QVERIFY(beat->isScheduled());
        beat->setHeartBeatDelegate(&listener);

        // Logged out: each cycle only schedules the next, and nothing reaches the wire.
        ZVTest::advance(4.9, 0.5);
        QCOMPARE(beat->heatBeatInterval(), 5.0);
        ZVTest::advance(0.1);
        QCOMPARE(beat->heatBeatInterval(), 15.0);
        QVERIFY(beat->isScheduled());
        // Spans three 15-second cycles, enough to show that idling keeps renewing itself.
        ZVTest::advance(45, 0.5);
        QVERIFY(beat->isScheduled());
        QCOMPARE(peer->requestCount(), 0);
    }

    void loginStartsSendingAndPollsFollowFifteenSecondsAfterEachEnd()
    {
        ZVHeartBeat *beat = ZVHeartBeat::sharedZVHeartBeat();
        ZVSettings::storeLogin(QStringLiteral("42"), QStringLiteral("tok-42"), QStringLiteral("13800000042"));
        peer->setDefaultReply(ScriptedReply::json(R"({"status":0,"info":"","user_msg":"你有新的约会邀请"})"));
        QVERIFY(pollOnce());
        QCOMPARE(peer->requestCount(), 1);
        QCOMPARE(listener.messages, QStringList { "你有新的约会邀请" });

        const ZVTest::RecordedRequest r = peer->lastRequest();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, QByteArray("/api/message_push"));
        QCOMPARE(formValue(r, "uid"), QStringLiteral("42"));
        QCOMPARE(formValue(r, "sn"), ZVHTTPRequest::getDeviceID());

        // The next poll is 15 s after this one ended, not sooner.
        peer->setDefaultReply(ScriptedReply::json(R"({"status":0})"));
        // 14.9 s must bring no request and the next 0.1 s must bring one, which pins the gap at 15
        // s.
        ZVTest::advance(14.9, 0.5);
        QCOMPARE(peer->requestCount(), 1);
        ZVTest::advance(0.1);
        QVERIFY(peer->waitForRequests(2));
        QVERIFY(ZVTest::waitFor([&] { return beat->isScheduled(); }));
    }

    void aPollThatTimesOutIsFollowedFifteenSecondsLater()
    {
        ZVHeartBeat *beat = ZVHeartBeat::sharedZVHeartBeat();
        const int before = peer->requestCount();
        peer->enqueue(ScriptedReply::hang());
        ZVTest::advance(14.9, 0.5);
        QVERIFY(beat->isScheduled());
        ZVTest::advance(0.1);
        QVERIFY(peer->waitForRequests(before + 1));
        // In flight: nothing else is scheduled, so polls cannot overlap.
        QVERIFY(!beat->isScheduled());
        // The hanging request is still open after 9.9 s and has ended by 10.1 s, which brackets
        // the timeout. If it ends at 10.0, the next poll is due at 25.0: the advances below reach
        // 24.9 with no request, then 25.2 with one.
        ZVTest::advance(9.9, 0.5);
        QVERIFY(!beat->isScheduled());
        ZVTest::advance(0.2, 0.05);
        QVERIFY(ZVTest::waitFor([&] { return beat->isScheduled(); }));
        ZVTest::advance(14.8, 0.5);
        QCOMPARE(peer->requestCount(), before + 1);
        ZVTest::advance(0.3, 0.05);
        QVERIFY(peer->waitForRequests(before + 2));
        QVERIFY(ZVTest::waitFor([&] { return beat->isScheduled(); }));
        QCOMPARE(listener.messages.size(), 1);
    }

    void repliesThatShowNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("empty user_msg") << QByteArray(R"({"status":0,"user_msg":""})")
                                        << QByteArray("application/json");
        QTest::newRow("no user_msg") << QByteArray(R"({"status":0,"data":{}})") << QByteArray("application/json");
        QTest::newRow("only inside data")
            << QByteArray(R"({"status":0,"data":{"user_msg":"x"}})") << QByteArray("application/json");
        // Carries a top-level text, so only the non-zero status can keep it from being shown.
        QTest::newRow("refused by status")
            << QByteArray(R"({"status":2,"info":"请先登录","user_msg":"x"})") << QByteArray("application/json");
        QTest::newRow("html page") << QByteArray("<html><body>502</body></html>") << QByteArray("text/html");
        QTest::newRow("wrong type") << QByteArray(R"({"status":0,"user_msg":{"a":1}})")
                                    << QByteArray("application/json");
    }
    void repliesThatShowNothing()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        ZVHeartBeat *beat = ZVHeartBeat::sharedZVHeartBeat();
        const int before = peer->requestCount();
        peer->enqueue(ScriptedReply::text(body, contentType));
        QVERIFY(pollOnce());
        QCOMPARE(peer->requestCount(), before + 1);
        // The one message is still that from the login case; a text shown by any row would make it
        // two.
        QCOMPARE(listener.messages.size(), 1);
        QCOMPARE(beat->heatBeatInterval(), 15.0);
    }

    void messagesQueuedAtTheServiceArriveEachTime()
    {
        ZVServiceFixture service;
        QVERIFY(service.isRunning());
        const auto alice = service.registerUser(QStringLiteral("13800000001"));
        QVERIFY(alice.isValid());
        ZVSettings::storeLogin(alice.uid, alice.token, alice.username);
        ZVConfig::setApiBaseUrl(service.apiBase());
        listener.messages.clear();

        // The same text twice is shown twice: nothing remembers what was shown.
        QVERIFY(service.queueMessage(alice.uid, QStringLiteral("你的约会已被接受")));
        QVERIFY(service.queueMessage(alice.uid, QStringLiteral("你的约会已被接受")));
        // One poll more than there are queued texts, so a text delivered twice from a single
        // queueing would show up as a third entry.
        for (int i = 0; i < 3; ++i)
            QVERIFY(pollOnce());
        QCOMPARE(listener.messages, (QStringList { "你的约会已被接受", "你的约会已被接受" }));

        // Logged out again: the next cycles send nothing.
        ZVSettings::logout();
        // The service ends with this case, so requests must go back to the peer, where a stray one
        // would also be counted.
        ZVConfig::setApiBaseUrl(peer->baseUrl());
        const int before = peer->requestCount();
        ZVTest::advance(45, 0.5);
        QCOMPARE(peer->requestCount(), before);
    }

    void aDelegateThatHasGoneIsNotCalled()
    {
        auto *gone = new Listener;
        ZVHeartBeat *beat = ZVHeartBeat::sharedZVHeartBeat();
        beat->setHeartBeatDelegate(gone);
        delete gone;
        QVERIFY(!beat->heartBeatDelegate());
        // The previous case ended logged out, and without a login no request would go out.
        ZVSettings::storeLogin(QStringLiteral("42"), QStringLiteral("tok-42"), QStringLiteral("13800000042"));
        const int before = peer->requestCount();
        // The reply has a text to show, so the poll gets as far as looking for its delegate.
        peer->enqueue(ScriptedReply::json(R"({"status":0,"user_msg":"nobody hears this"})"));
        QVERIFY(pollOnce());
        QCOMPARE(peer->requestCount(), before + 1);
    }

private:
    std::unique_ptr<ScriptedPeer> peer;
    // A member rather than a local, because the heartbeat keeps it as delegate from the first case
    // until the last one replaces it.
    Listener listener;
};

QTEST_MAIN(tst_ZVHeartBeat)
#include "tst_ZVHeartBeat.moc"

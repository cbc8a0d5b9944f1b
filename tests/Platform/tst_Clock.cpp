/*
 * Drives scheduled calls, repeating timers and animations by moving the shared Clock forward by
 * hand, so no test waits for real time. Clock::instance() is shared by all the slots and keeps its
 * time between them, so each test works with intervals relative to the moment it starts.
 */
#include "Animation.h"
#include "Clock.h"
#include "TestEnvironment.h"

#include <QtTest>

using Platform::Clock;

class tst_Clock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }

    void runsDueCallsInOrder()
    {
        QStringList log;
        auto &c = Clock::instance();
        // Scheduled out of order on purpose: the log must follow the due times, 0.1 before 0.2.
        // The two steps add up to 0.25, so the cancelled call at 0.15 would have run too.
        c.schedule(0.2, [&] { log << "b"; });
        c.schedule(0.1, [&] { log << "a"; });
        const auto id = c.schedule(0.15, [&] { log << "cancelled"; });
        c.cancel(id);
        c.advance(0.05);
        QVERIFY(log.isEmpty());
        c.advance(0.2);
        QCOMPARE(log, QStringList({ "a", "b" }));
    }

    void nowMovesWithAdvance()
    {
        auto &c = Clock::instance();
        const QDateTime before = c.now();
        c.advance(30);
        QCOMPARE(before.secsTo(c.now()), 30);
    }

    void repeatingTimerAndContext()
    {
        int ticks = 0;
        Platform::Timer timer;
        timer.start(3.0, true, [&] { ++ticks; });
        // A single step of 9 s must deliver every tick it passes: 9 / 3 = 3.
        Clock::instance().advance(9.0);
        QCOMPARE(ticks, 3);
        timer.stop();
        Clock::instance().advance(9.0);
        QCOMPARE(ticks, 3);

        bool ran = false;
        auto *ctx = new QObject;
        Clock::instance().schedule(
            1, [&] { ran = true; }, ctx);
        // The context goes before the call is due, which must drop the call.
        delete ctx;
        Clock::instance().advance(2);
        QVERIFY(!ran);
    }

    void animationEndsOnTime()
    {
        QObject owner;
        double last = -1;
        bool finished = false;
        Platform::Animation::animate(
            &owner, QStringLiteral("x"), 0.3, Platform::AnimationCurve::EaseOut, [&](double t) { last = t; },
            [&](bool f) { finished = f; });
        // At 0.29 of 0.3 s the value is close to 1 but not there; the last 0.01 must deliver
        // exactly 1.0 and the end.
        Clock::instance().advance(0.29);
        QVERIFY(!finished);
        QVERIFY(last > 0.9 && last < 1.0);
        Clock::instance().advance(0.01);
        QVERIFY(finished);
        QCOMPARE(last, 1.0);
    }

    void restartingUnderTheSameKeyStopsTheFirst()
    {
        QObject owner;
        QList<bool> ends;
        Platform::Animation::animate(
            &owner, QStringLiteral("k"), 0.3, Platform::AnimationCurve::Linear, {}, [&](bool f) { ends << f; });
        Platform::Animation::animate(
            &owner, QStringLiteral("k"), 0.3, Platform::AnimationCurve::Linear, {}, [&](bool f) { ends << f; });
        Clock::instance().advance(0.3);
        // False comes first, from the animation that was replaced; true comes from the one that
        // ran its 0.3 s.
        QCOMPARE(ends, QList<bool>({ false, true }));
    }
};

QTEST_MAIN(tst_Clock)
#include "tst_Clock.moc"

/*
 * Shakes a real widget on the test clock and checks that it moves, comes home and that requests
 * are counted. The counter belongs to the class, not to a window, so the tests reset it before
 * reading it; the window is made anew for each test.
 */
#include "Clock.h"
#include "TestEnvironment.h"
#include "Vibration.h"

#include <QWidget>
#include <QtTest>

class tst_Vibration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }
    void init()
    {
        window = std::make_unique<QWidget>();
        window->resize(320, 568);
        window->move(100, 100);
        window->show();
    }
    void cleanup() { window.reset(); }

    void vibrationShakesTheWindowAndComesHome()
    {
        Platform::Vibration::resetRequestCount();
        const QPoint home = window->pos();
        Platform::Vibration::playSystemSound(Platform::Vibration::kSystemSoundID_Vibrate, window.get());
        QCOMPARE(Platform::Vibration::requestCount(), 1);
        bool moved = false;
        // Looks at the position after each twentieth of the shake, since a single look at the end
        // would find the window home again.
        for (int i = 0; i < 20; ++i) {
            Platform::Clock::instance().advance(Platform::Vibration::kShakeDuration / 20);
            moved = moved || window->pos() != home;
        }
        QVERIFY(moved);
        ZVTest::advance(0.1);
        QCOMPARE(window->pos(), home);
        // Another sound id only beeps; a vibration during a shake counts but keeps the home spot.
        Platform::Vibration::playSystemSound(1007, window.get());
        QCOMPARE(Platform::Vibration::requestCount(), 1);
        Platform::Vibration::vibrate(window.get());
        Platform::Clock::instance().advance(0.1);
        Platform::Vibration::vibrate(window.get());
        // 1 from the first sound, 0 from id 1007 and 2 from the direct calls make 3.
        QCOMPARE(Platform::Vibration::requestCount(), 3);
        ZVTest::advance(0.5);
        QCOMPARE(window->pos(), home);
    }

    void noWindowStillCounts()
    {
        window.reset();
        Platform::Vibration::resetRequestCount();
        Platform::Vibration::vibrate();
        QCOMPARE(Platform::Vibration::requestCount(), 1);
    }

private:
    std::unique_ptr<QWidget> window;
};

QTEST_MAIN(tst_Vibration)
#include "tst_Vibration.moc"

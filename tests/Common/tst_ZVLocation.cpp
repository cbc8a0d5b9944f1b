/*
 * Checks how a location fetch ends: with a position, a platform error, a switched-off answer or a
 * time-out, and with no second callback after that. All tests but the last install a script that
 * decides what the location manager does and when. A test then starts a fetch with the two blocks
 * of an Outcome, moves time on with ZVTest::advance and counts what was recorded. The script has
 * to be in place before the fetch starts, since the manager is read from the fetcher right
 * afterwards. Several tests advance five seconds more at the end, past the three-second time-out,
 * to catch a late second report.
 */
#include "ScriptedLocationManager.h"
#include "TestEnvironment.h"
#include "ZVLocation.h"

#include <QtTest>

using Platform::Error;
using Platform::ScriptedLocationManager;

namespace {
// Records every callback a fetch makes.
struct Outcome {
    // Kept as latitude, longitude in order of arrival. Appending instead of overwriting lets a
    // repeated callback show up as a second entry.
    QList<QPair<double, double>> fixes;
    QList<Error> failures;
    int calls() const { return int(fixes.size() + failures.size()); }

    // Both blocks capture this Outcome by pointer, so it must stay where it is for as long as a
    // fetch could still call back.
    ZVLocation::SuccessBlock success()
    {
        return [this](double lat, double lng) { fixes.append({ lat, lng }); };
    }
    ZVLocation::FailureBlock failure()
    {
        return [this](const Error &e) { failures.append(e); };
    }
};

const QGeoCoordinate kShanghai(31.23, 121.47);
} // namespace

class tst_ZVLocation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }
    // Runs after each test, passed or failed. Objects waiting in deleteLater() are destroyed here,
    // so that none of them lives on into the next test.
    void cleanup()
    {
        ScriptedLocationManager::uninstall();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void servicesOffFailsBeforeReturning()
    {
        ScriptedLocationManager::install(ScriptedLocationManager::switchedOff());
        // The count is compared with its earlier value, not with zero, so the check holds whatever
        // other tests have created.
        const int before = ScriptedLocationManager::createdCount();
        ZVLocation location;
        Outcome out;
        // Has to be announced before the call that logs it. The test also fails if the announced
        // message does not come.
        QTest::ignoreMessage(QtInfoMsg, "定位功能未开启");
        location.doGetLocationWithSuccess(out.success(), out.failure());
        QCOMPARE(out.failures.size(), 1);
        QCOMPARE(out.failures[0].code, -10010);
        QCOMPARE(out.failures[0].text, QStringLiteral("定位功能未开启"));
        QCOMPARE(ScriptedLocationManager::createdCount(), before);
        ZVTest::advance(5);
        QCOMPARE(out.calls(), 1);
    }

    void positionReachesSuccessOnce()
    {
        ScriptedLocationManager::install(ScriptedLocationManager::answering(kShanghai, 0.5));
        ZVLocation location;
        Outcome out;
        location.doGetLocationWithSuccess(out.success(), out.failure());
        // The cast gives null for a manager of any other class, so the check below also shows that
        // the script was used.
        auto *manager = qobject_cast<ScriptedLocationManager *>(location.locationManager());
        QVERIFY(manager);
        QCOMPARE(manager->distanceFilter(), 10.0);
        QCOMPARE(manager->desiredAccuracy(), Platform::LocationManager::kAccuracyBest);
        QVERIFY(manager->isUpdating());

        // The coordinates are logged with six decimals, so 31.23 is expected as 31.230000.
        QTest::ignoreMessage(QtInfoMsg, "定位成功：31.230000,121.470000");
        ZVTest::advance(0.5);
        QCOMPARE(out.fixes, (QList<QPair<double, double>> { { 31.23, 121.47 } }));
        QVERIFY(out.failures.isEmpty());
        QVERIFY(!manager->isUpdating());
        // The manager stays until the next start; later fixes and the old time-out reach nobody.
        QCOMPARE(location.locationManager(), manager);
        manager->deliverPosition(QGeoCoordinate(1, 2));
        ZVTest::advance(5);
        QCOMPARE(out.calls(), 1);
    }

    void platformErrorPassesThroughUnchanged()
    {
        const Error denied { 1, QStringLiteral("kCLErrorDomain"), QStringLiteral("没有访问位置信息的权限") };
        ScriptedLocationManager::install(ScriptedLocationManager::failing(denied, 1.0));
        ZVLocation location;
        Outcome out;
        location.doGetLocationWithSuccess(out.success(), out.failure());
        QTest::ignoreMessage(QtInfoMsg, "定位失败");
        ZVTest::advance(1.0);
        // Compares the whole error, so code, domain and text must all come through as the script
        // gave them.
        QCOMPARE(out.failures, QList<Error> { denied });
        QVERIFY(!location.locationManager()->isUpdating());
        ZVTest::advance(5);
        QCOMPARE(out.calls(), 1);
    }

    void timesOutAfterThreeSeconds()
    {
        ScriptedLocationManager::install(ScriptedLocationManager::silent());
        ZVLocation location;
        Outcome out;
        location.doGetLocationWithSuccess(out.success(), out.failure());
        // A guarded pointer, because the time-out releases the manager while this test still holds
        // on to it.
        QPointer<ScriptedLocationManager> manager = qobject_cast<ScriptedLocationManager *>(location.locationManager());
        QVERIFY(manager);
        // The two steps bracket the limit: nothing at 2.98 s, a failure by 3.01 s.
        ZVTest::advance(2.98);
        QCOMPARE(out.calls(), 0);
        ZVTest::advance(0.03);
        QCOMPARE(out.failures.size(), 1);
        QCOMPARE(out.failures[0].code, -10086);
        QCOMPARE(out.failures[0].text, QStringLiteral("定位超时"));
        // Detached and released: a fix arriving now reaches no callback.
        QVERIFY(!location.locationManager());
        // The release may already have deleted the manager at this point; the checks on it run
        // only while it exists.
        if (manager) {
            QCOMPARE(manager->stopCount(), 1);
            manager->deliverPosition(kShanghai);
        }
        QVERIFY(ZVTest::waitFor([&] { return manager.isNull(); }));
        QCOMPARE(out.calls(), 1);
    }

    void secondStartReplacesTheFirst()
    {
        ScriptedLocationManager::install(ScriptedLocationManager::answering(kShanghai, 2.0));
        ZVLocation location;
        Outcome first, second;
        location.doGetLocationWithSuccess(first.success(), first.failure());
        QPointer<Platform::LocationManager> firstManager = location.locationManager();
        ZVTest::advance(1.5);
        // Started at 1.5 s, so its own answer is due at 3.5 s. The next two steps lead to 2.5 s
        // and 3.5 s, past both deadlines of the first run.
        location.doGetLocationWithSuccess(second.success(), second.failure());
        QVERIFY(location.locationManager() != firstManager.data());
        // The first run's answer (due at 2.0) and its time-out (due at 3.0) never arrive.
        ZVTest::advance(1.0);
        QCOMPARE(first.calls(), 0);
        QCOMPARE(second.calls(), 0);
        ZVTest::advance(1.0);
        QCOMPARE(second.fixes.size(), 1);
        ZVTest::advance(5);
        QCOMPARE(first.calls(), 0);
        QCOMPARE(second.calls(), 1);
    }

    void destroyingDuringAFetchCallsNothing()
    {
        ScriptedLocationManager::install(ScriptedLocationManager::answering(kShanghai, 1.0));
        Outcome out;
        auto *location = new ZVLocation;
        location->doGetLocationWithSuccess(out.success(), out.failure());
        // Turns null when the manager is destroyed, which shows that deleting the fetcher also
        // gets rid of its manager.
        QPointer<Platform::LocationManager> manager = location->locationManager();
        delete location;
        QVERIFY(ZVTest::waitFor([&] { return manager.isNull(); }));
        ZVTest::advance(5);
        QCOMPARE(out.calls(), 0);
    }

    void callbacksMayStartAgainOrDeleteTheFetcher()
    {
        ScriptedLocationManager::install(ScriptedLocationManager::answering(kShanghai, 0.1));
        ZVLocation location;
        int fixes = 0;
        std::function<void(double, double)> again = [&](double, double) {
            // The first and second fix start another fetch from inside the callback, the third
            // does not. At 0.1 s each, all three fit into the second advanced below.
            if (++fixes < 3)
                location.doGetLocationWithSuccess(again, {});
        };
        location.doGetLocationWithSuccess(again, {});
        ZVTest::advance(1);
        QCOMPARE(fixes, 3);

        auto *owned = new ZVLocation;
        QPointer<ZVLocation> guard = owned;
        // Deletes the fetcher while it is still calling this block, so the fetcher must not touch
        // its own members after the call.
        owned->doGetLocationWithSuccess([&](double, double) { delete owned; }, {});
        ZVTest::advance(1);
        QVERIFY(guard.isNull());
        // Goes past the time-out of the deleted fetcher, where a timer left running would fire.
        ZVTest::advance(5);
    }

    void configuredPositionAnswersWithoutAStandIn()
    {
        // With no script installed and the system sources shut off, the configured position is
        // what can answer.
        Platform::LocationManager::setSystemSourcesAllowed(false);
        Platform::LocationManager::setConfiguredPosition(QGeoCoordinate(22.5, 114.05));
        ZVLocation location;
        Outcome out;
        location.doGetLocationWithSuccess(out.success(), out.failure());
        ZVTest::advance(0.1);
        QCOMPARE(out.fixes, (QList<QPair<double, double>> { { 22.5, 114.05 } }));

        Platform::LocationManager::setConfiguredPosition(std::nullopt);
        Outcome off;
        location.doGetLocationWithSuccess(off.success(), off.failure());
        // No time is advanced before this check: without a position the failure comes before the
        // call returns.
        QCOMPARE(off.failures.size(), 1);
        QCOMPARE(off.failures[0].code, -10010);
    }
};

QTEST_MAIN(tst_ZVLocation)
#include "tst_ZVLocation.moc"

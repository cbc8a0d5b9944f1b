/*
 * Checks where the location manager gets its position from and how it reports it. A position is
 * parsed from text, given on the command line or read from the settings store, and a configured
 * one makes create() return a manager that reports that fixed point. The system's own sources are
 * switched off for the whole run, so results depend on the configured values alone. Both places
 * that hold a position outlive a test and are emptied after each one.
 */
#include "FixedLocationManager.h"
#include "LocationManager.h"
#include "SettingsStore.h"
#include "TestEnvironment.h"

#include <QtTest>

using Platform::LocationManager;

namespace {
struct Recorder : Platform::LocationManagerDelegate {
    QList<QGeoCoordinate> fixes;
    void locationManagerDidUpdateToLocation(LocationManager *, const QGeoCoordinate &c, const QGeoCoordinate &) override
    {
        fixes << c;
    }
};
} // namespace

class tst_LocationManager : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        ZVTest::useFreshEnvironment();
        LocationManager::setSystemSourcesAllowed(false);
    }
    // Clearing one place is not enough: with the configured position gone, a stored one would take
    // effect in the next test.
    void cleanup()
    {
        LocationManager::setConfiguredPosition(std::nullopt);
        Platform::SettingsStore::standard().remove(LocationManager::kDevicePositionKey);
    }

    // The limits are inclusive: 90 and -180 pass, while 90.5 and 180.1 fail. The lat and lng
    // columns of invalid rows are fillers that are not compared.
    void parsesPositions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lng");
        QTest::newRow("plain") << "31.23,121.47" << true << 31.23 << 121.47;
        QTest::newRow("spaces and signs") << " -33.86 , -151.2 " << true << -33.86 << -151.2;
        QTest::newRow("poles and antimeridian") << "90,-180" << true << 90.0 << -180.0;
        QTest::newRow("latitude out of range") << "90.5,0" << false << 0.0 << 0.0;
        QTest::newRow("longitude out of range") << "0,180.1" << false << 0.0 << 0.0;
        QTest::newRow("one number") << "31.23" << false << 0.0 << 0.0;
        QTest::newRow("three numbers") << "1,2,3" << false << 0.0 << 0.0;
        QTest::newRow("words") << "north,east" << false << 0.0 << 0.0;
        // Both words convert to doubles without an error, so a successful conversion is not enough
        // to accept a value.
        QTest::newRow("not finite") << "nan,inf" << false << 0.0 << 0.0;
        QTest::newRow("empty") << "" << false << 0.0 << 0.0;
    }
    void parsesPositions()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, lat);
        QFETCH(double, lng);
        const auto position = LocationManager::parsePosition(text);
        QCOMPARE(position.has_value(), valid);
        // Reading through an empty optional is undefined, so the numbers are looked at just for
        // valid rows.
        if (valid) {
            QCOMPARE(position->latitude(), lat);
            QCOMPARE(position->longitude(), lng);
        }
    }

    void commandLineBeatsSettingsAndBadValuesAreRefused()
    {
        auto &store = Platform::SettingsStore::standard();
        QVERIFY(!LocationManager::locationServicesEnabled());

        store.setValue(LocationManager::kDevicePositionKey, QStringLiteral("39.9,116.4"));
        QVERIFY(LocationManager::locationServicesEnabled());
        QCOMPARE(LocationManager::configuredPosition()->latitude(), 39.9);

        // The stored position is still 39.9,116.4 here, so reading 121.47 shows that the command
        // line wins. The value may follow as its own argument or after an equals sign.
        QVERIFY(LocationManager::configureFromArguments({ "zelvo", "--position", "31.23,121.47" }));
        QCOMPARE(LocationManager::configuredPosition()->longitude(), 121.47);
        QVERIFY(LocationManager::configureFromArguments({ "zelvo", "--position=22.5,114.05" }));
        QCOMPARE(LocationManager::configuredPosition()->latitude(), 22.5);

        // Has to be registered before the call that warns. It also makes the test fail if the
        // warning never comes.
        QTest::ignoreMessage(QtWarningMsg, "ignoring --position: expected LAT,LNG in degrees");
        QVERIFY(!LocationManager::configureFromArguments({ "zelvo", "--position", "somewhere" }));
        // A refused value leaves the previous position in force instead of clearing it.
        QCOMPARE(LocationManager::configuredPosition()->latitude(), 22.5);
        QTest::ignoreMessage(QtWarningMsg, "ignoring --position: expected LAT,LNG in degrees");
        QVERIFY(!LocationManager::configureFromArguments({ "zelvo", "--position" }));
        // Without a --position option there is nothing to refuse, so this counts as success and
        // gives no warning.
        QVERIFY(LocationManager::configureFromArguments({ "zelvo", "zelvoapp://x" }));

        // A broken stored value counts as none.
        LocationManager::setConfiguredPosition(std::nullopt);
        // The command-line position was cleared just before; otherwise it would hide the stored
        // text under test.
        store.setValue(LocationManager::kDevicePositionKey, QStringLiteral("garbage"));
        QVERIFY(!LocationManager::configuredPosition());
        QVERIFY(!LocationManager::locationServicesEnabled());
    }

    void fixedManagerAnswersEachRunAfterTheStartReturns()
    {
        LocationManager::setConfiguredPosition(QGeoCoordinate(31.23, 121.47));
        std::unique_ptr<LocationManager> manager(LocationManager::create());
        // The cast shows that create() chose the fixed manager because a position is configured.
        // The caller owns the result, hence the unique_ptr.
        QVERIFY(qobject_cast<Platform::FixedLocationManager *>(manager.get()));
        Recorder recorder;
        manager->setDelegate(&recorder);
        manager->startUpdatingLocation();
        // Nothing may arrive inside the start call; the fix comes once time has moved on.
        QVERIFY(recorder.fixes.isEmpty());
        ZVTest::advance(0.05);
        QCOMPARE(recorder.fixes.size(), 1);
        QCOMPARE(recorder.fixes[0], QGeoCoordinate(31.23, 121.47));

        // Stopped before the answer: nothing arrives.
        manager->stopUpdatingLocation();
        // Stopping has to cancel the answer already pending from this start, so the count stays at
        // the one fix from the first run.
        manager->startUpdatingLocation();
        manager->stopUpdatingLocation();
        ZVTest::advance(0.05);
        QCOMPARE(recorder.fixes.size(), 1);
    }

    void destroyedDelegateIsNotCalled()
    {
        LocationManager::setConfiguredPosition(QGeoCoordinate(1, 2));
        std::unique_ptr<LocationManager> manager(LocationManager::create());
        // The plain recorder is no QObject. This one is, so the manager can notice its deletion.
        struct QObjectRecorder : QObject, Recorder { };
        auto *delegate = new QObjectRecorder;
        manager->setDelegate(delegate);
        manager->startUpdatingLocation();
        delete delegate;
        ZVTest::advance(0.05);
        // The recorder is gone and cannot be asked, so the check is that the manager's pointer has
        // become null and that advancing time did not call through it.
        QVERIFY(!manager->delegate());
    }
};

QTEST_MAIN(tst_LocationManager)
#include "tst_LocationManager.moc"

/*
 * Drives a picker wheel through its programmatic and user-input paths and checks which row stops
 * it reports. A stub delegate supplies the rows of each column and records each reported stop, so
 * one list shows both wrong rows and unwanted reports. The wheel reads its rows on
 * reloadAllComponents, so each test changes the columns first and reloads afterwards. Animated
 * moves report only after the test clock has passed the settle time.
 */
#include "PickerWheel.h"
#include "TestEnvironment.h"

#include <QtTest>

using Platform::PickerWheel;

namespace {
struct Wheel : QObject, Platform::PickerWheelDelegate {
    QList<QStringList> columns;
    // Pairs of row and column, in the order reported.
    QList<QPair<int, int>> stops;
    int numberOfComponentsInPickerView(PickerWheel *) override { return int(columns.size()); }
    int numberOfRowsInComponent(PickerWheel *, int c) override { return int(columns.value(c).size()); }
    // QList::value gives an empty default for an index out of range, so an odd row or column
    // yields an empty title instead of an assertion.
    QString titleForRow(PickerWheel *, int r, int c) override { return columns.value(c).value(r); }
    void didSelectRow(PickerWheel *, int r, int c) override { stops.append({ r, c }); }
};

QStringList rows(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QString::number(i);
    return out;
}
} // namespace

class tst_PickerWheel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }

    void programmaticSelectionIsSilentAndClamped()
    {
        Wheel d;
        d.columns = { rows(10), rows(3) };
        PickerWheel wheel;
        wheel.setDelegate(&d);
        wheel.reloadAllComponents();
        QCOMPARE(wheel.size(), QSize(320, 216));
        QCOMPARE(wheel.numberOfComponents(), 2);
        wheel.selectRow(7, 0);
        // Column 1 has three rows, so 99 is clamped to the last index, 2.
        wheel.selectRow(99, 1);
        QCOMPARE(wheel.selectedRowInComponent(0), 7);
        QCOMPARE(wheel.selectedRowInComponent(1), 2);
        QVERIFY(d.stops.isEmpty());
        // A shorter list keeps the selection in range; an empty one has none.
        d.columns = { rows(4), {} };
        wheel.reloadAllComponents();
        QCOMPARE(wheel.selectedRowInComponent(0), 3);
        QCOMPARE(wheel.selectedRowInComponent(1), -1);
        // An empty column has no row to stop on, so even a user selection reports nothing.
        wheel.userSelectRow(0, 1);
        QVERIFY(d.stops.isEmpty());
    }

    void dragClickAndWheelStopOnARow()
    {
        Wheel d;
        d.columns = { rows(20) };
        PickerWheel wheel;
        wheel.setDelegate(&d);
        wheel.reloadAllComponents();
        wheel.show();

        // Dragging up by three rows, slowly, lands three rows on once the wheel has settled.
        QTest::mousePress(&wheel, Qt::LeftButton, {}, QPoint(160, 150));
        for (int step = 1; step <= 6; ++step) {
            ZVTest::advance(0.1);
            // Multiplying before halving keeps the sixth step at exactly three row heights.
            QTest::mouseMove(&wheel, QPoint(160, 150 - step * PickerWheel::kRowHeight / 2));
        }
        // The pointer rests for half a second before release, so the drag ends without recent
        // movement.
        ZVTest::advance(0.5);
        QTest::mouseMove(&wheel, QPoint(160, 150 - 3 * PickerWheel::kRowHeight));
        QTest::mouseRelease(&wheel, Qt::LeftButton, {}, QPoint(160, 150 - 3 * PickerWheel::kRowHeight));
        ZVTest::advance(PickerWheel::kSettleDuration + 0.02);
        QCOMPARE(d.stops, (QList<QPair<int, int>> { { 3, 0 } }));
        QVERIFY(!wheel.isSpinning(0));

        // A click on the row just below the bar picks it.
        QTest::mouseClick(&wheel, Qt::LeftButton, {}, QPoint(160, 108 + PickerWheel::kRowHeight));
        ZVTest::advance(PickerWheel::kSettleDuration + 0.02);
        QCOMPARE(d.stops.last(), (QPair<int, int>(4, 0)));

        // The wheel turns one row a notch; past the top it stops at the first row.
        QWheelEvent down(QPointF(160, 100), wheel.mapToGlobal(QPointF(160, 100)), {}, QPoint(0, -120), Qt::NoButton, {},
            Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&wheel, &down);
        ZVTest::advance(PickerWheel::kSettleDuration + 0.02);
        QCOMPARE(d.stops.last(), (QPair<int, int>(5, 0)));
        // With the last argument false the stop is reported at once, without advancing the clock;
        // row -5 becomes 0.
        wheel.userSelectRow(-5, 0, false);
        QCOMPARE(d.stops.last(), (QPair<int, int>(0, 0)));
    }
};

QTEST_MAIN(tst_PickerWheel)
#include "tst_PickerWheel.moc"

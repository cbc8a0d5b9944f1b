/*
 * Checks how times are worded for the user and how the theme color takes an alpha. The shared
 * clock is pinned to one instant and zone before every row, so the expected texts do not depend on
 * the machine or the day. Relative times also use the stored difference between device and server,
 * which init() clears and single rows set again. The date tests then move the device zone to show
 * that the same instant reads differently.
 */
#include "Clock.h"
#include "TestEnvironment.h"
#include "ZVDisplayHelper.h"
#include "ZVSettings.h"

#include <QTest>
#include <QTimeZone>

// Dates are given in the device's zone; the clock stands at a fixed local instant.
class tst_ZVDisplayHelper : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void themeColor();
    void relativeTime_data();
    void relativeTime();
    void dateText_data();
    void dateText();
    void followsTheDeviceZone();

private:
    const QTimeZone shanghai { QByteArrayLiteral("Asia/Shanghai") };
    // Wednesday 10 June 2026, 14:30:00 in Shanghai.
    const QDateTime now { QDate(2026, 6, 10), QTime(14, 30, 0), shanghai };
};

void tst_ZVDisplayHelper::initTestCase()
{
    ZVTest::useFreshEnvironment();
    // If the machine has no data for this zone, the run stops here, since Qt Test runs no test
    // function after a failed initTestCase.
    QVERIFY(shanghai.isValid());
}

// Runs before every row, so a zone or an offset set by one row does not reach the next.
void tst_ZVDisplayHelper::init()
{
    auto &clock = Platform::Clock::instance();
    clock.setTimeZone(shanghai);
    clock.setNow(now);
    ZVSettings::remove(ZVSettings::serverTimeAddition);
}

void tst_ZVDisplayHelper::themeColor()
{
    // The alpha changes the opacity only.
    const QColor c = ZVDisplayHelper::themeColor(1.0f);
    QCOMPARE(c.alphaF(), 1.0f);
    // 0.5 of 255 is 127.5, which rounds up to 128.
    QCOMPARE(ZVDisplayHelper::themeColor(0.5f).alpha(), 128);
    QCOMPARE(ZVDisplayHelper::themeColor(0.0f).alpha(), 0);
    QCOMPARE(ZVDisplayHelper::themeColor(0.3f).rgb(), c.rgb());
}

void tst_ZVDisplayHelper::relativeTime_data()
{
    QTest::addColumn<double>("secondsAgo"); // by the device clock
    QTest::addColumn<int>("serverTimeAddition");
    QTest::addColumn<QString>("expected");
    QTest::newRow("just now") << 0.0 << 0 << QStringLiteral("刚刚");
    // Anything under a full minute is "just now"; the row at 60.0 has the first minute count.
    QTest::newRow("59.9 s") << 59.9 << 0 << QStringLiteral("刚刚");
    QTest::newRow("60 s") << 60.0 << 0 << QStringLiteral("1分钟前");
    QTest::newRow("119 s") << 119.0 << 0 << QStringLiteral("1分钟前");
    QTest::newRow("3599 s") << 3599.0 << 0 << QStringLiteral("59分钟前");
    QTest::newRow("3600 s") << 3600.0 << 0 << QStringLiteral("1小时前");
    // Units are cut, not rounded: 86399 / 3600 is just under 24 and reads as 23 hours.
    QTest::newRow("a day less a second") << 86399.0 << 0 << QStringLiteral("23小时前");
    // From 86400 seconds on the wording changes to the date itself, here 14:30 on 9 June.
    QTest::newRow("a day: the date text") << 86400.0 << 0 << QStringLiteral("06月09日");
    QTest::newRow("25 hours: month and day") << 90000.0 << 0 << QStringLiteral("06月09日");
    // A date ahead of the clock gives a negative age and is shown as "just now".
    QTest::newRow("future") << -3600.0 << 0 << QStringLiteral("刚刚");
    // The offset is device minus server, so it is taken off the age: 80 - 30 = 50 seconds, still
    // under a minute.
    QTest::newRow("device 30 s ahead: 80 s is 50 s") << 80.0 << 30 << QStringLiteral("刚刚");
    QTest::newRow("device 30 s ahead: 90 s is 60 s") << 90.0 << 30 << QStringLiteral("1分钟前");
    QTest::newRow("device 60 s behind: 10 s is 70 s") << 10.0 << -60 << QStringLiteral("1分钟前");
    // The device measures 86370 seconds, and 86370 + 60 = 86430 passes the one-day limit. The date
    // shown is still that of 9 June.
    QTest::newRow("device 60 s behind: 23:59:30 is a day") << 86370.0 << -60 << QStringLiteral("06月09日");
}

void tst_ZVDisplayHelper::relativeTime()
{
    QFETCH(double, secondsAgo);
    QFETCH(int, serverTimeAddition);
    QFETCH(QString, expected);
    // Rows with 0 leave the setting absent, so they also cover a device that has no stored offset.
    if (serverTimeAddition != 0)
        ZVSettings::setServerTimeAddition(serverTimeAddition);
    const QDateTime date = now.addMSecs(-qint64(secondsAgo * 1000));
    QCOMPARE(ZVDisplayHelper::relativeTimeText(date), expected);
}

void tst_ZVDisplayHelper::dateText_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("expected");
    // Today begins at midnight inclusive, so 00:00:00 already gets the time form.
    QTest::newRow("midnight today") << QDateTime(QDate(2026, 6, 10), QTime(0, 0), shanghai) << "00:00:00";
    QTest::newRow("a second before midnight")
        << QDateTime(QDate(2026, 6, 9), QTime(23, 59, 59), shanghai) << QStringLiteral("06月09日");
    QTest::newRow("later today") << QDateTime(QDate(2026, 6, 10), QTime(21, 5, 7), shanghai) << "21:05:07";
    // There is no upper bound: a date of tomorrow shows its time without the day.
    QTest::newRow("tomorrow is at or after today")
        << QDateTime(QDate(2026, 6, 11), QTime(8, 0), shanghai) << "08:00:00";
    // The year is left out from the first instant of the current year on; one second earlier, in
    // the next row, it appears.
    QTest::newRow("1 January, midnight") << QDateTime(QDate(2026, 1, 1), QTime(0, 0), shanghai)
                                         << QStringLiteral("01月01日");
    QTest::newRow("last second of last year")
        << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59), shanghai) << QStringLiteral("2025年12月31日");
    QTest::newRow("epoch") << QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc()) << QStringLiteral("1970年01月01日");
    // A UTC date is shown in the device's zone: 17:00 UTC on 9 June is 01:00 on 10 June.
    QTest::newRow("utc date, shown locally")
        << QDateTime(QDate(2026, 6, 9), QTime(17, 0), QTimeZone::utc()) << "01:00:00";
}

void tst_ZVDisplayHelper::dateText()
{
    QFETCH(QDateTime, date);
    QFETCH(QString, expected);
    QCOMPARE(ZVDisplayHelper::dateText(date), expected);
}

void tst_ZVDisplayHelper::followsTheDeviceZone()
{
    // 14:30 in Shanghai is 06:30 UTC, and 23:30 the day before in Los Angeles.
    const QDateTime date(QDate(2026, 6, 10), QTime(1, 0), shanghai); // 17:00 UTC on 9 June
    // The date is the same instant throughout; just the device zone changes. In Shanghai it falls
    // after midnight of the current day.
    QCOMPARE(ZVDisplayHelper::dateText(date), QStringLiteral("01:00:00"));
    Platform::Clock::instance().setTimeZone(QTimeZone(QByteArrayLiteral("America/Los_Angeles")));
    // In Los Angeles 17:00 UTC is 10:00 on 9 June, and there it is still 9 June, so the time form
    // stays.
    QCOMPARE(ZVDisplayHelper::dateText(date), QStringLiteral("10:00:00"));
    Platform::Clock::instance().setTimeZone(QTimeZone::utc());
    // In UTC the clock says 10 June, which puts 17:00 on 9 June on the day before, so the date
    // form appears.
    QCOMPARE(ZVDisplayHelper::dateText(date), QStringLiteral("06月09日"));
}

QTEST_MAIN(tst_ZVDisplayHelper)
#include "tst_ZVDisplayHelper.moc"

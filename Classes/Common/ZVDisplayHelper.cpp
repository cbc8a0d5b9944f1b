/*
 * Turns dates into short texts by testing the most recent case first, with relativeTimeText
 * passing anything a day or older to dateText, and supplies the accent colour.
 */
#include "ZVDisplayHelper.h"

#include "Clock.h"
#include "StyleSheet.h"
#include "ZVSettings.h"

QColor ZVDisplayHelper::themeColor(float alpha)
{
    QColor color = Platform::StyleSheet::app().color(QStringLiteral("accent"));
    color.setAlphaF(qBound(0.0f, alpha, 1.0f));
    return color;
}

QString ZVDisplayHelper::dateText(const QDateTime &date)
{
    const auto &clock = Platform::Clock::instance();
    const QTimeZone zone = clock.timeZone();
    const QDate today = clock.now().toTimeZone(zone).date();
    const QDateTime local = date.toTimeZone(zone);
    // Compares instants, so the date may carry any time zone; only the midnight is the device's.
    if (date >= today.startOfDay(zone))
        return local.toString(QStringLiteral("HH:mm:ss"));
    // The calendar year decides: on 2 January, 31 December already shows its year.
    if (date >= QDate(today.year(), 1, 1).startOfDay(zone))
        return local.toString(QStringLiteral("MM月dd日"));
    return local.toString(QStringLiteral("yyyy年MM月dd日"));
}

QString ZVDisplayHelper::relativeTimeText(const QDateTime &date)
{
    const QDateTime now = Platform::Clock::instance().now();
    // Device clock minus server clock: taking it off gives the server's idea of the time gone.
    const double elapsed = date.msecsTo(now) / 1000.0 - double(ZVSettings::serverTimeAdditionValue());
    // With the device 30 s ahead, a date 80 s back on its clock counts as 50 s and lands here.
    if (elapsed < 60)
        return QStringLiteral("刚刚");
    if (elapsed < 3600)
        return QStringLiteral("%1分钟前").arg(int(elapsed / 60));
    if (elapsed < 86400)
        return QStringLiteral("%1小时前").arg(int(elapsed / 3600));
    return dateText(date);
}

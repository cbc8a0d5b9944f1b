#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>

// Small helpers that screens share: the theme colour and the texts for dates. Times are
// read in the device time zone and "now" comes from the shared clock.
class ZVDisplayHelper {
public:
    ZVDisplayHelper() = delete;

    // Red 32, green 188, blue 181 with the given opacity (0 to 1).
    static QColor themeColor(float alpha = 1.0f);

    // "HH:mm:ss" for today (or later), "MM月dd日" earlier this year, "yyyy年MM月dd日" before.
    static QString dateText(const QDateTime &date);

    // How long ago by the server's clock: "刚刚" (also for the future), "%d分钟前", "%d小时前",
    // and the date text from a day on.
    static QString relativeTimeText(const QDateTime &date);
};

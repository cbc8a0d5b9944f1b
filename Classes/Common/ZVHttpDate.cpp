/*
 * Turns the text of an HTTP date into a UTC QDateTime, or an invalid one as soon as a part does
 * not fit. parse cuts the value into six blank-separated parts, then passes them to small helpers
 * for the names, the fixed-width numbers and the zone. The parts are views into the caller's
 * bytes, so nothing is copied and none of them may outlive the call. The weekday must be a real
 * day name but is not compared with the date.
 */
#include "ZVHttpDate.h"

#include <QTimeZone>

namespace {

// Gives 1 to 12, with 0 kept for "no such month", which parse tests together with the clock.
int monthFromName(QByteArrayView name)
{
    static const char *const months[]
        = { "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec" };
    if (name.size() != 3)
        return 0;
    for (int i = 0; i < 12; ++i) {
        if (name.compare(QByteArrayView(months[i], 3), Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

bool isDayName(QByteArrayView name)
{
    static const char *const days[] = { "mon", "tue", "wed", "thu", "fri", "sat", "sun" };
    for (const char *d : days) {
        if (name.compare(QByteArrayView(d, 3), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Accepts digits only, so a sign or blank inside a field fails. `out` is written only on success,
// and callers ask for at most four digits, so the sum cannot overflow an int.
bool readNumber(QByteArrayView text, int minDigits, int maxDigits, int *out)
{
    if (text.size() < minDigits || text.size() > maxDigits)
        return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    *out = v;
    return true;
}

// Seconds east of GMT for a zone written as GMT, UTC, UT, Z, GMT+8, GMT+08:00 or +0800.
bool zoneOffset(QByteArrayView zone, int *seconds)
{
    if (zone == "Z") {
        *seconds = 0;
        return true;
    }
    QByteArrayView rest = zone;
    bool named = false;
    // UTC has to be tried before UT: otherwise "UTC" would match UT, leave "C" and fail the sign
    // test below.
    for (const char *prefix : { "GMT", "UTC", "UT" }) {
        if (rest.startsWith(QByteArrayView(prefix))) {
            rest = rest.sliced(qstrlen(prefix));
            named = true;
            break;
        }
    }
    if (rest.isEmpty()) {
        *seconds = 0;
        // A bare name such as "GMT" means offset zero; an empty zone without a name is refused.
        return named;
    }
    const int sign = rest.front() == '+' ? 1 : rest.front() == '-' ? -1 : 0;
    if (sign == 0)
        return false;
    rest = rest.sliced(1);
    int hours = 0;
    int minutes = 0;
    // Three shapes follow the sign: with a colon ("08:00"), hours alone ("8"), or with the last
    // two digits as minutes. "+0800" splits into 08 and 00 and gives 28800 seconds.
    const qsizetype colon = rest.indexOf(':');
    if (colon >= 0) {
        if (!readNumber(rest.first(colon), 1, 2, &hours) || !readNumber(rest.sliced(colon + 1), 2, 2, &minutes))
            return false;
    } else if (rest.size() <= 2) {
        if (!readNumber(rest, 1, 2, &hours))
            return false;
    } else if (!readNumber(rest.first(rest.size() - 2), 1, 2, &hours) || !readNumber(rest.last(2), 2, 2, &minutes)) {
        return false;
    }
    if (hours > 23 || minutes > 59)
        return false;
    *seconds = sign * (hours * 3600 + minutes * 60);
    return true;
}

} // namespace

QDateTime ZVHttpDate::parse(const QByteArray &value)
{
    // "EEE, dd MMM yyyy HH:mm:ss z" in English names. Read in place: it runs on every reply.
    QByteArrayView parts[6];
    int count = 0;
    QByteArrayView rest(value);
    while (!rest.isEmpty()) {
        const qsizetype start = [&] {
            qsizetype i = 0;
            while (i < rest.size() && (rest.at(i) == ' ' || rest.at(i) == '\t'))
                ++i;
            return i;
        }();
        rest = rest.sliced(start);
        if (rest.isEmpty())
            break;
        qsizetype end = 0;
        while (end < rest.size() && rest.at(end) != ' ' && rest.at(end) != '\t')
            ++end;
        // A seventh part is refused here, before it could be written past the end of the array.
        if (count == 6)
            return {};
        parts[count++] = rest.first(end);
        rest = rest.sliced(end);
    }
    if (count != 6)
        return {};
    const QByteArrayView dayName = parts[0];
    if (dayName.size() != 4 || !dayName.endsWith(',') || !isDayName(dayName.first(3)))
        return {};
    int day = 0;
    int year = 0;
    if (!readNumber(parts[1], 1, 2, &day) || !readNumber(parts[3], 4, 4, &year))
        return {};
    const int month = monthFromName(parts[2]);
    const QByteArrayView clock = parts[4];
    int hour = 0;
    int minute = 0;
    int second = 0;
    // The size test comes first, so the fixed positions read after it are in range.
    if (month == 0 || clock.size() != 8 || clock.at(2) != ':' || clock.at(5) != ':'
        || !readNumber(clock.first(2), 2, 2, &hour) || !readNumber(clock.sliced(3, 2), 2, 2, &minute)
        || !readNumber(clock.sliced(6, 2), 2, 2, &second))
        return {};
    int offset = 0;
    if (!zoneOffset(parts[5], &offset))
        return {};
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // Catches what the digit checks let through, such as 31 February or hour 24.
    if (!date.isValid() || !time.isValid())
        return {};
    // The offset is east of GMT, so it is subtracted: 08:49:37 GMT+8 becomes 00:49:37 UTC.
    return QDateTime(date, time, QTimeZone::utc()).addSecs(-offset);
}

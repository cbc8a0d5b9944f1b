/*
 * Turns the loosely typed members of a JSON object into C++ values. A keyed reader looks its
 * member up with find(), gives the default if there is none, and otherwise converts by JSON type;
 * the static readers hold the conversions that also serve a value already in hand. Numbers go
 * through the local helpers, which clamp where a plain cast would overflow, and texts read as
 * numbers go to ZVText. The default of a numeric reader thus covers missing, null, array and
 * object members, but not a text without digits.
 */
#include "ZVDictionary.h"

#include "ZVText.h"

#include <QTimeZone>

#include <array>
#include <cmath>
#include <limits>

namespace {

// Lets find() treat a UTF-8 key as Latin-1: the two encodings agree below 0x80 only.
bool isAscii(QUtf8StringView s)
{
    for (const char c : s) {
        // Plain char may be signed, and then bytes from 0x80 up would be negative and slip past
        // the test.
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Converting a double outside the range of qint64 is undefined, so the bounds are tested first.
// 2^63 is one more than the largest qint64, hence >=, while -2^63 fits exactly, hence <.
qint64 saturatedFromDouble(double d)
{
    // Beyond the range the largest or smallest value; a fraction truncates toward zero.
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (std::isnan(d))
        return 0;
    if (d >= limit)
        return std::numeric_limits<qint64>::max();
    if (d < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(d);
}

// 3000000000 gives 2147483647 instead of wrapping to a negative number.
int clampToInt(qint64 n)
{
    if (n > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (n < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(n);
}

// 1e39 gives the largest float. A NaN fails both comparisons and stays NaN.
float clampToFloat(double d)
{
    constexpr double maxFloat = std::numeric_limits<float>::max();
    if (d > maxFloat)
        return std::numeric_limits<float>::max();
    if (d < -maxFloat)
        return -std::numeric_limits<float>::max();
    return static_cast<float>(d);
}

// A JSON number as a 64-bit integer, exactly when it was parsed as one.
qint64 longlongFromNumber(QJsonValueConstRef v)
{
    if (v.isBool())
        return v.toBool() ? 1 : 0;
    // toInteger() returns the sentinel for a number it cannot give exactly. 2.5 then goes through
    // the double and becomes 2, while 9007199254740993 parsed as an integer keeps its last digit,
    // which a double would lose. A true -2^63 equals the sentinel, but the double route gives the
    // same value.
    const qint64 sentinel = std::numeric_limits<qint64>::min();
    const qint64 n = v.toInteger(sentinel);
    if (n != sentinel)
        return n;
    return saturatedFromDouble(v.toDouble());
}

double doubleFromNumber(QJsonValueConstRef v)
{
    if (v.isBool())
        return v.toBool() ? 1 : 0;
    return v.toDouble();
}

// The texts of small whole numbers (ages, heights, states, flags), made once and shared by
// every record that reads one.
QString smallNumberText(qint64 n)
{
    constexpr qint64 count = 1024;
    static const std::array<QString, count> texts = [] {
        std::array<QString, count> t;
        for (qint64 i = 0; i < count; ++i)
            t[size_t(i)] = QString::number(i);
        return t;
    }();
    // 0 to 1023 share the text in the table; -1 or 1024 gets a new one.
    return n >= 0 && n < count ? texts[size_t(n)] : QString::number(n);
}

template <typename Value> QString numberText(const Value &v)
{
    if (v.isBool())
        return smallNumberText(v.toBool() ? 1 : 0);
    const qint64 sentinel = std::numeric_limits<qint64>::min();
    const qint64 n = v.toInteger(sentinel);
    // The second test lets a real -2^63 through as a whole number, although it equals the
    // sentinel. What remains is a fraction or too large: 170.5 gives "170.5" and 1e20 gives
    // "100000000000000000000".
    if (n != sentinel || v.toDouble() == -9223372036854775808.0)
        return smallNumberText(n);
    // Plain decimals, no exponent, as few digits as give back the same double.
    return QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest);
}

} // namespace

// toObject() gives an empty object for any other kind of value, so lookups find nothing;
// m_isObject tells that case from an object that is really empty.
ZVDictionary::ZVDictionary(const QJsonValue &value)
    : m_object(value.toObject())
    , m_isObject(value.isObject())
{
}

ZVDictionary::ZVDictionary(const QJsonObject &object)
    : m_object(object)
    , m_isObject(true)
{
}

QDateTime ZVDictionary::epoch()
{
    return QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
}

// visit() hands over the key in its own encoding. An ASCII literal is looked up as Latin-1 without
// building a QString; only other UTF-8 keys are converted first.
QJsonObject::const_iterator ZVDictionary::find(QAnyStringView key) const
{
    return key.visit([this](auto k) {
        using View = decltype(k);
        if constexpr (std::is_same_v<View, QUtf8StringView>) {
            if (isAscii(k))
                return m_object.constFind(QLatin1StringView(k.data(), k.size()));
            return m_object.constFind(k.toString());
        } else {
            return m_object.constFind(k);
        }
    });
}

QJsonValue ZVDictionary::getValidValueFromDic(QAnyStringView key, QJsonValue::Type expectType) const
{
    const auto it = find(key);
    if (it == m_object.constEnd())
        return QJsonValue(QJsonValue::Undefined);
    const QJsonValue::Type type = it.value().type();
    if (type == QJsonValue::Null)
        return QJsonValue(QJsonValue::Undefined);
    // The kind must match: unlike in the numeric readers, the text "5" is not accepted where a
    // Double is expected.
    if (type == expectType)
        return it.value();
    // A boolean counts as a number.
    if (expectType == QJsonValue::Double && type == QJsonValue::Bool)
        return QJsonValue(qint64(it.value().toBool() ? 1 : 0));
    return QJsonValue(QJsonValue::Undefined);
}

QString ZVDictionary::textFromNumber(const QJsonValue &number)
{
    return numberText(number);
}

QString ZVDictionary::getValidStringValueFromDic(QAnyStringView key, const QString &defaultValue) const
{
    const auto it = find(key);
    if (it == m_object.constEnd())
        return defaultValue;
    return stringValue(it.value(), defaultValue);
}

QString ZVDictionary::stringValue(QJsonValueConstRef v, const QString &defaultValue)
{
    switch (v.type()) {
    case QJsonValue::String: {
        QString s = v.toString();
        // The comparison is case-sensitive, so "NULL" is returned as an ordinary text.
        if (s.isEmpty() || s == QLatin1StringView("null"))
            return defaultValue;
        return s;
    }
    case QJsonValue::Double:
    case QJsonValue::Bool:
        return numberText(v);
    default:
        return defaultValue;
    }
}

int ZVDictionary::getValidIntValueFromDic(QAnyStringView key, int defaultValue) const
{
    const auto it = find(key);
    if (it == m_object.constEnd())
        return defaultValue;
    const QJsonValueConstRef v = it.value();
    switch (v.type()) {
    case QJsonValue::String:
        // Once the member is a text the default plays no part, even if the text is empty.
        return ZVText::intValue(v.toString());
    case QJsonValue::Double:
    case QJsonValue::Bool:
        // Read as 64 bits first, so that a large number is clamped and not cut to its low bits.
        return clampToInt(longlongFromNumber(v));
    default:
        return defaultValue;
    }
}

QString ZVDictionary::sharedStringValue(QJsonValueConstRef value)
{
    QString text = stringValue(value);
    // The empty text has to leave here because the placing below reads its first character. Long
    // texts are returned without being kept.
    if (text.isEmpty() || text.size() > 32)
        return text;
    // A small direct-mapped table, one per thread: a hit costs a hash and a compare and keeps
    // one more record from holding a copy of its own.
    constexpr size_t slots = 256;
    thread_local std::array<QString, slots> recent;
    // Placed by length and three characters: cheap, and the compare below settles it.
    const qsizetype n = text.size();
    // The text "8" gives 31 + 392 + 168 + 56 = 647, and 647 & 255 is slot 135. The mask works as a
    // remainder only while `slots` is a power of two.
    const size_t place = size_t(n) * 31u + text.at(0).unicode() * 7u + text.at(n / 2).unicode() * 3u
        + text.at(n - 1).unicode();
    QString &slot = recent[place & (slots - 1)];
    if (slot == text)
        return slot;
    // A different text in the same slot is simply replaced, so the table never grows; strings
    // handed out earlier keep their own reference to the data.
    slot = text;
    return text;
}

qint64 ZVDictionary::getValidLonglongValueFromDic(QAnyStringView key, qint64 defaultValue) const
{
    const auto it = find(key);
    if (it == m_object.constEnd())
        return defaultValue;
    return longlongValue(it.value(), defaultValue);
}

qint64 ZVDictionary::longlongValue(QJsonValueConstRef v, qint64 defaultValue)
{
    switch (v.type()) {
    case QJsonValue::String:
        return ZVText::integerValue(v.toString());
    case QJsonValue::Double:
    case QJsonValue::Bool:
        return longlongFromNumber(v);
    default:
        return defaultValue;
    }
}

float ZVDictionary::getValidFloatValueFromDic(QAnyStringView key, float defaultValue) const
{
    const auto it = find(key);
    if (it == m_object.constEnd())
        return defaultValue;
    const QJsonValueConstRef v = it.value();
    switch (v.type()) {
    case QJsonValue::String:
        return ZVText::floatValue(v.toString());
    case QJsonValue::Double:
    case QJsonValue::Bool:
        return clampToFloat(doubleFromNumber(v));
    default:
        return defaultValue;
    }
}

bool ZVDictionary::getValidBoolValueFromDic(QAnyStringView key, bool defaultValue) const
{
    // The default travels as text, so a missing, null or empty member yields it. The numbers 1 and
    // true read as "1"; 2 or "yes" gives false even when the default is true.
    const QString text
        = getValidStringValueFromDic(key, defaultValue ? QStringLiteral("true") : QStringLiteral("false"));
    return text.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0 || text == QLatin1StringView("1");
}

QJsonArray ZVDictionary::getValidArrayValueFromDic(QAnyStringView key) const
{
    const auto it = find(key);
    // A missing member and one of another kind both look like an empty array to the caller.
    if (it == m_object.constEnd() || !it.value().isArray())
        return QJsonArray();
    return it.value().toArray();
}

QJsonObject ZVDictionary::getValidDicValueFromDic(QAnyStringView key) const
{
    const auto it = find(key);
    // As for arrays: the empty object stands for every member that is not an object.
    if (it == m_object.constEnd() || !it.value().isObject())
        return QJsonObject();
    return it.value().toObject();
}

QDateTime ZVDictionary::getValidDateValueFromDic(QAnyStringView key, const QDateTime &defaultValue) const
{
    const auto it = find(key);
    if (it == m_object.constEnd())
        return defaultValue;
    return dateValue(it.value(), defaultValue);
}

QDateTime ZVDictionary::dateValue(QJsonValueConstRef value, const QDateTime &defaultValue)
{
    // An unreadable value becomes 0 here and so joins the cases that give the default.
    const qint64 ms = longlongValue(value, 0);
    if (ms <= 0)
        return defaultValue;
    // The division drops the milliseconds: 1700000000999 becomes second 1700000000, and 1 to 999
    // give 1970 itself.
    const QDateTime date = QDateTime::fromSecsSinceEpoch(ms / 1000, Qt::UTC);
    return date.isValid() ? date : defaultValue;
}

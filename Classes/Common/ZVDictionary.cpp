#include "ZVDictionary.h"

#include "ZVText.h"

#include <QTimeZone>

#include <cmath>
#include <limits>

namespace {

bool isAscii(QUtf8StringView s)
{
    for (const char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

qint64 saturatedFromDouble(double d)
{
    // Beyond the range the largest or smallest value; a fraction truncates toward zero.
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (std::isnan(d))
        return 0;
    if (d >= limit)
        return std::numeric_limits<qint64>::max();
    if (d < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(d);
}

int clampToInt(qint64 n)
{
    if (n > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (n < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(n);
}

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
qint64 longlongFromNumber(const QJsonValue &v)
{
    if (v.isBool())
        return v.toBool() ? 1 : 0;
    const qint64 sentinel = std::numeric_limits<qint64>::min();
    const qint64 n = v.toInteger(sentinel);
    if (n != sentinel)
        return n;
    return saturatedFromDouble(v.toDouble());
}

double doubleFromNumber(const QJsonValue &v)
{
    if (v.isBool())
        return v.toBool() ? 1 : 0;
    return v.toDouble();
}

} // namespace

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

QJsonValue ZVDictionary::lookup(QAnyStringView key) const
{
    if (!m_isObject)
        return QJsonValue(QJsonValue::Undefined);
    return key.visit([this](auto k) -> QJsonValue {
        using View = decltype(k);
        if constexpr (std::is_same_v<View, QUtf8StringView>) {
            if (isAscii(k))
                return m_object.value(QLatin1StringView(k.data(), k.size()));
            return m_object.value(k.toString());
        } else {
            return m_object.value(k);
        }
    });
}

QJsonValue ZVDictionary::getValidValueFromDic(QAnyStringView key, QJsonValue::Type expectType) const
{
    const QJsonValue v = lookup(key);
    if (v.isUndefined() || v.isNull())
        return QJsonValue(QJsonValue::Undefined);
    if (v.type() == expectType)
        return v;
    // A boolean counts as a number.
    if (expectType == QJsonValue::Double && v.isBool())
        return QJsonValue(qint64(v.toBool() ? 1 : 0));
    return QJsonValue(QJsonValue::Undefined);
}

QString ZVDictionary::textFromNumber(const QJsonValue &v)
{
    if (v.isBool())
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    const qint64 sentinel = std::numeric_limits<qint64>::min();
    const qint64 n = v.toInteger(sentinel);
    if (n != sentinel)
        return QString::number(n);
    // Plain decimals, no exponent, as few digits as give back the same double.
    return QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest);
}

QString ZVDictionary::getValidStringValueFromDic(QAnyStringView key, const QString &defaultValue) const
{
    const QJsonValue v = lookup(key);
    if (v.isString()) {
        QString s = v.toString();
        if (s.isEmpty() || s == QLatin1StringView("null"))
            return defaultValue;
        return s;
    }
    if (v.isDouble() || v.isBool())
        return textFromNumber(v);
    return defaultValue;
}

int ZVDictionary::getValidIntValueFromDic(QAnyStringView key, int defaultValue) const
{
    const QJsonValue v = lookup(key);
    if (v.isString())
        return ZVText::intValue(v.toString());
    if (v.isDouble() || v.isBool())
        return clampToInt(longlongFromNumber(v));
    return defaultValue;
}

qint64 ZVDictionary::getValidLonglongValueFromDic(QAnyStringView key, qint64 defaultValue) const
{
    const QJsonValue v = lookup(key);
    if (v.isString())
        return ZVText::integerValue(v.toString());
    if (v.isDouble() || v.isBool())
        return longlongFromNumber(v);
    return defaultValue;
}

float ZVDictionary::getValidFloatValueFromDic(QAnyStringView key, float defaultValue) const
{
    const QJsonValue v = lookup(key);
    if (v.isString())
        return ZVText::floatValue(v.toString());
    if (v.isDouble() || v.isBool())
        return clampToFloat(doubleFromNumber(v));
    return defaultValue;
}

bool ZVDictionary::getValidBoolValueFromDic(QAnyStringView key, bool defaultValue) const
{
    const QString text = getValidStringValueFromDic(key, defaultValue ? QStringLiteral("true") : QStringLiteral("false"));
    return text.compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0 || text == QLatin1StringView("1");
}

QJsonArray ZVDictionary::getValidArrayValueFromDic(QAnyStringView key) const
{
    const QJsonValue v = lookup(key);
    return v.isArray() ? v.toArray() : QJsonArray();
}

QJsonObject ZVDictionary::getValidDicValueFromDic(QAnyStringView key) const
{
    const QJsonValue v = lookup(key);
    return v.isObject() ? v.toObject() : QJsonObject();
}

QDateTime ZVDictionary::getValidDateValueFromDic(QAnyStringView key, const QDateTime &defaultValue) const
{
    const qint64 ms = getValidLonglongValueFromDic(key, 0);
    if (ms <= 0)
        return defaultValue;
    const QDateTime date = QDateTime::fromSecsSinceEpoch(ms / 1000, Qt::UTC);
    return date.isValid() ? date : defaultValue;
}

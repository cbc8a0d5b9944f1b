#pragma once

#include <QAnyStringView>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Typed, never-failing readers over one JSON object of a service reply. Values may come as
// numbers or as texts, as null or not at all; whatever cannot be read gives the default.
// Built on anything that is not an object, every reader gives its default.
//
// Cheap to make and copy (the object is implicitly shared). Keys may be literals ("uid"),
// QString, QLatin1StringView or QStringView; literal keys are ASCII.
class ZVDictionary {
public:
    ZVDictionary() = default;
    ZVDictionary(const QJsonValue &value); // NOLINT: implicit by design
    ZVDictionary(const QJsonObject &object); // NOLINT: implicit by design

    // Whether this was built on a JSON object.
    bool isValid() const { return m_isObject; }
    const QJsonObject &object() const { return m_object; }

    // The raw value for `key` if it has the expected kind, Undefined otherwise
    // (a missing key and null give Undefined whatever kind is asked for).
    QJsonValue getValidValueFromDic(QAnyStringView key, QJsonValue::Type expectType) const;

    // A text other than "" and "null"; a number gives its decimal text (true 1, false 0).
    QString getValidStringValueFromDic(QAnyStringView key, const QString &defaultValue = {}) const;

    // A text is read by its longest numeric prefix (no digits: 0, beyond range: saturated);
    // a number is converted, fractions truncated toward zero.
    int getValidIntValueFromDic(QAnyStringView key, int defaultValue = 0) const;
    qint64 getValidLonglongValueFromDic(QAnyStringView key, qint64 defaultValue = 0) const;
    float getValidFloatValueFromDic(QAnyStringView key, float defaultValue = 0) const;

    // True exactly when the value reads as the text "true" or "1", in any case.
    bool getValidBoolValueFromDic(QAnyStringView key, bool defaultValue = false) const;

    QJsonArray getValidArrayValueFromDic(QAnyStringView key) const;
    QJsonObject getValidDicValueFromDic(QAnyStringView key) const;

    // Milliseconds since 1970 (UTC), to the whole second; 0 or less gives the default.
    QDateTime getValidDateValueFromDic(QAnyStringView key, const QDateTime &defaultValue = epoch()) const;

    static QDateTime epoch();

    // A JSON number (or boolean) as text: integers without fraction, others in plain decimals.
    static QString textFromNumber(const QJsonValue &number);

    // The readers above, applied to one value already in hand (as a one-pass reader over an
    // object's members has it). Each gives what the keyed reader gives for a member with
    // that value.
    static QString stringValue(QJsonValueConstRef value, const QString &defaultValue = {});
    // stringValue for fields whose values repeat from record to record (a city, a daily hour,
    // a list of offers): equal texts read one after another share one copy.
    static QString sharedStringValue(QJsonValueConstRef value);
    static qint64 longlongValue(QJsonValueConstRef value, qint64 defaultValue = 0);
    static QDateTime dateValue(QJsonValueConstRef value, const QDateTime &defaultValue = epoch());

private:
    // Reads through the object's own storage: no value is copied out unless asked for.
    QJsonObject::const_iterator find(QAnyStringView key) const;

    QJsonObject m_object;
    bool m_isObject = false;
};

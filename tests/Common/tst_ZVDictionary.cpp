/*
 * Checks how values of uncertain type are read out of a JSON object, and how plain texts are read
 * as numbers and booleans. Most tests are table driven: a row holds the JSON of one value,
 * dicWith() wraps it under the key "k", and the test body reads it through one typed getter with a
 * default. The tables set out where the getters differ, above all whether an empty or unreadable
 * value yields the default or zero. The later tests cover containers, lookup by type, dictionaries
 * built from something other than an object, and key types. No state is shared between rows, so
 * they can run in any order.
 */
#include "ZVDictionary.h"
#include "ZVText.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

#include <limits>

namespace {

// The object {"k": <valueJson>}; an empty valueJson leaves the key out.
ZVDictionary dicWith(const QByteArray &valueJson)
{
    // The value is pasted in as raw JSON text, so a row controls the exact spelling, such as 25.0
    // against 25, and large integers go through the parser as they would in a reply.
    const QByteArray text = valueJson.isEmpty() ? QByteArray("{}") : "{\"k\":" + valueJson + "}";
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    // A typing mistake in a row would otherwise give an empty object and pass as a missing key;
    // qFatal aborts the whole run instead.
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture %s", text.constData());
    return ZVDictionary(doc.object());
}

constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();
constexpr int intMax = std::numeric_limits<int>::max();
constexpr int intMin = std::numeric_limits<int>::min();

} // namespace

// Each _data slot fills the table for the slot of the same name, which Qt Test then runs once per
// row.
class tst_ZVDictionary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stringValue_data();
    void stringValue();
    void intValue_data();
    void intValue();
    void longlongValue_data();
    void longlongValue();
    void floatValue_data();
    void floatValue();
    void boolValue_data();
    void boolValue();
    void dateValue_data();
    void dateValue();
    void containers();
    void typedLookup();
    void notAnObject_data();
    void notAnObject();
    void keyForms();
    void textReadings_data();
    void textReadings();
};

void tst_ZVDictionary::stringValue_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<QString>("expected");
    const QString d = QStringLiteral("D");
    QTest::newRow("text") << QByteArray("\"abc\"") << d << "abc";
    QTest::newRow("text kept unchanged") << QByteArray("\" a b \"") << d << " a b ";
    QTest::newRow("chinese") << QByteArray("\"约会\"") << d << QStringLiteral("约会");
    QTest::newRow("missing") << QByteArray() << d << "D";
    // A null QString compares equal to an empty one, so this row accepts either as the result.
    QTest::newRow("missing, no default") << QByteArray() << QString() << "";
    QTest::newRow("null") << QByteArray("null") << d << "D";
    QTest::newRow("null, no default") << QByteArray("null") << QString() << "";
    // The four letters null in quotes count as no value. The match is case sensitive, as the next
    // row shows.
    QTest::newRow("text null") << QByteArray("\"null\"") << d << "D";
    QTest::newRow("text NULL is a text") << QByteArray("\"NULL\"") << d << "NULL";
    // For strings an empty text is replaced by the default, unlike the integer getter, which reads
    // it as 0.
    QTest::newRow("empty text") << QByteArray("\"\"") << d << "D";
    QTest::newRow("integer") << QByteArray("25") << d << "25";
    QTest::newRow("negative integer") << QByteArray("-7") << d << "-7";
    // A whole number loses its fraction part in the text, so 25.0 and 25 read the same.
    QTest::newRow("integer written with fraction") << QByteArray("25.0") << d << "25";
    QTest::newRow("fraction") << QByteArray("2.5") << d << "2.5";
    QTest::newRow("short fraction") << QByteArray("0.1") << d << "0.1";
    // No exponent may appear in the text: 1.5e-7 is written out as 0.00000015.
    QTest::newRow("exponent becomes plain decimals") << QByteArray("1.5e-7") << d << "0.00000015";
    // 2^53 + 1 has no exact double; a detour through double would end in 992 instead of 993.
    QTest::newRow("2^53 + 1 exact") << QByteArray("9007199254740993") << d << "9007199254740993";
    QTest::newRow("int64 max exact") << QByteArray("9223372036854775807") << d << "9223372036854775807";
    QTest::newRow("int64 min exact") << QByteArray("-9223372036854775808") << d << "-9223372036854775808";
    // Booleans turn into the digits 1 and 0, not into the words true and false.
    QTest::newRow("true") << QByteArray("true") << d << "1";
    QTest::newRow("false") << QByteArray("false") << d << "0";
    // Containers have no text form here, so they fall back to the default.
    QTest::newRow("list") << QByteArray("[1]") << d << "D";
    QTest::newRow("object") << QByteArray("{\"a\":1}") << d << "D";
}

void tst_ZVDictionary::stringValue()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, defaultValue);
    QFETCH(QString, expected);
    QCOMPARE(dicWith(json).getValidStringValueFromDic("k", defaultValue), expected);
    // Where the row's default is empty, the call without a default argument has to give the same
    // answer.
    if (defaultValue.isEmpty())
        QCOMPARE(dicWith(json).getValidStringValueFromDic("k"), expected);
}

void tst_ZVDictionary::intValue_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("defaultValue");
    QTest::addColumn<int>("expected");
    QTest::newRow("number") << QByteArray("25") << -1 << 25;
    QTest::newRow("text") << QByteArray("\"25\"") << -1 << 25;
    QTest::newRow("text with letters after") << QByteArray("\"25abc\"") << -1 << 25;
    // Leading blanks and one sign are skipped, then digits are taken up to the first other
    // character: "  \t-42x" gives -42. In the JSON the tab is an escape, hence the double
    // backslash.
    QTest::newRow("blanks and sign") << QByteArray("\"  \\t-42x\"") << -1 << -42;
    QTest::newRow("plus sign") << QByteArray("\"+8\"") << -1 << 8;
    QTest::newRow("text fraction stops at the point") << QByteArray("\"3.9\"") << -1 << 3;
    // A text that is present but has no leading digits reads as 0. The default of -1 is kept for a
    // missing key, null or a container.
    QTest::newRow("empty text gives 0, not the default") << QByteArray("\"\"") << -1 << 0;
    QTest::newRow("text null gives 0") << QByteArray("\"null\"") << -1 << 0;
    QTest::newRow("letters first") << QByteArray("\"a1\"") << -1 << 0;
    QTest::newRow("sign only") << QByteArray("\"-\"") << -1 << 0;
    QTest::newRow("missing") << QByteArray() << -1 << -1;
    QTest::newRow("null") << QByteArray("null") << -1 << -1;
    QTest::newRow("list") << QByteArray("[]") << -1 << -1;
    QTest::newRow("object") << QByteArray("{}") << 9 << 9;
    QTest::newRow("true") << QByteArray("true") << -1 << 1;
    QTest::newRow("false") << QByteArray("false") << -1 << 0;
    // Fractions are cut toward zero, so 3.9 gives 3 and -3.9 gives -3, not -4.
    QTest::newRow("fraction truncates") << QByteArray("3.9") << -1 << 3;
    QTest::newRow("negative fraction toward zero") << QByteArray("-3.9") << -1 << -3;
    QTest::newRow("int max") << QByteArray("\"2147483647\"") << -1 << intMax;
    // Values out of range stop at the nearest limit instead of wrapping: 2147483648 is one above
    // the maximum and gives 2147483647.
    QTest::newRow("text above int range") << QByteArray("\"2147483648\"") << -1 << intMax;
    QTest::newRow("text below int range") << QByteArray("\"-2147483649\"") << -1 << intMin;
    QTest::newRow("number above int range") << QByteArray("9007199254740993") << -1 << intMax;
    QTest::newRow("huge double") << QByteArray("-1e300") << -1 << intMin;
    // 27 digits do not fit 64 bits either, so the limit has to be applied while the digits are
    // read, not just when narrowing to int.
    QTest::newRow("very long digits") << QByteArray("\"999999999999999999999999999\"") << -1 << intMax;
}

void tst_ZVDictionary::intValue()
{
    QFETCH(QByteArray, json);
    QFETCH(int, defaultValue);
    QFETCH(int, expected);
    QCOMPARE(dicWith(json).getValidIntValueFromDic("k", defaultValue), expected);
}

void tst_ZVDictionary::longlongValue_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("expected");
    // The default is -1 throughout, so a default is told from a read 0.
    QTest::newRow("2^53 + 1 as a number") << QByteArray("9007199254740993") << qint64(9007199254740993LL);
    // A number and a text with the same digits must agree to the last digit, so the text must not
    // pass through a double.
    QTest::newRow("2^53 + 1 as text") << QByteArray("\"9007199254740993\"") << qint64(9007199254740993LL);
    QTest::newRow("milliseconds") << QByteArray("1766044800123") << qint64(1766044800123LL);
    QTest::newRow("max as number") << QByteArray("9223372036854775807") << int64Max;
    QTest::newRow("min as number") << QByteArray("-9223372036854775808") << int64Min;
    QTest::newRow("max as text") << QByteArray("\"9223372036854775807\"") << int64Max;
    QTest::newRow("min as text") << QByteArray("\"-9223372036854775808\"") << int64Min;
    // One past the limit in either direction stays at the limit; wrapping would flip the sign.
    QTest::newRow("above as text") << QByteArray("\"9223372036854775808\"") << int64Max;
    QTest::newRow("below as text") << QByteArray("\"-9223372036854775809\"") << int64Min;
    // 1e19 exceeds the 64-bit maximum of about 9.22e18, and converting such a double directly is
    // undefined in C++, so the range has to be checked first.
    QTest::newRow("above as number") << QByteArray("1e19") << int64Max;
    QTest::newRow("below as number") << QByteArray("-1e19") << int64Min;
    QTest::newRow("fraction") << QByteArray("-2.5") << qint64(-2);
    QTest::newRow("text with tail") << QByteArray("\" 12ab\"") << qint64(12);
    QTest::newRow("empty text") << QByteArray("\"\"") << qint64(0);
    QTest::newRow("missing") << QByteArray() << qint64(-1);
    QTest::newRow("null") << QByteArray("null") << qint64(-1);
    QTest::newRow("true") << QByteArray("true") << qint64(1);
}

void tst_ZVDictionary::longlongValue()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, expected);
    QCOMPARE(dicWith(json).getValidLonglongValueFromDic("k", -1), expected);
}

void tst_ZVDictionary::floatValue_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<float>("expected");
    const float floatMax = std::numeric_limits<float>::max();
    QTest::newRow("number") << QByteArray("2.5") << 2.5f;
    QTest::newRow("integer") << QByteArray("100") << 100.0f;
    QTest::newRow("text") << QByteArray("\"99.5\"") << 99.5f;
    // The longest leading part that forms a number is read, here "1.5e2" before the x, which makes
    // 150.
    QTest::newRow("text with exponent") << QByteArray("\"1.5e2x\"") << 150.0f;
    // An e without digits after it does not belong to the number, so "2e" stops after the 2.
    QTest::newRow("exponent without digits is not read") << QByteArray("\"2e\"") << 2.0f;
    QTest::newRow("trailing point") << QByteArray("\"7.\"") << 7.0f;
    QTest::newRow("leading point") << QByteArray("\" -.25\"") << -0.25f;
    QTest::newRow("no digits") << QByteArray("\"abc\"") << 0.0f;
    QTest::newRow("point only") << QByteArray("\".\"") << 0.0f;
    // Common C parsers accept "inf" and would return infinity; here a text without digits gives 0.
    QTest::newRow("inf is no number") << QByteArray("\"inf\"") << 0.0f;
    QTest::newRow("empty text") << QByteArray("\"\"") << 0.0f;
    QTest::newRow("missing") << QByteArray() << -1.0f;
    QTest::newRow("null") << QByteArray("null") << -1.0f;
    // A double that is too large for float stops at the largest float instead of becoming
    // infinite.
    QTest::newRow("beyond float") << QByteArray("1e300") << floatMax;
    QTest::newRow("beyond float, text") << QByteArray("\"-1e300\"") << -floatMax;
    // 1e999 is beyond double as well and still lands on the float maximum, while 1e-999 in the
    // next row sinks to 0.
    QTest::newRow("beyond double, text") << QByteArray("\"1e999\"") << floatMax;
    QTest::newRow("below double, text") << QByteArray("\"1e-999\"") << 0.0f;
    // The size cannot be judged by the exponent alone: 0.0001e5 is 10, an ordinary number.
    QTest::newRow("tiny mantissa, big exponent") << QByteArray("\"0.0001e5\"") << 10.0f;
    QTest::newRow("true") << QByteArray("true") << 1.0f;
}

void tst_ZVDictionary::floatValue()
{
    QFETCH(QByteArray, json);
    QFETCH(float, expected);
    // The default is -1, so a row expecting 0 shows a value that was read, not a fallback.
    QCOMPARE(dicWith(json).getValidFloatValueFromDic("k", -1.0f), expected);
}

void tst_ZVDictionary::boolValue_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("expected");
    QTest::newRow("number 1") << QByteArray("1") << false << true;
    // Just 1 counts as true. The default is true here, so the false in the result comes from the
    // value 2 itself.
    QTest::newRow("number 2") << QByteArray("2") << true << false;
    QTest::newRow("number 0") << QByteArray("0") << true << false;
    QTest::newRow("number 1.0") << QByteArray("1.0") << false << true;
    QTest::newRow("text 1") << QByteArray("\"1\"") << false << true;
    QTest::newRow("text 0") << QByteArray("\"0\"") << true << false;
    QTest::newRow("text true") << QByteArray("\"true\"") << false << true;
    // The word true is matched without regard to case, but "yes" and " 1" below are plain false:
    // the text must match as a whole.
    QTest::newRow("text TrUe") << QByteArray("\"TrUe\"") << false << true;
    QTest::newRow("text yes") << QByteArray("\"yes\"") << true << false;
    QTest::newRow("text 1 with blank") << QByteArray("\" 1\"") << true << false;
    QTest::newRow("json true") << QByteArray("true") << false << true;
    QTest::newRow("json false") << QByteArray("false") << true << false;
    QTest::newRow("missing, default true") << QByteArray() << true << true;
    QTest::newRow("missing, default false") << QByteArray() << false << false;
    QTest::newRow("null, default true") << QByteArray("null") << true << true;
    // Empty text, the text null and containers say nothing about a boolean, so the default stands,
    // where "yes" above gives false.
    QTest::newRow("empty text, default true") << QByteArray("\"\"") << true << true;
    QTest::newRow("text null, default true") << QByteArray("\"null\"") << true << true;
    QTest::newRow("list, default true") << QByteArray("[]") << true << true;
}

void tst_ZVDictionary::boolValue()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, defaultValue);
    QFETCH(bool, expected);
    QCOMPARE(dicWith(json).getValidBoolValueFromDic("k", defaultValue), expected);
}

void tst_ZVDictionary::dateValue_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("expectedSecs"); // -1: the default
    // The value is in milliseconds and is cut to whole seconds: 999 gives 0, a real date at the
    // epoch and not the default.
    QTest::newRow("999 drops the milliseconds") << QByteArray("999") << qint64(0);
    QTest::newRow("1000 is one second") << QByteArray("1000") << qint64(1);
    QTest::newRow("2999") << QByteArray("2999") << qint64(2);
    QTest::newRow("text 2999") << QByteArray("\"2999\"") << qint64(2);
    // 1999.9 is cut twice, to 1999 milliseconds and then to 1 second.
    QTest::newRow("fraction of a millisecond") << QByteArray("1999.9") << qint64(1);
    QTest::newRow("large exact") << QByteArray("1766044800999") << qint64(1766044800);
    // Zero and negative numbers are no dates and give the default. Letters end up there too, as
    // they read as 0.
    QTest::newRow("zero") << QByteArray("0") << qint64(-1);
    QTest::newRow("negative") << QByteArray("-5") << qint64(-1);
    QTest::newRow("negative text") << QByteArray("\"-5\"") << qint64(-1);
    QTest::newRow("missing") << QByteArray() << qint64(-1);
    QTest::newRow("null") << QByteArray("null") << qint64(-1);
    QTest::newRow("letters") << QByteArray("\"soon\"") << qint64(-1);
}

void tst_ZVDictionary::dateValue()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, expectedSecs);
    // The fallback is far from the epoch, so a returned default cannot be mistaken for a date read
    // as 0 seconds.
    const QDateTime fallback(QDate(2000, 1, 2), QTime(3, 4, 5), Qt::UTC);
    const QDateTime date = dicWith(json).getValidDateValueFromDic("k", fallback);
    if (expectedSecs < 0) {
        QCOMPARE(date, fallback);
        // Without a default argument the fallback is the epoch in UTC.
        QCOMPARE(dicWith(json).getValidDateValueFromDic("k"), QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    } else {
        QCOMPARE(date, QDateTime::fromSecsSinceEpoch(expectedSecs, Qt::UTC));
        // QDateTime compares instants, so the comparison above would also pass for a local date;
        // the UTC form is checked by itself.
        QCOMPARE(date.timeSpec(), Qt::UTC);
    }
}

void tst_ZVDictionary::containers()
{
    const ZVDictionary listDic = dicWith("[1,\"a\"]");
    QCOMPARE(listDic.getValidArrayValueFromDic("k").size(), 2);
    // Asking for the wrong container gives an empty one, not an error, so callers can loop over
    // the result without a check.
    QVERIFY(listDic.getValidDicValueFromDic("k").isEmpty());
    QCOMPARE(listDic.getValidStringValueFromDic("k", QStringLiteral("D")), QStringLiteral("D"));

    const ZVDictionary objectDic = dicWith("{\"a\":{\"b\":1}}");
    QCOMPARE(
        objectDic.getValidDicValueFromDic("k").value(QStringLiteral("a")).toObject().value(QStringLiteral("b")).toInt(),
        1);
    QVERIFY(objectDic.getValidArrayValueFromDic("k").isEmpty());
    // The inner object can be wrapped in a dictionary again, which is how nested replies are read
    // level by level.
    QCOMPARE(ZVDictionary(objectDic.getValidDicValueFromDic("k")).getValidDicValueFromDic("a").size(), 1);

    // The empty text stands for a missing key, because dicWith() then leaves "k" out.
    for (const char *json : { "", "null", "\"x\"", "3" }) {
        QVERIFY(dicWith(json).getValidArrayValueFromDic("k").isEmpty());
        QVERIFY(dicWith(json).getValidDicValueFromDic("k").isEmpty());
    }
}

void tst_ZVDictionary::typedLookup()
{
    QCOMPARE(dicWith("\"a\"").getValidValueFromDic("k", QJsonValue::String), QJsonValue(QStringLiteral("a")));
    // A type mismatch is reported as undefined, without conversion; the other getters would turn
    // this text into a number.
    QVERIFY(dicWith("\"a\"").getValidValueFromDic("k", QJsonValue::Double).isUndefined());
    // Null is undefined even when null is the type asked for, so a caller cannot tell it from a
    // missing key here.
    QVERIFY(dicWith("null").getValidValueFromDic("k", QJsonValue::Null).isUndefined());
    QVERIFY(dicWith("").getValidValueFromDic("k", QJsonValue::String).isUndefined());
    QCOMPARE(dicWith("[2]").getValidValueFromDic("k", QJsonValue::Array).toArray().size(), 1);
    QCOMPARE(dicWith("9007199254740993").getValidValueFromDic("k", QJsonValue::Double).toInteger(), 9007199254740993LL);
    // A boolean counts as a number.
    QCOMPARE(dicWith("true").getValidValueFromDic("k", QJsonValue::Double).toInteger(), 1);
    QCOMPARE(dicWith("true").getValidValueFromDic("k", QJsonValue::Bool), QJsonValue(true));
}

void tst_ZVDictionary::notAnObject_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::newRow("undefined") << QJsonValue(QJsonValue::Undefined);
    QTest::newRow("null") << QJsonValue();
    QTest::newRow("list") << QJsonValue(QJsonArray { 1, 2 });
    // The text holds valid JSON but is not parsed; a value has to be an object already.
    QTest::newRow("text") << QJsonValue(QStringLiteral("{\"k\":1}"));
    QTest::newRow("number") << QJsonValue(5);
}

void tst_ZVDictionary::notAnObject()
{
    QFETCH(QJsonValue, value);
    const ZVDictionary dic(value);
    // An invalid dictionary may still be queried: each getter behaves as if the key were missing.
    QVERIFY(!dic.isValid());
    QCOMPARE(dic.getValidStringValueFromDic("k", QStringLiteral("D")), QStringLiteral("D"));
    QCOMPARE(dic.getValidIntValueFromDic("k", 7), 7);
    QCOMPARE(dic.getValidLonglongValueFromDic("k", 8), 8);
    QCOMPARE(dic.getValidFloatValueFromDic("k", 1.5f), 1.5f);
    QCOMPARE(dic.getValidBoolValueFromDic("k", true), true);
    QVERIFY(dic.getValidArrayValueFromDic("k").isEmpty());
    QVERIFY(dic.getValidDicValueFromDic("k").isEmpty());
    QCOMPARE(dic.getValidDateValueFromDic("k"), ZVDictionary::epoch());
    QVERIFY(dic.getValidValueFromDic("k", QJsonValue::Double).isUndefined());
}

void tst_ZVDictionary::keyForms()
{
    const QJsonObject object { { QStringLiteral("uid"), 7 }, { QStringLiteral("名字"), QStringLiteral("张三") } };
    const ZVDictionary dic = object; // implicit from an object
    // The same key is given as char literal, QString, Latin-1 view and UTF-16 literal; all four
    // must find the same entry.
    QCOMPARE(dic.getValidStringValueFromDic("uid"), QStringLiteral("7"));
    QCOMPARE(dic.getValidStringValueFromDic(QStringLiteral("uid")), QStringLiteral("7"));
    QCOMPARE(dic.getValidStringValueFromDic(QLatin1StringView("uid")), QStringLiteral("7"));
    QCOMPARE(dic.getValidStringValueFromDic(u"uid"), QStringLiteral("7"));
    // A char literal is taken as UTF-8, otherwise a key outside ASCII would not be found.
    QCOMPARE(dic.getValidStringValueFromDic("名字"), QStringLiteral("张三"));
    // A key has to match in full: "ui" is a mere prefix of "uid" and finds nothing.
    QCOMPARE(dic.getValidStringValueFromDic("ui"), QString());
}

void tst_ZVDictionary::textReadings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("intValue");
    QTest::addColumn<double>("doubleValue");
    QTest::addColumn<bool>("boolValue");
    QTest::newRow("empty") << "" << 0 << 0.0 << false;
    QTest::newRow("1") << "1" << 1 << 1.0 << true;
    QTest::newRow("0") << "0" << 0 << 0.0 << false;
    // The boolean reading skips blanks, a sign and zeros and then looks at one character; the 5
    // found here makes it true.
    QTest::newRow("blanks, sign, zeros then 5") << "  -005" << -5 << -5.0 << true;
    QTest::newRow("zeros only") << "000" << 0 << 0.0 << false;
    // After the zero comes a point, which is neither a digit from 1 to 9 nor a T or Y, so the
    // boolean is false although the number is not zero.
    QTest::newRow("zero point five") << "0.5" << 0 << 0.5 << false;
    QTest::newRow("Yes") << "Yes" << 0 << 0.0 << true;
    QTest::newRow("y") << "y" << 0 << 0.0 << true;
    QTest::newRow("true") << "true" << 0 << 0.0 << true;
    // One leading T or Y, in either case, is enough, so "Tom" is true. The dictionary getter is
    // stricter and wants the whole word true.
    QTest::newRow("Tom") << "Tom" << 0 << 0.0 << true;
    QTest::newRow("no") << "no" << 0 << 0.0 << false;
    QTest::newRow("false") << "false" << 0 << 0.0 << false;
    QTest::newRow("+T") << "+T" << 0 << 0.0 << true;
    QTest::newRow("0y") << "0y" << 0 << 0.0 << true;
    QTest::newRow("blank then 9") << "\t9 kg" << 9 << 9.0 << true;
    QTest::newRow("price") << "199.5" << 199 << 199.5 << true;
}

void tst_ZVDictionary::textReadings()
{
    QFETCH(QString, text);
    QFETCH(int, intValue);
    QFETCH(double, doubleValue);
    QFETCH(bool, boolValue);
    QCOMPARE(ZVText::intValue(text), intValue);
    // The 64-bit reading has to agree with the int reading on every row, and the float reading
    // with the double one.
    QCOMPARE(ZVText::integerValue(text), qint64(intValue));
    QCOMPARE(ZVText::doubleValue(text), doubleValue);
    QCOMPARE(ZVText::floatValue(text), float(doubleValue));
    QCOMPARE(ZVText::boolValue(text), boolValue);
}

QTEST_MAIN(tst_ZVDictionary)
#include "tst_ZVDictionary.moc"

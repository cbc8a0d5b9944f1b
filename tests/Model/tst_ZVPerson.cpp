/*
 * Checks how ZVPerson and its nested ZVProfile are read from JSON whose values may be numbers,
 * text, null or of the wrong kind. Fixtures pass through parse() into modelWithDictionary, and the
 * results are compared as text, except for the dates, which are compared with utc(), and the
 * isMale() flag. Input that cannot be used is expected to leave empty fields and epoch dates, not
 * an error. verifyEmptyProfile() states that rule for the profile and serves both the
 * missing-profile and the not-an-object tests.
 */
#include "ZVPerson.h"
#include "ZVProfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

namespace {

// The brackets let a bare value such as null or "uid" through QJsonDocument, which takes only an
// object or a list at the top; element 0 is then the value itself.
QJsonValue parse(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson("[" + json + "]", &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture %s", json.constData());
    return doc.array().at(0);
}

// Expected dates are given in whole seconds. QDateTime equality compares the moment, so these
// checks do not depend on the time zone a field is expressed in.
QDateTime utc(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
}

// A failing QVERIFY returns from this helper only: the test is marked as failed, but the caller
// goes on with its next line.
void verifyEmptyProfile(const ZVProfile &p)
{
    for (const QString *field : { &p.profileId, &p.uid, &p.city_option, &p.sex_option, &p.item_option, &p.place_option,
             &p.start_time, &p.end_time, &p.price_option, &p.comment })
        QVERIFY(field->isEmpty());
}

} // namespace

class tst_ZVPerson : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fullObject();
    void personId_data();
    void personId();
    void dates_data();
    void dates();
    void profileAbsent_data();
    void profileAbsent();
    void sex_data();
    void sex();
    void notAnObject_data();
    void notAnObject();
};

void tst_ZVPerson::fullObject()
{
    const QJsonValue json = parse(R"({
        "id": "9007199254740993", "uid": "1", "username": "13800138000", "password": "x", "auth_salt": "y",
        "sms_code": "123456", "create_time": 1766044800123, "lastlogin_time": "1766048400999", "status": 1,
        "age": 25, "height": "170", "weight": 55.5, "vocation": "设计师", "nickname": "小雨", "reg_ip": "127.0.0.1",
        "signature": "你好 世界", "like": "旅行,电影", "mask_code": "null", "image": "http://127.0.0.1/u/1.jpg",
        "sex": "0", "city": "上海", "lng": "121.47", "lat": 31.23, "credit": 7,
        "profile": {"id": 3, "uid": "9007199254740993", "city_option": "上海", "sex_option": "1",
                    "item_option": "吃饭,看电影", "place_option": "咖啡厅", "start_time": "18:00:00",
                    "end_time": "22:00:00", "price_option": "199.5", "comment": ""}
    })");
    const ZVPerson p = ZVPerson::modelWithDictionary(json);
    // The id is taken ahead of uid "1" and kept digit for digit.
    QCOMPARE(p.personId, QStringLiteral("9007199254740993"));
    QCOMPARE(p.username, QStringLiteral("13800138000"));
    // Times arrive in milliseconds and are cut to seconds: 1766044800123 loses its 123, and
    // 1766048400999 below becomes 1766048400, not the next second. One comes as a number and the
    // other as text.
    QCOMPARE(p.create_time, utc(1766044800));
    QCOMPARE(p.lastlogin_time, utc(1766048400));
    QCOMPARE(p.status, QStringLiteral("1"));
    QCOMPARE(p.age, QStringLiteral("25"));
    QCOMPARE(p.height, QStringLiteral("170"));
    // The number 55.5 must turn into the shortest text, with no padding or rounding noise.
    QCOMPARE(p.weight, QStringLiteral("55.5"));
    QCOMPARE(p.vocation, QStringLiteral("设计师"));
    QCOMPARE(p.nickname, QStringLiteral("小雨"));
    QCOMPARE(p.reg_ip, QStringLiteral("127.0.0.1"));
    QCOMPARE(p.signature, QStringLiteral("你好 世界"));
    QCOMPARE(p.like, QStringLiteral("旅行,电影"));
    // The text "null" counts as no value.
    QCOMPARE(p.mask_code, QString());
    QCOMPARE(p.image, QStringLiteral("http://127.0.0.1/u/1.jpg"));
    QCOMPARE(p.sex, QStringLiteral("0"));
    QVERIFY(!p.isMale());
    QCOMPARE(p.city, QStringLiteral("上海"));
    QCOMPARE(p.lng, QStringLiteral("121.47"));
    QCOMPARE(p.lat, QStringLiteral("31.23"));
    QCOMPARE(p.credit, QStringLiteral("7"));

    const ZVProfile &pr = p.profile;
    QCOMPARE(pr.profileId, QStringLiteral("3"));
    // Here the large number is unquoted, so the nested object needs the same exact 64-bit reading
    // as the person: a double would end in 992.
    QCOMPARE(pr.uid, QStringLiteral("9007199254740993"));
    QCOMPARE(pr.city_option, QStringLiteral("上海"));
    QCOMPARE(pr.sex_option, QStringLiteral("1"));
    QCOMPARE(pr.item_option, QStringLiteral("吃饭,看电影"));
    QCOMPARE(pr.place_option, QStringLiteral("咖啡厅"));
    QCOMPARE(pr.start_time, QStringLiteral("18:00:00"));
    QCOMPARE(pr.end_time, QStringLiteral("22:00:00"));
    QCOMPARE(pr.price_option, QStringLiteral("199.5"));
    QCOMPARE(pr.comment, QString());
}

void tst_ZVPerson::personId_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");
    QTest::newRow("uid number, no id") << QByteArray(R"({"uid": 7})") << "7";
    QTest::newRow("id wins") << QByteArray(R"({"id": "12", "uid": "7"})") << "12";
    // This row and the next two, with the list row at the end, give an id that is present but
    // unusable; each must fall back to uid. Testing only whether the key exists would leave
    // personId empty or "null".
    QTest::newRow("id null text") << QByteArray(R"({"id": "null", "uid": "7"})") << "7";
    QTest::newRow("id json null") << QByteArray(R"({"id": null, "uid": "7"})") << "7";
    QTest::newRow("id empty") << QByteArray(R"({"id": "", "uid": 7})") << "7";
    // 2^53 + 1 again, this time as the id and with no uid to fall back on.
    QTest::newRow("id number, 64-bit exact") << QByteArray(R"({"id": 9007199254740993})") << "9007199254740993";
    QTest::newRow("neither") << QByteArray(R"({"nickname": "a"})") << "";
    QTest::newRow("id a list") << QByteArray(R"({"id": [1], "uid": "7"})") << "7";
}

void tst_ZVPerson::personId()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    QCOMPARE(ZVPerson::modelWithDictionary(parse(json)).personId, expected);
}

void tst_ZVPerson::dates_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("secs");
    // 2999 ms is 2 whole seconds; rounding would give 3.
    QTest::newRow("2999") << QByteArray("2999") << qint64(2);
    QTest::newRow("text 2999") << QByteArray("\"2999\"") << qint64(2);
    QTest::newRow("0") << QByteArray("0") << qint64(0);
    // Cut toward zero, -5 ms is 0 seconds, so this ends on the epoch just as null does.
    QTest::newRow("text -5") << QByteArray("\"-5\"") << qint64(0);
    QTest::newRow("null") << QByteArray("null") << qint64(0);
    // Reading stops at the first dash, which leaves 2026 ms, and that is 2 seconds.
    QTest::newRow("a date text reads its leading digits as ms") << QByteArray("\"2026-06-10\"") << qint64(2);
}

void tst_ZVPerson::dates()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, secs);
    // Only create_time is set, so each row also checks that an absent lastlogin_time falls back to
    // the epoch.
    const ZVPerson p = ZVPerson::modelWithDictionary(parse("{\"create_time\": " + value + "}"));
    QCOMPARE(p.create_time, utc(secs));
    QCOMPARE(p.lastlogin_time, utc(0)); // missing
}

void tst_ZVPerson::profileAbsent_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("missing") << QByteArray(R"({"uid": "1"})");
    QTest::newRow("null") << QByteArray(R"({"uid": "1", "profile": null})");
    // JSON packed inside a text is not parsed a second time, and the list in the next row is not
    // opened to look for a profile. Both carry a price that would show up if they were.
    QTest::newRow("text") << QByteArray(R"({"uid": "1", "profile": "{\"price_option\": 5}"})");
    QTest::newRow("list") << QByteArray(R"({"uid": "1", "profile": [{"price_option": 5}]})");
    QTest::newRow("empty") << QByteArray(R"({"uid": "1", "profile": {}})");
}

void tst_ZVPerson::profileAbsent()
{
    QFETCH(QByteArray, json);
    const ZVPerson p = ZVPerson::modelWithDictionary(parse(json));
    verifyEmptyProfile(p.profile);
    // An empty price converts to 0, so code that does arithmetic on it gets a number even without
    // a profile.
    QCOMPARE(p.profile.price_option.toFloat(), 0.0f);
}

void tst_ZVPerson::sex_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("male");
    QTest::newRow("number 1") << QByteArray("1") << true;
    QTest::newRow("text 1") << QByteArray("\"1\"") << true;
    QTest::newRow("text 0") << QByteArray("\"0\"") << false;
    QTest::newRow("number 0") << QByteArray("0") << false;
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("null") << QByteArray("null") << false;
    // A JSON true counts the same as 1.
    QTest::newRow("true") << QByteArray("true") << true;
}

void tst_ZVPerson::sex()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, male);
    const QByteArray json = value.isEmpty() ? QByteArray("{}") : "{\"sex\": " + value + "}";
    QCOMPARE(ZVPerson::modelWithDictionary(parse(json)).isMale(), male);
}

void tst_ZVPerson::notAnObject_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("null") << QByteArray("null");
    // A list is not unwrapped, even when its only element would be a valid person.
    QTest::newRow("list") << QByteArray(R"([{"uid": "1"}])");
    QTest::newRow("text") << QByteArray(R"("uid")");
    QTest::newRow("empty object") << QByteArray("{}");
}

void tst_ZVPerson::notAnObject()
{
    QFETCH(QByteArray, json);
    const ZVPerson p = ZVPerson::modelWithDictionary(parse(json));
    QVERIFY(p.personId.isEmpty());
    QVERIFY(p.nickname.isEmpty());
    QCOMPARE(p.create_time, utc(0));
    verifyEmptyProfile(p.profile);
    // The profile reader gets the same value directly, since it must cope with bad input without
    // relying on ZVPerson to filter it.
    verifyEmptyProfile(ZVProfile::modelWithDictionary(parse(json)));
}

QTEST_MAIN(tst_ZVPerson)
#include "tst_ZVPerson.moc"

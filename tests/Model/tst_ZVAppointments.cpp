/*
 * Checks how an appointment record is built from JSON and what it derives from its fields.
 * Fixtures pass through parse() into modelWithDictionary(), and the tests compare the resulting
 * fields, the state with its label and enum value, the person chosen as the other party, and the
 * coin sums. Several tables hold raw JSON, so a number, a text, null and a missing key can be
 * tried on the same field. Each test builds its own records, so the order of the tests does not
 * matter.
 */
#include "ZVAppointments.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// The text is wrapped in brackets because QJsonDocument holds an array or an object at its top;
// element 0 can then be a bare value such as 5 or null. An empty text would parse as an empty
// array and give an undefined value, not an error, which is why the tests put "{}" in its place.
QJsonValue parse(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson("[" + json + "]", &error);
    // Aborts the run, so a typing slip in a fixture can't pass for a model that reads junk as
    // nothing.
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture %s", json.constData());
    return doc.array().at(0);
}

} // namespace

class tst_ZVAppointments : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fullObject();
    void stateLabels_data();
    void stateLabels();
    void setStateKeepsLabelInStep();
    void otherParty_data();
    void otherParty();
    void coins_data();
    void coins();
    void receiverShare_data();
    void receiverShare();
    void notAnObject();
};

void tst_ZVAppointments::fullObject()
{
    // The id is 2^53 + 1, which a double cannot hold: read through one it would become
    // 9007199254740992. Plain and quoted numbers are mixed across the ids and the coin fields, and
    // both forms have to be read.
    const auto a = ZVAppointments::modelWithDictionary(parse(R"({
        "id": 9007199254740993, "uid_ask": "11", "uid_recv": 12, "city": "上海", "item": "吃饭", "place": "咖啡厅",
        "begintime": "18:00:00", "endtime": "22:00:00", "begindate": "2026-06-11", "enddate": "2026-06-11",
        "coins": "200", "state": "1", "content": "周五见", "create_time": "1766044800000", "start_by": null,
        "close_by": "null", "address": "南京西路1号", "back_coins": 50, "recv_user_coins": "150",
        "zelvo_coins": 0, "failed_reason": "迟到", "back_content": "没来",
        "recv_user_info": {"uid": "12", "nickname": "小雨", "profile": {"price_option": "200"}}
    })"));
    QVERIFY(a);
    QCOMPARE(a->appointmentsId, QStringLiteral("9007199254740993"));
    QCOMPARE(a->uid_ask, QStringLiteral("11"));
    QCOMPARE(a->uid_recv, QStringLiteral("12"));
    QCOMPARE(a->city, QStringLiteral("上海"));
    QCOMPARE(a->item, QStringLiteral("吃饭"));
    QCOMPARE(a->place, QStringLiteral("咖啡厅"));
    QCOMPARE(a->begintime, QStringLiteral("18:00:00"));
    QCOMPARE(a->endtime, QStringLiteral("22:00:00"));
    QCOMPARE(a->begindate, QStringLiteral("2026-06-11"));
    QCOMPARE(a->enddate, QStringLiteral("2026-06-11"));
    QCOMPARE(a->coins, QStringLiteral("200"));
    QCOMPARE(a->state(), QStringLiteral("1"));
    QCOMPARE(a->stateMsg(), QStringLiteral("准备约会"));
    QCOMPARE(a->content, QStringLiteral("周五见"));
    QCOMPARE(a->create_time, QStringLiteral("1766044800000"));
    // Both a JSON null and the text "null" come out empty; a null and an empty QString compare as
    // equal.
    QCOMPARE(a->start_by, QString());
    QCOMPARE(a->close_by, QString());
    QCOMPARE(a->address, QStringLiteral("南京西路1号"));
    QCOMPARE(a->back_coins, 50);
    QCOMPARE(a->recv_user_coins, 150);
    QCOMPARE(a->zelvo_coins, 0);
    QCOMPARE(a->failedReason, QStringLiteral("迟到"));
    QCOMPARE(a->back_content, QStringLiteral("没来"));
    QCOMPARE(a->person.personId, QStringLiteral("12"));
    QCOMPARE(a->person.nickname, QStringLiteral("小雨"));
    QCOMPARE(a->person.profile.price_option, QStringLiteral("200"));
}

// The value column is raw JSON, quotes included, and an empty one stands for a missing key. Status
// 7 is what a text without a label maps to.
void tst_ZVAppointments::stateLabels_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("status");
    QTest::newRow("0") << QByteArray("\"0\"") << "0" << QStringLiteral("等待同意") << 0;
    QTest::newRow("1") << QByteArray("\"1\"") << "1" << QStringLiteral("准备约会") << 1;
    QTest::newRow("2") << QByteArray("\"2\"") << "2" << QStringLiteral("开始约会") << 2;
    QTest::newRow("3 as a number") << QByteArray("3") << "3" << QStringLiteral("退款处理中") << 3;
    QTest::newRow("4") << QByteArray("\"4\"") << "4" << QStringLiteral("约会失败") << 4;
    QTest::newRow("5") << QByteArray("5") << "5" << QStringLiteral("约会完成") << 5;
    QTest::newRow("6") << QByteArray("\"6\"") << "6" << QStringLiteral("客服介入处理") << 6;
    QTest::newRow("7") << QByteArray("\"7\"") << "7"
                       << "" << 7;
    // The match is exact, with no trimming and no number parsing: " 1" and "01" keep their text
    // but get neither the label nor the status of "1".
    QTest::newRow("blank before 1") << QByteArray("\" 1\"") << " 1"
                                    << "" << 7;
    QTest::newRow("01") << QByteArray("\"01\"") << "01"
                        << "" << 7;
    // As a JSON number 3.0 has no fraction left to print, so it becomes the text "3" and is
    // matched like one.
    QTest::newRow("3.0 reads as 3") << QByteArray("3.0") << "3" << QStringLiteral("退款处理中") << 3;
    QTest::newRow("null") << QByteArray("null") << ""
                          << "" << 7;
    QTest::newRow("missing") << QByteArray() << ""
                             << "" << 7;
}

void tst_ZVAppointments::stateLabels()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, state);
    QFETCH(QString, label);
    const QByteArray json = value.isEmpty() ? QByteArray("{}") : "{\"state\": " + value + "}";
    const auto a = ZVAppointments::modelWithDictionary(parse(json));
    QCOMPARE(a->state(), state);
    QCOMPARE(a->stateMsg(), label);
    QCOMPARE(ZVAppointments::stateLabel(state), label);
    QFETCH(int, status);
    QCOMPARE(static_cast<int>(a->status()), status);
    // Unknown stands for several texts, " 1" and "01" among them, so it has no single text to go
    // back to; the other values must survive the round trip.
    if (a->status() != ZVAppointments::State::Unknown)
        QCOMPARE(ZVAppointments::stateText(a->status()), state);
}

void tst_ZVAppointments::setStateKeepsLabelInStep()
{
    const auto a = ZVAppointments::modelWithDictionary(parse(R"({"state": "0"})"));
    QCOMPARE(a->stateMsg(), QStringLiteral("等待同意"));
    a->setState(QStringLiteral("1"));
    QCOMPARE(a->state(), QStringLiteral("1"));
    QCOMPARE(a->stateMsg(), QStringLiteral("准备约会"));
    // A text with no label has to clear the old one; otherwise the record would show "准备约会" beside
    // state "9".
    a->setState(QStringLiteral("9"));
    QCOMPARE(a->stateMsg(), QString());
    a->setState(QStringLiteral("6"));
    QCOMPARE(a->stateMsg(), QStringLiteral("客服介入处理"));
}

// The receiver is taken when recv_user_info is an object with content. An empty object, null or a
// list falls back to the asker, and with neither the person stays blank.
void tst_ZVAppointments::otherParty_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("personId");
    const QByteArray ask = R"("ask_user_info": {"uid": "11", "nickname": "asker"})";
    QTest::newRow("both: the receiver") << "{" + ask + R"(, "recv_user_info": {"uid": "12"}})"
                                        << "12";
    QTest::newRow("receiver empty: the asker") << "{" + ask + R"(, "recv_user_info": {}})"
                                               << "11";
    QTest::newRow("receiver null: the asker") << "{" + ask + R"(, "recv_user_info": null})"
                                              << "11";
    QTest::newRow("receiver a list: the asker") << "{" + ask + R"(, "recv_user_info": [{"uid": "12"}]})"
                                                << "11";
    QTest::newRow("only the asker") << "{" + ask + "}"
                                    << "11";
    // Here the person's id comes under "id", not "uid"; both names fill personId.
    QTest::newRow("only the receiver") << QByteArray(R"({"recv_user_info": {"id": "12"}})") << "12";
    QTest::newRow("neither") << QByteArray(R"({"id": "1"})") << "";
    QTest::newRow("asker not an object") << QByteArray(R"({"ask_user_info": "11"})") << "";
}

void tst_ZVAppointments::otherParty()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, personId);
    QCOMPARE(ZVAppointments::modelWithDictionary(parse(json))->person.personId, personId);
}

void tst_ZVAppointments::coins_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("text 12") << QByteArray("\"12\"") << 12;
    QTest::newRow("number") << QByteArray("30") << 30;
    // Fractions are cut, not rounded: 29.99 gives 29, as a number and as text alike.
    QTest::newRow("fraction") << QByteArray("29.99") << 29;
    QTest::newRow("text fraction") << QByteArray("\"29.99\"") << 29;
    QTest::newRow("missing") << QByteArray() << 0;
    QTest::newRow("null") << QByteArray("null") << 0;
    QTest::newRow("empty text") << QByteArray("\"\"") << 0;
}

void tst_ZVAppointments::coins()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    // Pairs each JSON key with a pointer to the member it fills, so every row runs against the
    // three fields with the same expectation.
    const std::pair<const char *, int ZVAppointments::*> fields[] = { { "back_coins", &ZVAppointments::back_coins },
        { "recv_user_coins", &ZVAppointments::recv_user_coins }, { "zelvo_coins", &ZVAppointments::zelvo_coins } };
    for (const auto &[key, field] : fields) {
        const QByteArray json = value.isEmpty() ? QByteArray("{}") : "{\"" + QByteArray(key) + "\": " + value + "}";
        QCOMPARE(ZVAppointments::modelWithDictionary(parse(json)).get()->*field, expected);
    }
}

void tst_ZVAppointments::receiverShare_data()
{
    QTest::addColumn<QString>("coins");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("share");
    // 85 % printed as "%.0f": an exact half goes to the even number.
    QTest::newRow("10: 8.5 down to 8") << "10"
                                       << "10"
                                       << "8";
    QTest::newRow("30: 25.5 up to 26") << "30"
                                       << "30"
                                       << "26";
    QTest::newRow("100") << "100"
                         << "100"
                         << "85";
    QTest::newRow("1: 0.85") << "1"
                             << "1"
                             << "1";
    // The price drops the fraction and reads 29; 85 % of that is 24.65, printed as 25.
    QTest::newRow("fraction: whole coins") << "29.99"
                                           << "29"
                                           << "25";
    QTest::newRow("empty") << ""
                           << "0"
                           << "0";
}

void tst_ZVAppointments::receiverShare()
{
    QFETCH(QString, coins);
    QFETCH(QString, price);
    QFETCH(QString, share);
    // The coins text is assigned after construction, so the price and the share have to be worked
    // out from it at the time of the call, not stored when the record is built.
    ZVAppointments a;
    a.coins = coins;
    QCOMPARE(ZVAppointments::coinsText(a.coinsValue()), price);
    QCOMPARE(a.receiverCoinsText(), share);
}

// For each of these inputs modelWithDictionary() still gives a record, not null, with these texts
// empty and back_coins 0, so a malformed reply looks the same as an empty one.
void tst_ZVAppointments::notAnObject()
{
    for (const char *json : { "null", "[]", "\"x\"", "5", "{}" }) {
        const auto a = ZVAppointments::modelWithDictionary(parse(json));
        QVERIFY(a);
        QVERIFY(a->appointmentsId.isEmpty());
        QVERIFY(a->state().isEmpty());
        QVERIFY(a->stateMsg().isEmpty());
        QVERIFY(a->person.personId.isEmpty());
        QCOMPARE(a->back_coins, 0);
    }
}

QTEST_MAIN(tst_ZVAppointments)
#include "tst_ZVAppointments.moc"

/*
 * Checks how a ZVLiveEvent is read from a push payload and then applied to an appointment.
 * fromPayload() gives an optional, empty when the payload holds no usable event, and applyTo()
 * reports whether the record took the event up. The second test applies several events to one
 * record in turn, so its steps depend on their order.
 */
#include "ZVAppointments.h"
#include "ZVLiveEvent.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// The event a push carries beside its notice, read as every reply is read (numbers as text,
// junk as nothing), and set on the record of its appointment only.
class tst_ZVLiveEvent : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // In the rows with read false the last three columns are fillers: readsThePayload() returns
    // before it fetches them.
    void readsThePayload_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("read");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("eid");
        QTest::addColumn<QString>("state");
        QTest::newRow("a notice alone") << R"({"user_msg":"你好"})" << false << 0 << ""
                                        << "";
        QTest::newRow("not an object") << R"({"event":"chat"})" << false << 0 << ""
                                       << "";
        // The eid is good here and the kind alone refuses the event; in the next row it is the
        // other way round.
        QTest::newRow("unknown kind") << R"({"event":{"kind":"follow","eid":"3"}})" << false << 0 << ""
                                      << "";
        QTest::newRow("no appointment") << R"({"event":{"kind":"chat","eid":""}})" << false << 0 << ""
                                        << "";
        QTest::newRow("chat") << R"({"user_msg":"x","event":{"kind":"chat","eid":"12","state":"1"}})" << true
                              << int(ZVLiveEvent::Kind::Chat) << "12"
                              << "1";
        // Both values come as JSON numbers and have to end up as texts, since an appointment's id
        // and state are texts too.
        QTest::newRow("numbers as text") << R"({"event":{"kind":"appointment","eid":12,"state":3}})" << true
                                         << int(ZVLiveEvent::Kind::Appointment) << "12"
                                         << "3";
    }

    void readsThePayload()
    {
        QFETCH(QString, payload);
        QFETCH(bool, read);
        const auto event = ZVLiveEvent::fromPayload(QJsonDocument::fromJson(payload.toUtf8()).object());
        QCOMPARE(event.has_value(), read);
        if (!read)
            return;
        QFETCH(int, kind);
        QFETCH(QString, eid);
        QFETCH(QString, state);
        QCOMPARE(int(event->kind), kind);
        QCOMPARE(event->eid, eid);
        QCOMPARE(event->state, state);
    }

    void setsTheStateAndTermsOnItsRecordOnly()
    {
        const auto event = ZVLiveEvent::fromPayload(QJsonDocument::fromJson(R"({"event":{"kind":"appointment",
            "eid":"12","state":"3","back_coins":6,"recv_user_coins":3,"zelvo_coins":1,"back_content":"没来"}})")
                                                        .object());
        QVERIFY(event);
        ZVAppointments other;
        other.appointmentsId = QStringLiteral("13");
        other.setState(QStringLiteral("2"));
        // Ids "12" and "13" differ, so applyTo() returns false and the state stays "2".
        QVERIFY(!event->applyTo(other));
        QCOMPARE(other.state(), QStringLiteral("2"));

        ZVAppointments mine;
        mine.appointmentsId = QStringLiteral("12");
        mine.setState(QStringLiteral("2"));
        QVERIFY(event->applyTo(mine));
        // Checking the label shows that the new state "3" brought its label along.
        QCOMPARE(mine.stateMsg(), QStringLiteral("退款处理中"));
        QCOMPARE(mine.back_coins, 6);
        QCOMPARE(mine.recv_user_coins, 3);
        QCOMPARE(mine.zelvo_coins, 1);
        QCOMPARE(mine.back_content, QStringLiteral("没来"));

        // A chat event of the same appointment changes nothing; a state-only event keeps the terms.
        const auto chat = ZVLiveEvent::fromPayload(
            QJsonDocument::fromJson(R"({"event":{"kind":"chat","eid":"12","state":"1"}})").object());
        // The id matches and a state is given, yet a chat event returns false: the kind decides.
        QVERIFY(!chat->applyTo(mine));
        const auto settled = ZVLiveEvent::fromPayload(
            QJsonDocument::fromJson(R"({"event":{"kind":"appointment","eid":"12","state":"4"}})").object());
        QVERIFY(settled->applyTo(mine));
        QCOMPARE(mine.state(), QStringLiteral("4"));
        // Still the 6 of the first event: a term missing from the payload is left alone, not reset
        // to 0.
        QCOMPARE(mine.back_coins, 6);
    }
};

QTEST_MAIN(tst_ZVLiveEvent)
#include "tst_ZVLiveEvent.moc"

// The refund texts of declaring a failure, the answer screen's summary, chat row heights, and
// the state an action's reply carries.
#include "TestEnvironment.h"
#include "ZVAppointmentsApi.h"
#include "ZVAppointmentsRefusalSetFailedViewController.h"
#include "ZVAppointmentsSetFailedViewController.h"
#include "ZVTalkListRowItem.h"

#include <QJsonObject>
#include <QSlider>
#include <QtTest>

// Checks rules that turn numbers and replies into what the appointment screens show, without a
// service: models are built from JSON, reply bodies are written out in the rows, and the screens
// are made on the stack and never put in a window. Most slots are table-driven, with a _data slot
// giving the input and the exact text or state expected from it.
class tst_ZVAppointmentsFailureScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }

    void refundTexts_data()
    {
        QTest::addColumn<QString>("coins");
        QTest::addColumn<double>("slider");
        QTest::addColumn<int>("refund");
        QTest::addColumn<QString>("text");
        // A negative slider value means that the slider is not touched, so this row checks what
        // the screen shows when it opens.
        QTest::newRow("at start") << QStringLiteral("50") << -1.0 << 0
                                  << QStringLiteral("不申请退款\n50Zelvo币将打到对方账户");
        // The fraction is cut off: 20.7 asks for 20 and leaves 50 - 20 = 30 for the other side.
        QTest::newRow("20.7 asks 20") << QStringLiteral("50") << 20.7 << 20
                                      << QStringLiteral("申请部分退款20Zelvo币\n其余30Zelvo币将打到对方账户");
        // Rounding to the nearest coin would ask for 1 here; cutting off gives 0, and with it the
        // text for no refund.
        QTest::newRow("0.6 asks none") << QStringLiteral("50") << 0.6 << 0
                                       << QStringLiteral("不申请退款\n50Zelvo币将打到对方账户");
        QTest::newRow("all") << QStringLiteral("50") << 50.0 << 50 << QStringLiteral("申请全额退款50Zelvo币");
        QTest::newRow("past the end stays at the price")
            << QStringLiteral("50") << 80.0 << 50 << QStringLiteral("申请全额退款50Zelvo币");
        // With a price of 0 a refund of 0 is both nothing and everything; the text for no refund
        // has to win.
        QTest::newRow("a free appointment")
            << QStringLiteral("0") << 3.0 << 0 << QStringLiteral("不申请退款\n0Zelvo币将打到对方账户");
    }

    void refundTexts()
    {
        QFETCH(QString, coins);
        QFETCH(double, slider);
        QFETCH(int, refund);
        QFETCH(QString, text);
        ZVAppointmentsSetFailedViewController screen(
            ZVAppointments::modelWithDictionary(QJsonObject { { QStringLiteral("coins"), coins } }));
        // The view is asked for before the labels and the slider are used.
        screen.view();
        QCOMPARE(screen.ui.failTypeLabel->text(), QStringLiteral("我的过错"));
        QCOMPARE(screen.ui.coinsSlider->minimum(), 0);
        if (slider >= 0)
            screen.setSliderValue(slider);
        QCOMPARE(screen.refund(), refund);
        QCOMPARE(screen.ui.coinsLabel->text(), text);
    }

    void answerSummary_data()
    {
        QTest::addColumn<int>("back");
        QTest::addColumn<int>("recv");
        QTest::addColumn<int>("fee");
        QTest::addColumn<QString>("text");
        // The text takes its three amounts from three separate fields: 4 go back, 5 reach the
        // receiver and 1 is the fee.
        QTest::newRow("partial") << 4 << 5 << 1
                                 << QStringLiteral(
                                        "对方申请部分退款4Zelvo币，其余5Zelvo币将进入您的账户（1Zelvo币作为手续费）");
        // recv_user_coins of 0 decides alone: neither the 7 nor the 3 appears in the text.
        QTest::newRow("nothing to the receiver is a full refund, whatever back_coins says")
            << 7 << 0 << 3 << QStringLiteral("对方申请全额退款");
    }

    void answerSummary()
    {
        QFETCH(int, back);
        QFETCH(int, recv);
        QFETCH(int, fee);
        QFETCH(QString, text);
        ZVAppointmentsRefusalSetFailedViewController screen(
            ZVAppointments::modelWithDictionary(QJsonObject { { QStringLiteral("back_coins"), back },
                { QStringLiteral("recv_user_coins"), recv }, { QStringLiteral("zelvo_coins"), fee },
                { QStringLiteral("back_content"), QStringLiteral("<b>迟到</b>") } }));
        screen.view();
        QCOMPARE(screen.ui.infoLabel->text(), text);
        QCOMPARE(screen.ui.reasonLabel->text(), QStringLiteral("退款原因：<b>迟到</b>"));
        // QLabel guesses the format by default and would show the tags in the reason as bold type.
        // Plain text keeps what the other user wrote exactly as it was written.
        QCOMPARE(screen.ui.reasonLabel->textFormat(), Qt::PlainText);
    }

    void actionReplyState_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("state");
        using State = ZVAppointments::State;
        // Three states compete here, and the 3 inside data wins over the state 6 beside it and the
        // outer 4.
        QTest::newRow("event_status in data first")
            << QByteArray(R"({"status":0,"data":{"event_status":3,"state":"6"},"event_status":4})")
            << int(State::Refunding);
        QTest::newRow("the appointment's state")
            << QByteArray(R"({"status":0,"data":{"id":"9","state":"1"}})") << int(State::Ready);
        // data is an array here and has no fields to read, so the outer event_status is used.
        QTest::newRow("event_status beside status")
            << QByteArray(R"({"status":0,"data":[],"event_status":4})") << int(State::Failed);
        // A 9 is no known state; it is passed over and the search goes on to state, where the
        // string "2" gives Started.
        QTest::newRow("out of range, then the state")
            << QByteArray(R"({"status":0,"data":{"event_status":9,"state":"2"}})") << int(State::Started);
        QTest::newRow("no state at all") << QByteArray(R"({"status":0})") << int(State::Unknown);
        QTest::newRow("an unknown state") << QByteArray(R"({"status":0,"data":{"state":"7"}})") << int(State::Unknown);
    }

    void actionReplyState()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, state);
        const ZVAppointmentsApi::Action call
            = ZVAppointmentsApi::datingAgree(QStringLiteral("9"), QStringLiteral("1"), QStringLiteral("2"));
        // The row's bytes are parsed as a reply and given to the action's own read, the step that
        // picks the state.
        QCOMPARE(int(call.read(ZVReply::fromBody(body)).state), state);
    }

    void chatRowHeights()
    {
        // 65 is the least height of a row: a single character and an empty message both get it.
        QCOMPARE(ZVTalkListRowItem::rowHeightForMessage(QStringLiteral("好")), 65.0);
        QCOMPARE(ZVTalkListRowItem::rowHeightForMessage(QString()), 65.0);
        const QString longText = QStringLiteral("这是一条很长的消息，").repeated(10);
        const double h = ZVTalkListRowItem::rowHeightForMessage(longText);
        // Several lines of 14-point text at 180 points: well past the minimum, and it grows.
        QVERIFY(h > 100.0);
        // Twice the text must add more than 50 to the height, so a height capped at some number of
        // lines would fail.
        QVERIFY(ZVTalkListRowItem::rowHeightForMessage(longText + longText) > h + 50.0);
    }
};

QTEST_MAIN(tst_ZVAppointmentsFailureScreens)
#include "tst_ZVAppointmentsFailureScreens.moc"

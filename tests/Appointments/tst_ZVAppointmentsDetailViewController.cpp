// The detail screen from both sides: which action container each state shows, the status and
// tip texts with their amounts.
#include "TestEnvironment.h"
#include "ZVAppointmentsDetailViewController.h"
#include "ZVSettings.h"

#include <QJsonObject>
#include <QtTest>

namespace {
// kSelf is stored as the signed-in user, and the record's uid fields are set against it to choose
// the side. kOther only has to differ.
const QString kSelf = QStringLiteral("7");
const QString kOther = QStringLiteral("8");

// Builds a record through the same dictionary parser that takes service data. The address and the
// message are left out on purpose, as redrawsFromTheSharedRecord() checks what is shown in their
// place.
std::shared_ptr<ZVAppointments> record(const QString &state, bool asker, const QString &coins = QStringLiteral("100"))
{
    return ZVAppointments::modelWithDictionary(QJsonObject { { QStringLiteral("id"), QStringLiteral("5") },
        { QStringLiteral("uid_ask"), asker ? kSelf : kOther }, { QStringLiteral("uid_recv"), asker ? kOther : kSelf },
        { QStringLiteral("coins"), coins }, { QStringLiteral("state"), state } });
}
} // namespace

// Each test builds its own screen around a record made in memory, so no service is needed. view()
// has to be called before the labels are read, because it creates the widgets behind ui. Which
// side is shown depends on the stored user, set once for all tests.
class tst_ZVAppointmentsDetailViewController : public QObject {
    Q_OBJECT

    static QString shown(ZVAppointmentsDetailViewController &screen)
    {
        QStringList names;
        for (QWidget *w :
            { static_cast<QWidget *>(screen.ui.buttonDriver1View), static_cast<QWidget *>(screen.ui.buttonDriver2View),
                static_cast<QWidget *>(screen.ui.buttonDriver3View),
                static_cast<QWidget *>(screen.ui.buttonPeople2View),
                static_cast<QWidget *>(screen.ui.buttonPeople3View) })
            if (w->isVisibleTo(screen.view()))
                names << w->objectName();
        return names.join(QLatin1Char(','));
    }

private Q_SLOTS:
    void initTestCase()
    {
        ZVTest::useFreshEnvironment();
        ZVSettings::setValue(ZVSettings::ZVUID, kSelf);
    }

    // Each state becomes two rows, one for each side, and an empty name means that no container
    // shows. The unknown state "9" shows none. Neither does " 1", so the state is compared as
    // exact text, without trimming or conversion to a number.
    void visibility_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("asker");
        QTest::addColumn<QString>("container");
        const QString none;
        const struct {
            const char *state;
            const char *asker;
            const char *receiver;
        } table[] = { { "0", "", "buttonDriver1View" }, { "1", "buttonPeople2View", "buttonDriver2View" },
            { "2", "buttonPeople3View", "buttonDriver2View" }, { "3", "buttonDriver2View", "buttonDriver3View" },
            { "4", "", "" }, { "5", "", "" }, { "6", "buttonDriver2View", "buttonDriver2View" }, { "9", "", "" },
            { " 1", "", "" } };
        for (const auto &row : table) {
            const QString s = QString::fromLatin1(row.state);
            QTest::addRow("asker, \"%s\"", row.state) << s << true << QString::fromLatin1(row.asker);
            QTest::addRow("receiver, \"%s\"", row.state) << s << false << QString::fromLatin1(row.receiver);
        }
    }

    void visibility()
    {
        QFETCH(QString, state);
        QFETCH(bool, asker);
        QFETCH(QString, container);
        ZVAppointmentsDetailViewController screen(record(state, asker));
        screen.view()->resize(320, 568);
        QCOMPARE(shown(screen), container);
        QCOMPARE(screen.isAsker(), asker);
    }

    // The receiver sees the amount less the 15% fee, and the asker sees the full amount. 100 gives
    // 85. Halves go to the even neighbour, so 8.5 prints 8 while 25.5 prints 26; rounding halves
    // up would turn the first into 9.
    void amounts_data()
    {
        QTest::addColumn<QString>("coins");
        QTest::addColumn<bool>("asker");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("tipAmount");
        QTest::newRow("receiver, 100") << QStringLiteral("100") << false
                                       << QStringLiteral("约会完成   (收到85Zelvo币！)") << QStringLiteral("85");
        QTest::newRow("receiver, 10: 8.5 prints 8")
            << QStringLiteral("10") << false << QStringLiteral("约会完成   (收到8Zelvo币！)") << QStringLiteral("8");
        QTest::newRow("receiver, 30: 25.5 prints 26")
            << QStringLiteral("30") << false << QStringLiteral("约会完成   (收到26Zelvo币！)") << QStringLiteral("26");
        // The asker's status line has no amount at all, and the tip names the full 100 that was
        // offered.
        QTest::newRow("asker, 100") << QStringLiteral("100") << true << QStringLiteral("约会完成")
                                    << QStringLiteral("100");
    }

    void amounts()
    {
        QFETCH(QString, coins);
        QFETCH(bool, asker);
        QFETCH(QString, status);
        QFETCH(QString, tipAmount);
        ZVAppointmentsDetailViewController screen(record(QStringLiteral("5"), asker, coins));
        // Called for its effect only: it loads the view, which fills the labels.
        screen.view();
        QCOMPARE(screen.ui.appoStatusLabel->text(), status);
        const QString tip = asker
            ? QStringLiteral("本次约会完成后对方将会得到%1Zelvo币，请在确认是否开始约会前保证约会已经开始。")
            : QStringLiteral(
                "本次约会完成后你将会得到%1Zelvo币(已扣除15%服务费)，请在约会开始时让对方确认是否开始约会。");
        // The bare % after 15 in the receiver's text is followed by no digit, so arg() leaves it
        // alone and replaces only %1.
        QCOMPARE(screen.ui.tipsLabel->text(), tip.arg(tipAmount));
    }

    // An empty address and message read "无"; a later state set on the shared record shows on
    // the next redraw without a request.
    void redrawsFromTheSharedRecord()
    {
        // The test and the screen hold the same record, so a change made here is seen by the
        // screen without being handed over.
        auto shared = record(QStringLiteral("0"), false);
        ZVAppointmentsDetailViewController screen(shared);
        screen.view();
        QCOMPARE(screen.ui.appoAddrLabel->text(), QStringLiteral("无"));
        QCOMPARE(screen.ui.appoMsgLabel->text(), QStringLiteral("无"));
        QCOMPARE(shown(screen), QStringLiteral("buttonDriver1View"));
        shared->setState(QStringLiteral("1"));
        // Setting the state is not enough for the labels and containers to follow; loadData()
        // reads the record again and redraws both.
        screen.loadData();
        QCOMPARE(screen.ui.appoStatusLabel->text(), QStringLiteral("准备约会"));
        QCOMPARE(shown(screen), QStringLiteral("buttonDriver2View"));
    }
};

QTEST_MAIN(tst_ZVAppointmentsDetailViewController)
#include "tst_ZVAppointmentsDetailViewController.moc"

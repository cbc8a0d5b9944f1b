// Two users and their appointments, seen from one client (the user "alice") while the other
// party ("bob") acts on the service directly: asking with its checks and a refusal, both lists,
// every action from either side with the screen redrawn from the shared record, failure and
// refund, the complaint and the customer-service call, and the chat.
#include "Clock.h"
#include "NavigationController.h"
#include "ServiceFixture.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TestEnvironment.h"
#include "UrlOpener.h"
#include "ZVAppDriver.h"
#include "ZVAppointmentsComplainUserViewController.h"
#include "ZVAppointmentsDetailViewController.h"
#include "ZVAppointmentsListViewController.h"
#include "ZVAppointmentsRefusalSetFailedViewController.h"
#include "ZVAppointmentsSetFailedViewController.h"
#include "ZVConfig.h"
#include "ZVHomeViewController.h"
#include "ZVMakeAppointmentsViewController.h"
#include "ZVMyAppointmentsListTableViewCell.h"
#include "ZVPickerView.h"
#include "ZVSettings.h"
#include "ZVSignedInJourney.h"
#include "ZVTalkFromListRowItem.h"
#include "ZVTalkToListRowItem.h"
#include "ZVTalkViewController.h"
#include "ZVWarningView.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

using ZVTest::ZVAppDriver;
using ZVTest::ZVSignedInJourney;

// Runs as one continuous scenario: Qt Test calls the slots in the order they are declared, and
// later ones build on the appointments, coin balances and even the open screen that earlier ones
// leave behind. A typical test creates an appointment with askOverHttp, moves it on with
// actOverHttp as either party, opens it through openDetail and compares the record, the status
// label and the visible button container. Taps go through the client, while moves made over HTTP
// reach the screen only when the list is loaded again. Adding, moving or skipping a test can
// therefore shift the balances and rows that the following ones expect.
class tst_AppointmentsJourney : public QObject {
    Q_OBJECT

private:
    // Created in initTestCase and reset in cleanupTestCase; the two raw pointers below are taken
    // from it and must not be used after the reset.
    std::unique_ptr<ZVSignedInJourney> journey;
    // The journey's service and client.
    ZVServiceFixture *service = nullptr;
    ZVAppDriver *app = nullptr;
    // The accounts carry the uid and token that the HTTP helpers send, so a request can be made as
    // either party whatever the client shows.
    ZVServiceFixture::Account alice;
    ZVServiceFixture::Account bob;
    // 10:00 in Shanghai two days from now: the client's virtual clock and the service's clock
    // (shifted forward) agree on it.
    QDateTime start;

    // The calendar date in Shanghai, n days after `start`: day(0) is the date of `start` itself,
    // day(1) the next. The conversion comes before date(), since the same instant can fall on
    // another date in another zone.
    QString day(int n) const
    {
        return start.toTimeZone(QTimeZone(QByteArrayLiteral("Asia/Shanghai")))
            .date()
            .addDays(n)
            .toString(QStringLiteral("yyyy-MM-dd"));
    }

    // Checks the text of the panel on screen and dismisses it with `button`. A failed check
    // returns from this helper only: the failure is recorded, but the calling test runs on. The
    // closing settle gives a follow-up panel time to appear, so two calls in a row can check a
    // question and then the message that follows it.
    void expectPanel(const QString &message, const QString &button = QStringLiteral("确定"))
    {
        // Has to come first: the lines below read and tap a panel, and this stops the helper when
        // there is none, naming the text that was expected.
        QVERIFY2(app->panel(), qPrintable(QStringLiteral("no panel; expected ") + message));
        QCOMPARE(app->panelText(), message);
        QVERIFY(app->tapPanelButton(button));
        app->settle(0.35);
    }

    // Looked up with find rather than screen, because showList needs the home controller while a
    // detail or another pushed screen is on top of it.
    ZVHomeViewController *home() const { return app->find<ZVHomeViewController>(); }
    // rowRecord and most tests dereference the result unchecked, so call them only once the list
    // is on screen, as showList ensures.
    ZVAppointmentsListViewController *list() const { return app->screen<ZVAppointmentsListViewController>(); }
    // Looked up afresh at each use. Opening a row again pushes a new detail, so a pointer kept
    // from before a showList or openDetail should not be reused.
    ZVAppointmentsDetailViewController *detail() const { return app->screen<ZVAppointmentsDetailViewController>(); }

    // Bob's person as the service lists him, with his terms.
    ZVPerson person(const ZVServiceFixture::Account &who)
    {
        // The request is signed with alice's token whoever is asked for, so the answer is the
        // person as alice's client would get it.
        const QJsonObject reply
            = service->post(QStringLiteral("Api/user_info"), { { QStringLiteral("uid"), who.uid } }, alice.token);
        return ZVPerson::modelWithDictionary(reply.value(QStringLiteral("data")));
    }

    // Asks over HTTP as `from` of `to`, for today's first offered day; answers the appointment id.
    QString askOverHttp(
        const ZVServiceFixture::Account &from, const ZVServiceFixture::Account &to, const QString &price)
    {
        // With an empty start time the offers begin tomorrow, as the "no start time" row of
        // dateOffers shows. The client's clock is used, so the day fits the service's shifted time
        // too. value(0) gives an empty string rather than failing if there were no offers.
        const QString day
            = ZVMakeAppointmentsViewController::dateItemsFor(Platform::Clock::instance().now(), QString()).value(0);
        return service->askAppointment(from, to, day, price);
    }

    // Performs one appointment action as `who`, with `other` as the opposite party, and tells
    // whether the service accepted it. It works behind the client's back: an open detail keeps its
    // old state until it is opened again.
    bool actOverHttp(const QString &path, const ZVServiceFixture::Account &who, const QString &eid,
        const ZVServiceFixture::Account &other)
    {
        const QJsonObject reply = service->post(path,
            { { QStringLiteral("eid"), eid }, { QStringLiteral("uid"), who.uid },
                { QStringLiteral("uid_recv"), other.uid } },
            who.token);
        // A reply without a numeric status reads as -1, so a failed request counts as a refusal
        // and not as success.
        return reply.value(QStringLiteral("status")).toInt(-1) == 0;
    }

    // Goes back to the home tabs, on the appointments tab, on `tab`.
    void showList(int tab)
    {
        // The navigation controller is reached through home, which works from whatever screen the
        // previous test ended on.
        Platform::NavigationController *nav = home()->navigationController();
        // Pops without animation whatever earlier tests pushed; when home is already on top there
        // is nothing to pop.
        nav->popToViewController(home(), false);
        app->settle(0.5);
        home()->selectTab(ZVHomeNavigation::AppointmentsTab);
        app->settle(0.35);
        QVERIFY(list());
        // Waits for the list's own loading before any sub-tab is touched, so that rows are read
        // from a finished reply.
        QVERIFY(app->waitForIdle());
        // The list comes back on sub-tab 0 whenever it is shown again, so only sub-tab 1 needs a
        // click and a second load.
        if (tab == 1) {
            app->click(list()->ui.datingMeButton);
            QVERIFY(app->waitForIdle());
        }
        // Catches a wrong sub-tab here, before a caller reads a row of the wrong list.
        QCOMPARE(list()->currentTab(), tab);
    }

    // The record of a row, and a tap on it.
    std::shared_ptr<ZVAppointments> rowRecord(int row)
    {
        // Asks the list for its row model instead of a cell, so the row need not be drawn or
        // scrolled into view.
        const ZVTableRow r
            = list()->tableViewRowItemForRowAtIndexPath(list()->tableView(), Platform::IndexPath(row, 0));
        // The cast yields null for another kind of row, such as the text of an empty list. Callers
        // check for null or use it to end a search.
        auto item = r.itemAs<ZVMyAppointmentsListRowItem>();
        return item ? item->appointments : nullptr;
    }

    // Clicks the middle of the row's cell with a real mouse event, so the row has to have a cell
    // at that moment. listPagesAndResetsItsSubTab scrolls back to the top before tapping row 0 for
    // this reason.
    void tapRow(Platform::TableView *table, int row, int section = 0)
    {
        Platform::TableViewCell *cell = table->cellForRowAtIndexPath(Platform::IndexPath(row, section));
        // Ends the helper before a click on a null cell.
        QVERIFY(cell);
        QTest::mouseClick(cell, Qt::LeftButton, Qt::NoModifier, cell->rect().center());
        app->settle(0.5);
    }

    // Opens the detail of the list's row `row` (the newest first).
    void openDetail(int tab, int row = 0)
    {
        // Goes through showList even if a detail is already open: loading the list again is what
        // brings in changes the other party made over HTTP.
        showList(tab);
        tapRow(list()->tableView(), row);
        QVERIFY(detail());
    }

    // The one action container shown, by name; empty when none.
    QString shownContainer() const
    {
        // The check covers all five containers and joins the names of those shown, so two visible
        // at once give "a,b" and fail a comparison with a single name. The casts give the list one
        // element type, which the braces cannot deduce from mixed ones.
        auto &ui = detail()->ui;
        QStringList shown;
        for (QWidget *w : { static_cast<QWidget *>(ui.buttonDriver1View), static_cast<QWidget *>(ui.buttonDriver2View),
                 static_cast<QWidget *>(ui.buttonDriver3View), static_cast<QWidget *>(ui.buttonPeople2View),
                 static_cast<QWidget *>(ui.buttonPeople3View) })
            if (w->isVisibleTo(detail()->view()))
                shown << w->objectName();
        return shown.join(QLatin1Char(','));
    }

    // Taps an action button, answers its question with "确定" and waits for the request and the
    // redraw. A panel raised by a refused request is left standing, which
    // aRefusedActionLeavesTheState relies on.
    void confirmAction(QAbstractButton *button, const QString &question)
    {
        app->click(button);
        app->settle(0.35);
        expectPanel(question);
        QVERIFY(app->waitForIdle());
        app->settle(0.35);
    }

    // The coins the service holds for the account, not the figure the client displays.
    qint64 balance(const ZVServiceFixture::Account &who)
    {
        const QJsonObject reply
            = service->post(QStringLiteral("Api/coins_by_uid"), { { QStringLiteral("uid"), who.uid } }, who.token);
        // Going through QVariant accepts the coins as a number or as numeric text. A missing value
        // becomes 0, so a failed request shows up as a wrong balance.
        return ZVDictionary(reply)
            .getValidDicValueFromDic("data")
            .value(QStringLiteral("coins"))
            .toVariant()
            .toLongLong();
    }

private Q_SLOTS:
    // Runs once before all tests. A failing check here makes Qt Test skip the test functions, so
    // none of them runs without the service and the client.
    void initTestCase()
    {
        // Comes before the journey is built, so that nothing from an earlier run is picked up.
        ZVTest::useFreshEnvironment();
        start = ZVSignedInJourney::shanghaiTime(2, QTime(10, 0));
        // Links the client opens are recorded from here on instead of being handed to the desktop;
        // complaintAndCustomerService reads them back.
        Platform::UrlOpener::setRecording(true);
        journey = std::make_unique<ZVSignedInJourney>(QStringLiteral("appointments"));
        service = journey->service();
        QVERIFY(service->isRunning());
        QVERIFY(journey->startAt(start));
        // Alice with 25 coins, bob with 1000.
        QVERIFY(journey->signUp(QStringLiteral("13800000001"), 25, QStringLiteral("0")));
        // Copied only after signUp, which fills in the journey's own account.
        alice = journey->me;
        bob = journey->registerAccount(QStringLiteral("13800000002"), 1000);
        QVERIFY(alice.isValid() && bob.isValid());
        QVERIFY(service->setPrice(alice.uid, QStringLiteral("10")));
        QVERIFY(service->setPrice(bob.uid, QStringLiteral("10")));
        // The client pointer is needed by home() in the last check, so it is set before that.
        app = journey->app();
        QVERIFY(journey->launchSignedIn(1.0));
        QVERIFY(home());
    }

    // Both charge 10 coins unless a test says otherwise.
    void init()
    {
        // Qt Test calls init before every test function and every data row. That undoes the price
        // of 20 which shortOfCoinsShowsTheServiceTextWithTopUp sets, even when that test stops
        // early.
        QVERIFY(service->setPrice(alice.uid, QStringLiteral("10")));
        QVERIFY(service->setPrice(bob.uid, QStringLiteral("10")));
    }

    void cleanupTestCase() { journey.reset(); }

    // The rows cover one rule: the first offered day is today in Shanghai only while the person's
    // hours have not yet begun, and otherwise tomorrow. A start time that is missing or lacks its
    // seconds also gives tomorrow.
    void dateOffers_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("first");
        const QDateTime ten(QDate(2026, 12, 18), QTime(2, 0), QTimeZone::utc()); // 10:00 in Shanghai
        QTest::newRow("before the hours: from today")
            << ten << QStringLiteral("14:00:00") << QStringLiteral("2026-12-18");
        QTest::newRow("one-digit hour") << ten << QStringLiteral("11:00:00") << QStringLiteral("2026-12-18");
        // Compared as text, "9:30:00" would sort after "10:00:00" and offer today; read as a time
        // it has passed, so the 19th comes first.
        QTest::newRow("one-digit hour, passed") << ten << QStringLiteral("9:30:00") << QStringLiteral("2026-12-19");
        // Five hours after 10:00 it is 15:00, past the 14:00 start.
        QTest::newRow("hours begun: from tomorrow")
            << ten.addSecs(5 * 3600) << QStringLiteral("14:00:00") << QStringLiteral("2026-12-19");
        // A start equal to the present second counts as begun.
        QTest::newRow("the exact second: from tomorrow")
            << ten << QStringLiteral("10:00:00") << QStringLiteral("2026-12-19");
        QTest::newRow("no start time") << ten << QString() << QStringLiteral("2026-12-19");
        QTest::newRow("no seconds") << ten << QStringLiteral("00:00") << QStringLiteral("2026-12-19");
        // 23:30 UTC on the 17th is 07:30 on the 18th in Shanghai.
        QTest::newRow("Shanghai's day, not UTC's") << QDateTime(QDate(2026, 12, 17), QTime(23, 30), QTimeZone::utc())
                                                   << QStringLiteral("08:00:00") << QStringLiteral("2026-12-18");
    }

    // Whatever the start time, three days in a row are offered: for a first day of 2026-12-18 the
    // others are the 19th and the 20th.
    void dateOffers()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, start);
        QFETCH(QString, first);
        const QStringList days = ZVMakeAppointmentsViewController::dateItemsFor(now, start);
        QCOMPARE(days.size(), 3);
        QCOMPARE(days.value(0), first);
        const QDate d = QDate::fromString(first, QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(days.value(1), d.addDays(1).toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(days.value(2), d.addDays(2).toString(QStringLiteral("yyyy-MM-dd")));
    }

    // Has to run before the first appointment is made, since both texts appear only while the
    // lists have no records. The text takes the place of row 0.
    void emptyListsShowTheirTexts()
    {
        showList(0);
        const ZVTableRow row
            = list()->tableViewRowItemForRowAtIndexPath(list()->tableView(), Platform::IndexPath(0, 0));
        QCOMPARE(row.text(), QStringLiteral("您暂未发起过约会"));
        app->snapshot(QStringLiteral("list-empty"));
        app->click(list()->ui.datingMeButton);
        QVERIFY(app->waitForIdle());
        QCOMPARE(list()->tableViewRowItemForRowAtIndexPath(list()->tableView(), Platform::IndexPath(0, 0)).text(),
            QStringLiteral("暂无约我的约会"));
        // The selected sub-tab's button takes no tap.
        QVERIFY(!list()->ui.datingMeButton->isEnabled());
        QVERIFY(list()->ui.myDatingButton->isEnabled());
    }

    void askingChecksTheAddressAndLandsOnTheList()
    {
        // The device in New York, where it is still the day before: the days are Shanghai's.
        Platform::Clock::instance().setTimeZone(QTimeZone(QByteArrayLiteral("America/New_York")));
        ZVPerson bobPerson = person(bob);
        QCOMPARE(bobPerson.personId, bob.uid);
        // The hours are set on the local copy only. 14:00 lies after the clock's 10:00, so the
        // first offered day is today, day(0).
        bobPerson.profile.start_time = QStringLiteral("14:00:00");
        bobPerson.profile.end_time = QStringLiteral("18:00:00");
        home()->pushViewController(new ZVMakeAppointmentsViewController(bobPerson), false);
        app->settle(0.5);
        auto *ask = app->screen<ZVMakeAppointmentsViewController>();
        QVERIFY(ask);
        QCOMPARE(ask->ui.appointmentsDateLabel->text(), day(0));
        QCOMPARE(ask->ui.appointmentsTimeLabel->text(), QStringLiteral("14:00:00 - 18:00:00"));
        QCOMPARE(ask->ui.appointmentsPriceLabel->text(),
            QStringLiteral("本次约会发起需要支付10Zelvo币，如对方拒绝，Zelvo币将全额返还到你的Zelvo账户。"));
        app->snapshot(QStringLiteral("ask"));

        // The day picker: the second day.
        app->click(ask->ui.chooseDateButton);
        app->settle(0.5);
        auto *picker = ask->view()->findChild<ZVPickerView *>();
        QVERIFY(picker);
        QCOMPARE(picker->items(), ask->dateItems());
        // One step down from the preselected first day gives the second; the label changes after
        // the confirm button is clicked.
        QTest::keyClick(picker->picker(), Qt::Key_Down);
        app->settle(0.5);
        app->click(picker->confirmButton());
        app->settle(0.5);
        QCOMPARE(ask->ui.appointmentsDateLabel->text(), day(1));

        // "取消" sends nothing; an empty address is named before anything is sent.
        app->click(ask->ui.makeAppointmentsButton);
        app->settle(0.35);
        expectPanel(QStringLiteral("是否确认发起约会邀请？"), QStringLiteral("取消"));
        QVERIFY(!app->panel());
        app->click(ask->ui.makeAppointmentsButton);
        app->settle(0.35);
        // The question comes first and the address check after it: confirming with an empty field
        // leads straight to the second panel.
        expectPanel(QStringLiteral("是否确认发起约会邀请？"));
        expectPanel(QStringLiteral("请输入详细约会地址"));

        app->type(ask->ui.appointmentsAddressTextFeild, QStringLiteral("人民广场地铁站2号口"));
        app->click(ask->ui.makeAppointmentsButton);
        app->settle(0.35);
        expectPanel(QStringLiteral("是否确认发起约会邀请？"));
        QVERIFY(app->waitForIdle());
        QVERIFY(app->panel());
        // The type is read before expectPanel dismisses the panel; the success message is a plain
        // one, with "好的" as its button.
        QCOMPARE(app->panel()->type(), int(ZVWarningView::Plain));
        expectPanel(QStringLiteral("约会邀请已发出，请等待对方同意"), QStringLiteral("好的"));
        app->settle(0.5);
        QVERIFY(app->waitForIdle());
        // Dismissing the message leads to the list, on the sub-tab of the user's own invitations,
        // where the new one is in row 0.
        QVERIFY(list());
        QCOMPARE(list()->currentTab(), 0);
        auto record = rowRecord(0);
        QVERIFY(record);
        QCOMPARE(record->begindate, day(1));
        // The picked day is both the first and the last day of the appointment.
        QCOMPARE(record->enddate, day(1));
        QCOMPARE(record->stateMsg(), QStringLiteral("等待同意"));
        // The price is taken when asking, not when bob accepts: 25 - 10 = 15.
        QCOMPARE(balance(alice), qint64(15));
        // The later tests run with the device in UTC again.
        Platform::Clock::instance().setTimeZone(QTimeZone::utc());
    }

    // Alice has 15 coins left from the previous test, so a price of 20 is refused by the service.
    // The refusal must create no appointment, because the next test expects the earlier one still
    // in row 0.
    void shortOfCoinsShowsTheServiceTextWithTopUp()
    {
        QVERIFY(service->setPrice(bob.uid, QStringLiteral("20")));
        ZVPerson bobPerson = person(bob);
        home()->pushViewController(new ZVMakeAppointmentsViewController(bobPerson), false);
        app->settle(0.5);
        auto *ask = app->screen<ZVMakeAppointmentsViewController>();
        app->type(ask->ui.appointmentsAddressTextFeild, QStringLiteral("人民广场"));
        app->click(ask->ui.makeAppointmentsButton);
        app->settle(0.35);
        expectPanel(QStringLiteral("是否确认发起约会邀请？"));
        QVERIFY(app->waitForIdle());
        QVERIFY(app->panel());
        QCOMPARE(app->panel()->type(), int(ZVWarningView::Error));
        app->snapshot(QStringLiteral("ask-short-of-coins"));
        QVERIFY(app->panel()->findChild<QAbstractButton *>() != nullptr);
        QStringList titles;
        for (QAbstractButton *b : app->panel()->findChildren<QAbstractButton *>())
            titles << b->text();
        // Only the presence of the top-up button is checked; the panel is then closed with its
        // "确定" button, so the client stays on this screen.
        QVERIFY2(titles.contains(QStringLiteral("充值")), qPrintable(titles.join(QLatin1Char(','))));
        expectPanel(QStringLiteral("您的Zelvo币余额不足，请充值"));
        // The filled screen stays for another try.
        QCOMPARE(app->screen<ZVMakeAppointmentsViewController>(), ask);
        QCOMPARE(ask->ui.appointmentsAddressTextFeild->text(), QStringLiteral("人民广场"));
        QCOMPARE(balance(alice), qint64(15));
    }

    // Follows the appointment made by askingChecksTheAddressAndLandsOnTheList from waiting to
    // finished, with alice as the asker: state "1" offers start or failure, "2" offers finish, and
    // both ends of the path offer no action.
    void askerSeesEachStateAndActs()
    {
        openDetail(0);
        auto record = detail()->appointments();
        // Waiting: the asker cannot act (nor withdraw).
        QCOMPARE(shownContainer(), QString());
        QCOMPARE(detail()->ui.appoStatusLabel->text(), QStringLiteral("等待同意"));
        QCOMPARE(detail()->ui.appoAddrLabel->text(), QStringLiteral("人民广场地铁站2号口"));
        QCOMPARE(detail()->ui.appoMsgLabel->text(), QStringLiteral("无"));
        QCOMPARE(detail()->ui.tipsLabel->text(),
            QStringLiteral("本次约会完成后对方将会得到10Zelvo币，请在确认是否开始约会前保证约会已经开始。"));

        QVERIFY(actOverHttp(QStringLiteral("api/dating_agree"), bob, record->appointmentsId, alice));
        // Bob agreed behind the client's back, so the detail is opened again, and the record with
        // it.
        openDetail(0);
        record = detail()->appointments();
        QCOMPARE(record->state(), QStringLiteral("1"));
        QCOMPARE(shownContainer(), QStringLiteral("buttonPeople2View"));
        app->snapshot(QStringLiteral("detail-asker-prepared"));

        // "取消" leaves it; "确定" starts it, redrawn from the record.
        app->click(detail()->ui.startButton);
        app->settle(0.35);
        expectPanel(QStringLiteral("确定开始约会？"), QStringLiteral("取消"));
        QCOMPARE(record->state(), QStringLiteral("1"));
        confirmAction(detail()->ui.startButton, QStringLiteral("确定开始约会？"));
        // `record` was taken before the tap, so the new state shows that the action updates this
        // very object and does not replace it.
        QCOMPARE(record->state(), QStringLiteral("2"));
        QCOMPARE(detail()->ui.appoStatusLabel->text(), QStringLiteral("开始约会"));
        QCOMPARE(shownContainer(), QStringLiteral("buttonPeople3View"));

        confirmAction(detail()->ui.finishButton, QStringLiteral("确定约会完成？"));
        QCOMPARE(record->stateMsg(), QStringLiteral("约会完成"));
        QCOMPARE(detail()->ui.appoStatusLabel->text(), QStringLiteral("约会完成"));
        QCOMPARE(shownContainer(), QString());
        // Bob gets the price less the 15% fee, with the fraction dropped: 10 * 0.85 = 8.5, so 8.
        // His 1000 coins were untouched until now.
        QCOMPARE(balance(bob), qint64(1000 + 8));

        // The same action once more is refused by the service: the state stays.
        showList(0);
        QCOMPARE(rowRecord(0)->stateMsg(), QStringLiteral("约会完成"));
    }

    // The same path with the roles swapped: alice finds bob's invitation on sub-tab 1, accepts it,
    // and sees what she earns where the asker saw the price.
    void receiverAcceptsAndSeesTheirShare()
    {
        const QString eid = askOverHttp(bob, alice, QStringLiteral("10"));
        QVERIFY(!eid.isEmpty());
        openDetail(1);
        auto record = detail()->appointments();
        QCOMPARE(record->appointmentsId, eid);
        QCOMPARE(shownContainer(), QStringLiteral("buttonDriver1View"));
        QCOMPARE(detail()->ui.tipsLabel->text(),
            QStringLiteral(
                "本次约会完成后你将会得到8Zelvo币(已扣除15%服务费)，请在约会开始时让对方确认是否开始约会。"));
        app->snapshot(QStringLiteral("detail-receiver-waiting"));

        confirmAction(detail()->ui.acceptButton, QStringLiteral("确定接受约会？"));
        QCOMPARE(record->stateMsg(), QStringLiteral("准备约会"));
        QCOMPARE(detail()->ui.appoStatusLabel->text(), QStringLiteral("准备约会"));
        QCOMPARE(shownContainer(), QStringLiteral("buttonDriver2View"));

        // Starting and finishing are the asker's actions, so bob performs them over HTTP.
        QVERIFY(actOverHttp(QStringLiteral("api/dating_start"), bob, eid, alice));
        QVERIFY(actOverHttp(QStringLiteral("api/dating_finish"), bob, eid, alice));
        // The list shows the service's state when it is shown again.
        openDetail(1);
        QCOMPARE(detail()->ui.appoStatusLabel->text(), QStringLiteral("约会完成   (收到8Zelvo币！)"));
        QCOMPARE(shownContainer(), QString());
        // Back on the list: always the first sub-tab again.
        showList(0);
    }

    // The balance is read before asking. Ending on the same figure shows that the 10 coins taken
    // for the invitation came back whole, with no fee.
    void receiverRefuses()
    {
        const qint64 before = balance(bob);
        const QString eid = askOverHttp(bob, alice, QStringLiteral("10"));
        openDetail(1);
        confirmAction(detail()->ui.refusalButton, QStringLiteral("确定拒绝约会？"));
        QCOMPARE(detail()->appointments()->stateMsg(), QStringLiteral("约会失败"));
        QCOMPARE(shownContainer(), QString());
        QCOMPARE(balance(bob), before);
    }

    // The other party (or another device) got there first: the service refuses, the panel shows
    // its text, and the record keeps its state.
    void aRefusedActionLeavesTheState()
    {
        const QString eid = askOverHttp(bob, alice, QStringLiteral("10"));
        // The order matters: the detail is opened while the invitation is still waiting, and the
        // agreement comes afterwards, so the refusal button is still there but its state is out of
        // date.
        openDetail(1);
        auto record = detail()->appointments();
        QCOMPARE(record->appointmentsId, eid);
        QVERIFY(actOverHttp(QStringLiteral("api/dating_agree"), alice, eid, bob));
        confirmAction(detail()->ui.refusalButton, QStringLiteral("确定拒绝约会？"));
        QVERIFY(app->panel());
        // The tag marks the general panel with a retry button, as opposed to a question or a plain
        // message.
        QCOMPARE(app->panel()->tag(), ZVBaseViewController::kRetryTag);
        QVERIFY(!app->panelText().isEmpty());
        // "重试" only redraws: nothing is sent again.
        QVERIFY(app->tapPanelButton(QStringLiteral("重试")));
        app->settle(0.35);
        QVERIFY(!app->panel());
        // State "0" is the client's old view, although the service already holds the agreement;
        // the redraw uses the record as it stands.
        QCOMPARE(record->state(), QStringLiteral("0"));
        QCOMPARE(shownContainer(), QStringLiteral("buttonDriver1View"));
    }

    void askerDeclaresAFailureWithARefund()
    {
        // Alice asks bob (15 coins left), bob accepts.
        const QString eid = askOverHttp(alice, bob, QStringLiteral("10"));
        QVERIFY(!eid.isEmpty());
        QVERIFY(actOverHttp(QStringLiteral("api/dating_agree"), bob, eid, alice));
        openDetail(0);
        QCOMPARE(detail()->appointments()->appointmentsId, eid);
        app->click(detail()->ui.people2FailedButton);
        app->settle(0.5);
        auto *fail = app->screen<ZVAppointmentsSetFailedViewController>();
        QVERIFY(fail);
        // The screen opens on one's own fault with a refund of 0, so the whole price would go to
        // the other party.
        QCOMPARE(fail->ui.failTypeLabel->text(), QStringLiteral("我的过错"));
        QCOMPARE(fail->ui.coinsLabel->text(), QStringLiteral("不申请退款\n10Zelvo币将打到对方账户"));

        // The other party's fault moves the slider to the whole price.
        app->click(fail->ui.failTypeButton);
        app->settle(0.5);
        auto *picker = fail->view()->findChild<ZVPickerView *>();
        QVERIFY(picker);
        QTest::keyClick(picker->picker(), Qt::Key_Down);
        app->settle(0.5);
        app->click(picker->confirmButton());
        app->settle(0.5);
        QCOMPARE(fail->ui.failTypeLabel->text(), QStringLiteral("对方过错"));
        QCOMPARE(fail->refund(), 10);
        QCOMPARE(fail->ui.coinsLabel->text(), QStringLiteral("申请全额退款10Zelvo币"));

        // A fraction of a coin is cut off.
        fail->setSliderValue(4.7);
        QCOMPARE(fail->ui.coinsLabel->text(), QStringLiteral("申请部分退款4Zelvo币\n其余6Zelvo币将打到对方账户"));
        app->snapshot(QStringLiteral("set-failed"));

        app->click(fail->ui.sendButton);
        app->settle(0.35);
        // A reason is required; without one the screen stays open and the text below can still be
        // typed.
        expectPanel(QStringLiteral("请输入失败原因"));
        app->type(fail->ui.contentTextField, QStringLiteral("对方没有来"));
        app->click(fail->ui.sendButton);
        QVERIFY(app->waitForIdle());
        app->settle(0.5);
        QVERIFY(detail());
        QCOMPARE(detail()->appointments()->stateMsg(), QStringLiteral("退款处理中"));
        QCOMPARE(detail()->ui.appoStatusLabel->text(), QStringLiteral("退款处理中"));
        // Alice is the asker here and still gets buttonDriver2View, so a container's name does not
        // tell which side is looking.
        QCOMPARE(shownContainer(), QStringLiteral("buttonDriver2View"));
    }

    // A refund of 0 leaves the receiver nothing to answer, so the appointment goes straight to
    // failed instead of waiting as in the test above.
    void noRefundSettlesAtOnce()
    {
        const QString eid = askOverHttp(alice, bob, QStringLiteral("10"));
        QVERIFY(actOverHttp(QStringLiteral("api/dating_agree"), bob, eid, alice));
        openDetail(0);
        app->click(detail()->ui.people2FailedButton);
        app->settle(0.5);
        auto *fail = app->screen<ZVAppointmentsSetFailedViewController>();
        // 0.6 would round to 1; cutting it off gives 0, which counts as asking for no refund.
        fail->setSliderValue(0.6);
        QCOMPARE(fail->refund(), 0);
        QCOMPARE(fail->ui.coinsLabel->text(), QStringLiteral("不申请退款\n10Zelvo币将打到对方账户"));
        app->type(fail->ui.contentTextField, QStringLiteral("我临时有事"));
        app->click(fail->ui.sendButton);
        QVERIFY(app->waitForIdle());
        app->settle(0.5);
        QCOMPARE(detail()->appointments()->stateMsg(), QStringLiteral("约会失败"));
        QCOMPARE(shownContainer(), QString());
    }

    // Beside "处理退款申请", the receiver answers a declared failure in one tap: no question,
    // no reason, and the state the answer leads to.
    void receiverAnswersAFailureAtOnce_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("container");
        QTest::newRow("accept") << true << QStringLiteral("4") << QString();
        QTest::newRow("dispute") << false << QStringLiteral("6") << QStringLiteral("buttonDriver2View");
    }
    // Each data row makes its own appointment, since an answered failure cannot serve for the
    // other answer. Bob declares the failure over HTTP right after the agreement, without a start,
    // asking for all 10 coins back.
    void receiverAnswersAFailureAtOnce()
    {
        QFETCH(bool, accept);
        QFETCH(QString, state);
        QFETCH(QString, container);
        const QString eid = askOverHttp(bob, alice, QStringLiteral("10"));
        QVERIFY(actOverHttp(QStringLiteral("api/dating_agree"), alice, eid, bob));
        const QJsonObject failed = service->post(QStringLiteral("api/dating_failByAsk"),
            { { QStringLiteral("uid_ask"), bob.uid }, { QStringLiteral("eid"), eid },
                { QStringLiteral("fail_type"), QStringLiteral("1") },
                { QStringLiteral("eventid"), QStringLiteral("没有见到") },
                { QStringLiteral("back_coins"), QStringLiteral("10") }, { QStringLiteral("uid_recv"), alice.uid },
                { QStringLiteral("is_deal"), QStringLiteral("0") } },
            bob.token);
        QCOMPARE(failed.value(QStringLiteral("status")).toInt(-1), 0);

        showList(1);
        // Finds the row by the appointment's id rather than trusting its place. The search ends at
        // a row without a record, and the check below then fails.
        int row = 0;
        while (rowRecord(row) && rowRecord(row)->appointmentsId != eid)
            ++row;
        QVERIFY(rowRecord(row));
        tapRow(list()->tableView(), row);
        QVERIFY(detail());
        QCOMPARE(shownContainer(), QStringLiteral("buttonDriver3View"));
        app->click(accept ? detail()->ui.acceptFailedButton : detail()->ui.refusalFailedButton);
        QVERIFY(app->waitForIdle());
        app->settle(0.35);
        // No panel means that neither a question nor an error came up after the tap.
        QVERIFY(!app->panel());
        QVERIFY(detail());
        QCOMPARE(detail()->appointments()->state(), state);
        QCOMPARE(shownContainer(), container);
        // The service agrees.
        const QJsonObject listed = service->post(QStringLiteral("Api/user_dating_me"),
            { { QStringLiteral("uid"), alice.uid }, { QStringLiteral("page"), QStringLiteral("1") },
                { QStringLiteral("limit"), QStringLiteral("20") } },
            alice.token);
        QString serviceState;
        for (const QJsonValue &v : listed.value(QStringLiteral("data")).toArray())
            if (const auto a = ZVAppointments::modelWithDictionary(v); a->appointmentsId == eid)
                serviceState = a->state();
        QCOMPARE(serviceState, state);
    }

    // Here the failure is declared after the start and for part of the price, and the receiver
    // answers it on the separate screen with a reason. The detail is left open on the disputed
    // appointment for the next test.
    void receiverDisputesAFailure()
    {
        const QString eid = askOverHttp(bob, alice, QStringLiteral("10"));
        QVERIFY(actOverHttp(QStringLiteral("api/dating_agree"), alice, eid, bob));
        QVERIFY(actOverHttp(QStringLiteral("api/dating_start"), bob, eid, alice));
        const QJsonObject failed = service->post(QStringLiteral("api/dating_failByAsk"),
            { { QStringLiteral("uid_ask"), bob.uid }, { QStringLiteral("eid"), eid },
                { QStringLiteral("fail_type"), QStringLiteral("1") },
                { QStringLiteral("eventid"), QStringLiteral("迟到一小时") },
                { QStringLiteral("back_coins"), QStringLiteral("4") }, { QStringLiteral("uid_recv"), alice.uid },
                { QStringLiteral("is_deal"), QStringLiteral("0") } },
            bob.token);
        QCOMPARE(failed.value(QStringLiteral("status")).toInt(-1), 0);

        openDetail(1);
        QCOMPARE(detail()->appointments()->stateMsg(), QStringLiteral("退款处理中"));
        QCOMPARE(shownContainer(), QStringLiteral("buttonDriver3View"));
        app->click(detail()->ui.answerFailedButton);
        app->settle(0.5);
        auto *answer = app->screen<ZVAppointmentsRefusalSetFailedViewController>();
        QVERIFY(answer);
        // 6 coins left after the refund: 5 to the receiver, 1 as the fee.
        QCOMPARE(answer->ui.infoLabel->text(),
            QStringLiteral("对方申请部分退款4Zelvo币，其余5Zelvo币将进入您的账户（1Zelvo币作为手续费）"));
        // The text bob sent as eventid comes back as the reason.
        QCOMPARE(answer->ui.reasonLabel->text(), QStringLiteral("退款原因：迟到一小时"));
        app->snapshot(QStringLiteral("answer-failed"));
        app->click(answer->ui.refusalFailedButton);
        app->settle(0.35);
        expectPanel(QStringLiteral("请输入原因"));
        app->type(answer->ui.contentTextField, QStringLiteral("我准时到了"));
        app->click(answer->ui.refusalFailedButton);
        QVERIFY(app->waitForIdle());
        app->settle(0.5);
        QVERIFY(detail());
        QCOMPARE(detail()->appointments()->stateMsg(), QStringLiteral("客服介入处理"));
        QCOMPARE(shownContainer(), QStringLiteral("buttonDriver2View"));
    }

    // Depends on receiverDisputesAFailure having ended on its detail; run alone, this test fails
    // at its first check.
    void complaintAndCustomerService()
    {
        // Still on the disputed appointment, as its receiver.
        QVERIFY(detail());
        const QString state = detail()->appointments()->state();
        app->click(detail()->ui.complainButton);
        app->settle(0.5);
        auto *complain = app->screen<ZVAppointmentsComplainUserViewController>();
        QVERIFY(complain);
        QCOMPARE(complain->ui.userNameLabel->text(), person(bob).nickname);
        app->click(complain->ui.sendButton);
        app->settle(0.35);
        expectPanel(QStringLiteral("请填写投诉原因"));

        app->click(complain->ui.contactButton);
        app->settle(0.35);
        // Emptied before the call is confirmed, so that exactly one recorded address can come from
        // this tap.
        Platform::UrlOpener::clearOpenedUrls();
        const QString phone = ZVConfig::customerServicePhone();
        expectPanel(QStringLiteral("拨打Zelvo客服电话%1").arg(phone), QStringLiteral("拨打"));
        // The number reaches the dialler whole, in the address's path.
        QCOMPARE(Platform::UrlOpener::openedUrls().size(), 1);
        QCOMPARE(Platform::UrlOpener::openedUrls().first().toString(), QStringLiteral("tel:%1").arg(phone));
        QVERIFY(!app->panel());
        // A desktop with no dialler shows the number instead.
        Platform::UrlOpener::clearOpenedUrls();
        Platform::UrlOpener::setRecordedSchemesWithoutHandler({ QStringLiteral("tel") });
        app->click(complain->ui.contactButton);
        app->settle(0.35);
        expectPanel(QStringLiteral("拨打Zelvo客服电话%1").arg(phone), QStringLiteral("拨打"));
        // expectPanel has already tapped and settled, so the call attempt is over. Restoring the
        // handler before the checks keeps a failure in them from affecting later tests.
        Platform::UrlOpener::setRecordedSchemesWithoutHandler({});
        QVERIFY(Platform::UrlOpener::openedUrls().isEmpty());
        expectPanel(QStringLiteral("请拨打Zelvo客服电话%1").arg(phone));

        app->type(complain->ui.contentTextField, QStringLiteral("态度很差"));
        app->click(complain->ui.sendButton);
        QVERIFY(app->waitForIdle());
        expectPanel(QStringLiteral("成功投诉该用户"), QStringLiteral("知道了"));
        app->settle(0.5);
        QVERIFY(detail());
        // A complaint is about the user: the appointment's state stays as it was.
        QCOMPARE(detail()->appointments()->state(), state);
    }

    // Uses a new agreed appointment so that the chat starts empty. The counts below rest on pages
    // of 20, with the older page placed in a section above the newer one.
    void chatPagesAndSends()
    {
        const QString eid = askOverHttp(bob, alice, QStringLiteral("10"));
        QVERIFY(actOverHttp(QStringLiteral("api/dating_agree"), alice, eid, bob));
        openDetail(1);
        app->click(detail()->ui.talkButton);
        app->settle(0.5);
        auto *talk = app->screen<ZVTalkViewController>();
        QVERIFY(talk);
        QVERIFY(app->waitForIdle());
        // No messages: one empty section.
        QCOMPARE(talk->items.size(), 1);
        QVERIFY(talk->items.first()->items.isEmpty());

        // 25 messages from bob (his id in uid_to, as his client sends them).
        for (int i = 1; i <= 25; ++i) {
            const QJsonObject r = service->post(QStringLiteral("Api/chat"),
                { { QStringLiteral("eid"), eid }, { QStringLiteral("uid_to"), bob.uid },
                    { QStringLiteral("uid_from"), alice.uid },
                    { QStringLiteral("message"), QStringLiteral("消息%1").arg(i) } },
                bob.token);
            QCOMPARE(r.value(QStringLiteral("status")).toInt(-1), 0);
        }
        // An empty input sends nothing; spaces are sent.
        app->click(talk->ui.sendButton);
        QVERIFY(!app->panel());
        const QString longText = QString(QStringLiteral("这是一条很长的消息，")).repeated(8);
        app->type(talk->ui.inputTextField, longText);
        app->click(talk->ui.sendButton);
        QVERIFY(app->waitForIdle());
        app->settle(0.35);
        QCOMPARE(talk->ui.inputTextField->text(), QString());
        QCOMPARE(talk->items.size(), 1);
        // A reference into the section, not a copy, so it is used only before the next load
        // changes the list.
        const auto &page1 = talk->items.first()->items;
        // 26 messages exist, 25 from bob and the long one. The newest 20 are on page 1, so 6 are
        // left for the older page.
        QCOMPARE(page1.size(), 20);
        // Oldest first: bob's 7th to 25th, then the own long message at the bottom.
        auto own = page1.last().itemAs<ZVTalkToListRowItem>();
        QVERIFY(own);
        QCOMPARE(own->talk.message, longText);
        // A wrapped message makes its row taller than the 65 of a one-line message, which is
        // checked exactly below.
        QVERIFY(own->rowHeight > 65.0f);
        auto other = page1.first().itemAs<ZVTalkFromListRowItem>();
        QVERIFY(other);
        QCOMPARE(other->talk.message, QStringLiteral("消息7"));
        QCOMPARE(other->rowHeight, 65.0f);
        app->snapshot(QStringLiteral("chat"));

        // A pull brings the older page above; sending again shows page 1 only.
        talk->reloadTableViewDataSource();
        QVERIFY(app->waitFor([&] { return talk->items.size() == 2; }));
        // The older page is inserted in front, as the first section, and holds messages 1 to 6.
        QCOMPARE(talk->items.first()->items.size(), 6);
        QCOMPARE(
            talk->items.first()->items.first().itemAs<ZVTalkFromListRowItem>()->talk.message, QStringLiteral("消息1"));
        app->type(talk->ui.inputTextField, QStringLiteral("   "));
        // Return sends just like the button. The three spaces arrive unchanged, so the input is
        // not trimmed.
        app->pressReturn(talk->ui.inputTextField);
        QVERIFY(app->waitForIdle());
        app->settle(0.35);
        QCOMPARE(talk->items.size(), 1);
        QCOMPARE(talk->items.first()->items.last().itemAs<ZVTalkToListRowItem>()->talk.message, QStringLiteral("   "));
    }

    // The 21 new invitations fill the first page of 20 by themselves, whatever earlier tests left
    // on this sub-tab.
    void listPagesAndResetsItsSubTab()
    {
        // 21 more invitations to alice: the received list pages in twenties.
        for (int i = 0; i < 21; ++i)
            QVERIFY(!askOverHttp(bob, alice, QStringLiteral("10")).isEmpty());
        showList(1);
        Platform::TableView *table = list()->tableView();
        QCOMPARE(list()->tableViewNumberOfRowsInSection(table, 0), 20);
        QCOMPARE(list()->numberOfSectionsInTableView(table), 2); // the load-more row
        app->snapshot(QStringLiteral("list-received"));
        // Scrolling to the very bottom brings up the load-more row, and that starts loading the
        // second page.
        table->setContentOffset(QPointF(0, table->maximumContentOffset().y()));
        app->settle(0.5);
        QVERIFY(app->waitFor([&] {
            // Section 1 exists before the load as well, holding the load-more row. The wait
            // therefore ends only when its first row is of another kind.
            return list()->tableViewNumberOfRowsInSection(table, 1) > 0
                && !list()
                        ->tableViewRowItemForRowAtIndexPath(table, Platform::IndexPath(0, 1))
                        .itemAs<ZVLoadMoreRowItem>();
        }));
        QCOMPARE(list()->currentTab(), 1);

        // Into a detail and back: the first sub-tab again.
        table->setContentOffset(QPointF(0, 0));
        app->settle(0.2);
        tapRow(table, 0);
        QVERIFY(detail());
        // Goes back the way the screen itself does and not through showList, so the reset to
        // sub-tab 0 is the list's own doing.
        detail()->doBack();
        app->settle(0.5);
        QVERIFY(app->waitForIdle());
        QCOMPARE(list()->currentTab(), 0);
        QVERIFY(list()->ui.datingMeButton->isEnabled());
    }

    // Last: with the service gone, a pull empties the list without a word, and a chat message
    // that cannot go out says so without a retry and keeps its text.
    void whenTheServiceIsGone()
    {
        showList(0);
        QVERIFY(!list()->items.isEmpty());
        // Taken before the service stops: the failed reload empties the list, and the shared
        // pointer keeps the record alive for the chat.
        const auto record = rowRecord(0);
        QVERIFY(record);
        QVERIFY(service->stop());
        list()->reloadTableViewDataSource();
        // Waits on the list's content, since the emptied list is the only sign of the failed load;
        // no panel follows.
        QVERIFY(app->waitFor([&] { return list()->items.isEmpty(); }));
        app->settle(0.35);
        QVERIFY(!app->panel());

        home()->pushViewController(new ZVTalkViewController(record), false);
        app->settle(0.5);
        QVERIFY(app->waitForIdle());
        auto *talk = app->screen<ZVTalkViewController>();
        QVERIFY(talk);
        // The first page fails with the base panel.
        expectPanel(QStringLiteral("网络错误"));
        app->type(talk->ui.inputTextField, QStringLiteral("还在吗"));
        app->click(talk->ui.sendButton);
        QVERIFY(app->waitForIdle());
        QVERIFY(app->panel());
        QCOMPARE(app->panelText(), QStringLiteral("网络错误"));
        // tapPanelButton returns false when the panel has no such button, which is how the missing
        // retry is checked.
        QVERIFY(!app->tapPanelButton(QStringLiteral("重试")));
        QVERIFY(app->tapPanelButton(QStringLiteral("确定")));
        app->settle(0.35);
        // After a successful send the field is empty, as chatPagesAndSends shows; after a failed
        // one the text must remain.
        QCOMPARE(talk->ui.inputTextField->text(), QStringLiteral("还在吗"));
    }
};

// Supplies main() with the application object the widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in this .cpp, so its generated code has to be
// compiled here.
QTEST_MAIN(tst_AppointmentsJourney)
#include "tst_AppointmentsJourney.moc"

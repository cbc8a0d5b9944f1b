// Two parties at once: alice's client in this process, logged in through its own login screen
// so that the service binds its push channel to her, and bob acting over HTTP. What bob does
// reaches alice's open screens by itself: his chat messages her open chat (no alert), his
// actions her open detail screen and her list row (with the alert); while she reads older
// messages she keeps her place and gets the "新消息" tip; without the channel her open chat
// asks every 10 s, and stops when it closes.
#include "Clock.h"
#include "NavigationController.h"
#include "PushRegistry.h"
#include "ServiceFixture.h"
#include "SystemAlert.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TestEnvironment.h"
#include "ZVAppDriver.h"
#include "ZVAppointmentsDetailViewController.h"
#include "ZVAppointmentsListViewController.h"
#include "ZVHomeViewController.h"
#include "ZVLiveEvents.h"
#include "ZVMakeAppointmentsViewController.h"
#include "ZVMyAppointmentsListTableViewCell.h"
#include "ZVSettings.h"
#include "ZVSignedInJourney.h"
#include "ZVTalkFromListRowItem.h"
#include "ZVTalkToListRowItem.h"
#include "ZVTalkViewController.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

using ZVTest::ZVAppDriver;
using ZVTest::ZVSignedInJourney;

// Checks how the client's chat, detail and list screens follow changes that a second user makes on
// the service. initTestCase starts both sides and logs alice in; the tests then post bob's
// requests with askOverHttp, actOverHttp and bobSays and wait for the open screen to show the
// result, with no refresh of their own. Qt Test runs the slots in the order of their declaration,
// and the tests rely on it: the second goes on in the chat the first leaves open, through the
// shared chatEid, and the last drops the push channel the others need.
class tst_LiveJourney : public QObject {
    Q_OBJECT

private:
    // Holds the service and the client that the two raw pointers below refer to. cleanupTestCase
    // resets it, so neither pointer may be used after that.
    std::unique_ptr<ZVSignedInJourney> journey;
    // The journey's service and client.
    ZVServiceFixture *service = nullptr;
    ZVAppDriver *app = nullptr;
    // Filled before the client logs in. Its uid and username serve throughout, while requests made
    // in her name take their session from aliceNow().
    ZVServiceFixture::Account alice;
    ZVServiceFixture::Account bob;
    // The appointment whose chat bobSays posts to, so it has to be set before bob speaks. The
    // first chat test and openChat fill it; the test about older messages goes on with the first
    // one's value.
    QString chatEid;

    // home() and list() use find because they are also needed while another screen lies on top:
    // listCell reads the row underneath an open detail. detail() and talk() ask for the screen on
    // show.
    ZVHomeViewController *home() const { return app->find<ZVHomeViewController>(); }
    ZVAppointmentsListViewController *list() const { return app->find<ZVAppointmentsListViewController>(); }
    ZVAppointmentsDetailViewController *detail() const { return app->screen<ZVAppointmentsDetailViewController>(); }
    ZVTalkViewController *talk() const { return app->screen<ZVTalkViewController>(); }

    // Alice's session as her client holds it, for acting in her name over HTTP.
    ZVServiceFixture::Account aliceNow() const
    {
        // The login in initTestCase comes after `alice` was filled, so uid and token are read from
        // the client's settings at the moment of the call, not from the earlier answer to the
        // sign-up.
        return { ZVSettings::stringForKey(ZVSettings::ZVUID), ZVSettings::stringForKey(ZVSettings::ZVTOKEN),
            alice.username };
    }

    QString askOverHttp(const ZVServiceFixture::Account &from, const ZVServiceFixture::Account &to)
    {
        // The day is the first one the client's own date picker would offer, reckoned from the
        // client's clock, so that request and app agree on what "now" is. An empty list would give
        // an empty day through value(0).
        const QString day
            = ZVMakeAppointmentsViewController::dateItemsFor(Platform::Clock::instance().now(), QString()).value(0);
        return service->askAppointment(from, to, day);
    }

    // Posts an action on appointment `eid` as `who`, with that user's token. `extra` carries what
    // differs between actions, mostly the uid of the other party.
    bool actOverHttp(const QString &path, const ZVServiceFixture::Account &who, const QString &eid,
        const ZVServiceFixture::Params &extra = {})
    {
        ZVServiceFixture::Params params { { QStringLiteral("eid"), eid }, { QStringLiteral("uid"), who.uid } };
        params += extra;
        const QJsonObject reply = service->post(path, params, who.token);
        // A reply without a numeric status reads as -1 and so counts as a refusal, the same as an
        // error status. The logged reply shows why a QVERIFY around this call failed.
        if (reply.value(QStringLiteral("status")).toInt(-1) != 0)
            qWarning() << path << "refused" << reply;
        return reply.value(QStringLiteral("status")).toInt(-1) == 0;
    }

    bool bobSays(const QString &text)
    {
        const QJsonObject r = service->post(QStringLiteral("Api/chat"),
            { { QStringLiteral("eid"), chatEid }, { QStringLiteral("uid_to"), bob.uid },
                { QStringLiteral("uid_from"), alice.uid }, { QStringLiteral("message"), text } },
            bob.token);
        return r.value(QStringLiteral("status")).toInt(-1) == 0;
    }

    // The newest message shown in the open chat.
    QString lastMessage() const
    {
        // Sections and rows are both ordered oldest first, so the newest message is the last row
        // of the last section. With no chat open, no rows yet, or a last row that is no message,
        // the answer is an empty string; the polling test relies on that for a chat nobody has
        // written in.
        ZVTalkViewController *t = talk();
        if (!t || t->items.isEmpty() || t->items.last()->items.isEmpty())
            return {};
        auto item = t->items.last()->items.last().itemAs<ZVTalkListRowItem>();
        return item ? item->talk.message : QString();
    }

    // Until an alert whose text ends so shows; earlier ones (other notices) are closed.
    bool waitForAlert(const QString &ending)
    {
        // Looks at ten alerts at most, so a stream of other notices ends in a failure and not in
        // an endless loop. The matching alert is left up, and the caller has to close it.
        for (int i = 0; i < 10; ++i) {
            if (!app->waitFor([this] { return app->alert() != nullptr; }))
                return false;
            if (app->alert()->message().endsWith(ending))
                return true;
            app->dismissAlert();
            app->settle(0.3);
        }
        return false;
    }

    // Closes the alerts up now and answers their texts.
    QStringList drainAlerts()
    {
        QStringList texts;
        app->settle(0.3);
        // Alerts come one after another: closing one lets the next appear during the 0.3 s that
        // follow. The list is complete once such a pause brings no further alert.
        while (app->alert()) {
            texts << app->alert()->message();
            app->dismissAlert();
            app->settle(0.3);
        }
        return texts;
    }

    static bool anyEndsWith(const QStringList &texts, const QString &ending)
    {
        return std::any_of(texts.begin(), texts.end(), [&](const QString &t) { return t.endsWith(ending); });
    }

    void dismissAlerts()
    {
        // Does the same as drainAlerts but checks that each alert really closes. A failed QVERIFY
        // returns from this helper, which also ends the loop.
        app->settle(0.3);
        while (app->alert()) {
            QVERIFY(app->dismissAlert());
            app->settle(0.3);
        }
    }

    // The home tabs on the appointments tab, on `tab`, with its first page in.
    void showList(int tab)
    {
        // Popping back to the home tabs first makes this work from wherever the previous test
        // stopped, be it a chat or a detail screen.
        Platform::NavigationController *nav = home()->navigationController();
        nav->popToViewController(home(), false);
        app->settle(0.5);
        home()->selectTab(ZVHomeNavigation::AppointmentsTab);
        app->settle(0.35);
        QVERIFY(app->screen<ZVAppointmentsListViewController>());
        QVERIFY(app->waitForIdle());
        // Tab 0 gets no click: the list has to come up on it by itself, and the comparison at the
        // end checks that. Tab 0 holds what alice asked for, tab 1 what others asked of her.
        if (tab == 1) {
            app->click(list()->ui.datingMeButton);
            QVERIFY(app->waitForIdle());
        }
        QCOMPARE(list()->currentTab(), tab);
    }

    // Answers null when the row is not an appointment cell, thanks to qobject_cast. The index path
    // takes the row first, then the section.
    ZVMyAppointmentsListTableViewCell *listCell(int row) const
    {
        return qobject_cast<ZVMyAppointmentsListTableViewCell *>(
            list()->tableView()->cellForRowAtIndexPath(Platform::IndexPath(row, 0)));
    }

    void openDetail(int tab)
    {
        showList(tab);
        // Takes the top row, so the appointment under test has to be the newest on its tab.
        // Callers create it just before; the redraw test also compares the eid.
        ZVMyAppointmentsListTableViewCell *cell = listCell(0);
        QVERIFY(cell);
        QTest::mouseClick(cell, Qt::LeftButton, Qt::NoModifier, cell->rect().center());
        app->settle(0.5);
        QVERIFY(detail());
    }

    QString shownContainer() const
    {
        // Joins the names of the button groups on show, so two groups at once give "a,b" and fail
        // a comparison with one name, while none gives an empty string. isVisibleTo asks about
        // visibility within the detail's view, whatever the state of the window.
        auto &ui = detail()->ui;
        QStringList shown;
        for (QWidget *w : { static_cast<QWidget *>(ui.buttonDriver1View), static_cast<QWidget *>(ui.buttonDriver2View),
                 static_cast<QWidget *>(ui.buttonDriver3View), static_cast<QWidget *>(ui.buttonPeople2View),
                 static_cast<QWidget *>(ui.buttonPeople3View) })
            if (w->isVisibleTo(detail()->view()))
                shown << w->objectName();
        return shown.join(QLatin1Char(','));
    }

    void openChat()
    {
        // A new appointment gives a chat without messages. Bob asks and alice agrees, so it stands
        // on tab 1, and the alerts this raises are closed before the talk button is clicked.
        chatEid = askOverHttp(bob, alice);
        QVERIFY(!chatEid.isEmpty());
        QVERIFY(actOverHttp(
            QStringLiteral("api/dating_agree"), aliceNow(), chatEid, { { QStringLiteral("uid_recv"), bob.uid } }));
        openDetail(1);
        dismissAlerts();
        app->click(detail()->ui.talkButton);
        app->settle(0.5);
        QVERIFY(talk());
        QVERIFY(app->waitForIdle());
    }

private Q_SLOTS:
    void initTestCase()
    {
        ZVTest::useFreshEnvironment();
        // 10:00 in Shanghai two days from now, on the client's virtual clock and the service's.
        journey = std::make_unique<ZVSignedInJourney>(QStringLiteral("live"));
        service = journey->service();
        QVERIFY(service->isRunning());
        QVERIFY(journey->startAt(ZVSignedInJourney::shanghaiTime(2, QTime(10, 0))));
        // Both with 1000 coins.
        QVERIFY(journey->signUp(QStringLiteral("13800000001"), 1000, QStringLiteral("0")));
        alice = journey->me;
        bob = journey->registerAccount(QStringLiteral("13800000002"), 1000);
        QVERIFY(alice.isValid() && bob.isValid());
        // The price of 10 is what the expected texts later build on: a finished date shows alice 8
        // coins received, and the declared failure offers 6 back.
        QVERIFY(service->setPrice(alice.uid, QStringLiteral("10")));
        QVERIFY(service->setPrice(bob.uid, QStringLiteral("10")));

        // Signed out at launch: alice logs in through the login screen.
        app = journey->app();
        app->launch();
        app->settle(1.0);
        // The channel has to be up before the login, because the login is what binds it to alice.
        // Hence isLive() is false here although the channel exists, and true right after logIn().
        QVERIFY(app->waitForPushChannel());
        QVERIFY(!ZVLiveEvents::shared()->isLive());
        QVERIFY(journey->logIn());
        QVERIFY(home());
        QVERIFY(ZVLiveEvents::shared()->isLive());
    }

    void cleanupTestCase() { journey.reset(); }

    void bobsMessageShowsInTheOpenChatWithoutAnAlert()
    {
        // Elsewhere (here the detail screen) his message is an alert, as before.
        chatEid = askOverHttp(bob, alice);
        QVERIFY(actOverHttp(
            QStringLiteral("api/dating_agree"), aliceNow(), chatEid, { { QStringLiteral("uid_recv"), bob.uid } }));
        openDetail(1);
        dismissAlerts();
        QVERIFY(bobSays(QStringLiteral("在吗")));
        QVERIFY(waitForAlert(QStringLiteral("给您发来消息：在吗")));
        dismissAlerts();

        app->click(detail()->ui.talkButton);
        app->settle(0.5);
        ZVTalkViewController *chat = talk();
        QVERIFY(chat);
        QVERIFY(app->waitForIdle());
        QCOMPARE(lastMessage(), QStringLiteral("在吗"));
        // The channel is up: nothing polls.
        QVERIFY(!chat->isPollingForMessages());

        // Nothing is touched on the client between this post and the wait, so the text can come
        // only from the push.
        QVERIFY(bobSays(QStringLiteral("我到了")));
        QVERIFY(app->waitFor([this] { return lastMessage() == QStringLiteral("我到了"); }));
        QVERIFY(chat->items.last()->items.last().itemAs<ZVTalkFromListRowItem>());
        QVERIFY(chat->isAtBottom());
        app->settle(0.5);
        QVERIFY(!anyEndsWith(drainAlerts(), QStringLiteral("我到了")));
        QVERIFY(!app->panel());
        QVERIFY(!chat->ui.newMessageTip->isVisibleTo(chat->view()));
        app->snapshot(QStringLiteral("chat-live"));
        // A notice the channel took is not handed out again by the message poll: no alert for it
        // later either.
        QStringList polled;
        // Four waits of up to 15.5 s, 62 s in all, give the message poll time to hand out the
        // notice again. An alert cuts its wait short and is collected, so unrelated notices do not
        // hide a late one.
        for (int cycle = 0; cycle < 4; ++cycle) {
            app->runUntil([this] { return app->alert() != nullptr; }, 15.5);
            polled += drainAlerts();
        }
        QVERIFY(!anyEndsWith(polled, QStringLiteral("我到了")));
    }

    void readingOlderMessagesKeepsThePlaceAndShowsTheTip()
    {
        // Continues in the chat the previous test left open, at its bottom.
        ZVTalkViewController *chat = talk();
        QVERIFY(chat);
        // With the two messages of the previous test bob has now sent 26, enough for an older page
        // to be left on the service.
        for (int i = 1; i <= 24; ++i)
            QVERIFY(bobSays(QStringLiteral("消息%1").arg(i)));
        QVERIFY(app->waitFor([this] { return lastMessage() == QStringLiteral("消息24"); }));
        QVERIFY(app->waitForIdle());
        // Older pages pulled in, then up to the top of the list.
        chat->reloadTableViewDataSource();
        // Each loaded page is a section of its own, so a count of two means that the older page
        // has arrived.
        QVERIFY(app->waitFor([&] { return chat->items.size() == 2; }));
        app->settle(0.5);
        Platform::TableView *table = chat->tableView();
        // Offset 0 is the top of the list, the farthest point from where a new message is added.
        table->setContentOffset(QPointF(0, 0));
        app->settle(0.2);
        QVERIFY(!chat->isAtBottom());
        const QString oldest = chat->items.first()->items.first().itemAs<ZVTalkListRowItem>()->talk.message;
        // The rows are counted over both sections, so the later check for `rows + 1` catches a
        // lost older page as well as a message added twice.
        qsizetype rows = 0;
        for (const auto &section : chat->items)
            rows += section->items.size();

        QVERIFY(bobSays(QStringLiteral("看这里")));
        QVERIFY(app->waitFor([this] { return lastMessage() == QStringLiteral("看这里"); }));
        app->settle(0.2);
        // The place is kept, the older page too; the one new message went below; the tip shows.
        QCOMPARE(table->contentOffset(), QPointF(0, 0));
        QCOMPARE(chat->items.size(), 2);
        QCOMPARE(chat->items.first()->items.first().itemAs<ZVTalkListRowItem>()->talk.message, oldest);
        qsizetype after = 0;
        for (const auto &section : chat->items)
            after += section->items.size();
        QCOMPARE(after, rows + 1);
        QVERIFY(chat->ui.newMessageTip->isVisibleTo(chat->view()));
        QCOMPARE(chat->ui.newMessageTip->text(), QStringLiteral("新消息"));
        QVERIFY(!anyEndsWith(drainAlerts(), QStringLiteral("看这里")));
        app->snapshot(QStringLiteral("chat-new-message-tip"));

        // The tip takes the user down to the newest message and goes.
        app->click(chat->ui.newMessageTip);
        app->settle(0.2);
        // Reaching the bottom by way of the tip also has to hide it, since there is nothing unseen
        // left below.
        QVERIFY(chat->isAtBottom());
        QVERIFY(!chat->ui.newMessageTip->isVisibleTo(chat->view()));
    }

    void bobsActionsRedrawTheOpenDetailAndTheListRow_data()
    {
        // When alice asks, the detail shows one of the People button groups; when bob asks, one of
        // the Driver groups. An empty container means that no group is left, as after a finished
        // date.
        QTest::addColumn<bool>("aliceAsks");
        QTest::addColumn<QStringList>("before"); // bob's actions before alice opens the detail
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("status");
        QTest::newRow("bob accepts") << true << QStringList() << QStringLiteral("api/dating_agree")
                                     << QStringLiteral("1") << QStringLiteral("buttonPeople2View")
                                     << QStringLiteral("准备约会");
        QTest::newRow("bob starts") << false << QStringList() << QStringLiteral("api/dating_start")
                                    << QStringLiteral("2") << QStringLiteral("buttonDriver2View")
                                    << QStringLiteral("开始约会");
        QTest::newRow("bob finishes") << false << QStringList { QStringLiteral("api/dating_start") }
                                      << QStringLiteral("api/dating_finish") << QStringLiteral("5") << QString()
                                      << QStringLiteral("约会完成   (收到8Zelvo币！)");
        QTest::newRow("bob declares a failure")
            << false << QStringList { QStringLiteral("api/dating_start") } << QStringLiteral("api/dating_failByAsk")
            << QStringLiteral("3") << QStringLiteral("buttonDriver3View") << QStringLiteral("退款处理中");
    }

    void bobsActionsRedrawTheOpenDetailAndTheListRow()
    {
        QFETCH(bool, aliceAsks);
        QFETCH(QStringList, before);
        QFETCH(QString, action);
        QFETCH(QString, state);
        QFETCH(QString, container);
        QFETCH(QString, status);
        const ZVServiceFixture::Account me = aliceNow();
        QString eid;
        if (aliceAsks) {
            eid = askOverHttp(me, bob);
        } else {
            eid = askOverHttp(bob, alice);
            QVERIFY(
                actOverHttp(QStringLiteral("api/dating_agree"), me, eid, { { QStringLiteral("uid_recv"), bob.uid } }));
        }
        QVERIFY(!eid.isEmpty());
        // Brings the appointment to its starting state before the detail opens, so that the wait
        // further down sees the effect of `action` alone. To declare a failure, for example, bob
        // has to have started the date.
        for (const QString &path : before)
            QVERIFY(actOverHttp(path, bob, eid, { { QStringLiteral("uid_recv"), alice.uid } }));
        openDetail(aliceAsks ? 0 : 1);
        dismissAlerts();
        // Makes sure that the top row was this appointment; otherwise bob's action would leave the
        // open screen untouched.
        QCOMPARE(detail()->appointments()->appointmentsId, eid);

        ZVServiceFixture::Params extra { { QStringLiteral("uid_recv"), alice.uid } };
        // This action names the asker in uid_ask instead of the other party in uid_recv, and
        // carries the terms: a reason and 6 coins to give back.
        if (action.endsWith(QLatin1String("failByAsk")))
            extra = { { QStringLiteral("uid_ask"), bob.uid }, { QStringLiteral("fail_type"), QStringLiteral("1") },
                { QStringLiteral("eventid"), QStringLiteral("对方没来") },
                { QStringLiteral("back_coins"), QStringLiteral("6") } };
        QVERIFY(actOverHttp(action, bob, eid, extra));
        QVERIFY(app->waitFor([&] { return detail()->appointments()->state() == state; }));
        QCOMPARE(shownContainer(), container);
        QCOMPARE(detail()->ui.appoStatusLabel->text(), status);
        // The alert tells of it, as before.
        QVERIFY(app->waitFor([this] { return app->alert() != nullptr; }));
        dismissAlerts();
        if (state == QLatin1String("3")) {
            // The terms the answer screen shows came with the event.
            QCOMPARE(detail()->appointments()->back_coins, 6);
            QCOMPARE(detail()->appointments()->back_content, QStringLiteral("对方没来"));
        }

        // The list under the detail redrew that row.
        ZVMyAppointmentsListTableViewCell *cell = listCell(0);
        // The detail still lies on top and nobody went back to the list, so the row has been
        // redrawn in place beneath it.
        QVERIFY(cell);
        QCOMPARE(cell->ui.stateLabel->text(), ZVAppointments::stateLabel(state));
    }

    void anOpenListUpdatesTheRow()
    {
        const QString eid = askOverHttp(aliceNow(), bob);
        showList(0);
        dismissAlerts();
        ZVMyAppointmentsListTableViewCell *cell = listCell(0);
        QVERIFY(cell);
        QCOMPARE(cell->ui.stateLabel->text(), QStringLiteral("等待同意"));
        QVERIFY(
            actOverHttp(QStringLiteral("api/dating_refuse"), bob, eid, { { QStringLiteral("uid_recv"), alice.uid } }));
        // The cell is looked up again on each turn of the wait, since a redraw may put another
        // widget in the row.
        QVERIFY(app->waitFor([&] { return listCell(0)->ui.stateLabel->text() == QStringLiteral("约会失败"); }));
        QVERIFY(app->waitFor([this] { return app->alert() != nullptr; }));
        dismissAlerts();
    }

    // Last: it takes the channel down.
    void withoutTheChannelTheOpenChatPollsEveryTenSeconds()
    {
        openChat();
        // A QPointer turns null when its object is deleted, which is how the end of the test can
        // tell a closed chat from one merely off the screen.
        QPointer<ZVTalkViewController> chat = talk();
        QVERIFY(!chat->isPollingForMessages());
        Platform::PushRegistry::shared()->unregisterForRemoteNotifications();
        QVERIFY(!ZVLiveEvents::shared()->isLive());
        QVERIFY(chat->isPollingForMessages());

        QVERIFY(bobSays(QStringLiteral("有人吗")));
        // The first poll is due 10 s after the channel went. At 9.5 s the new chat must still be
        // empty, and the next wait of 1 s reaches 10.5 s, just past the poll.
        app->settle(9.5);
        QVERIFY(app->waitForIdle());
        QCOMPARE(lastMessage(), QString());
        QVERIFY(app->runUntil([this] { return lastMessage() == QStringLiteral("有人吗"); }, 1.0));
        QVERIFY(!app->panel());
        // And again 10 s later.
        QVERIFY(bobSays(QStringLiteral("还在等")));
        // 10.5 s covers one more full interval with half a second to spare.
        QVERIFY(app->runUntil([this] { return lastMessage() == QStringLiteral("还在等"); }, 10.5));

        // Closed: nothing polls any more.
        chat->doBack();
        app->settle(0.5);
        // Delivers pending deleteLater calls at once, so the checks below do not depend on when
        // the event loop would get to them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(chat.isNull());
        QVERIFY(detail());
        QVERIFY(!app->find<ZVTalkViewController>());
    }
};

// Supplies a main() with a QApplication, which the widgets need, and runs the slots in order.
QTEST_MAIN(tst_LiveJourney)
#include "tst_LiveJourney.moc"

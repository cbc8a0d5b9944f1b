// The application delegate and the root screen: URLs that open the app, the push token, the
// message alert and its vibration, and which senders may finish an authentication.
#include "Application.h"
#include "SystemAlert.h"
#include "TestEnvironment.h"
#include "Vibration.h"
#include "ZVAppDelegate.h"
#include "ZVAppDriver.h"
#include "ZVConfig.h"
#include "ZVHomeViewController.h"
#include "ZVLoginEntreIdentityViewController.h"
#include "ZVSettings.h"
#include "ZVViewController.h"
#include "ZVWelcomeViewController.h"

#include <QSignalSpy>
#include <QTest>

using ZVTest::ZVAppDriver;

// Runs the whole application through one ZVAppDriver, launched once and shared by the slots, and
// feeds its delegate and root controller the events the system would send. Results are read from
// the settings, the visible alert, the vibration count and the screen on show. Because settings
// and screens carry over from slot to slot, a slot that changes ZVNeedShock or ZVUID, or leaves
// alerts open, puts things back before it ends.
class tst_ZVAppDelegate : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ZVAppDriver> app;

    // Holds the captured log lines in a static, since qInstallMessageHandler takes a plain
    // function pointer and the lambda given to it can capture nothing.
    static QStringList &logged()
    {
        static QStringList lines;
        return lines;
    }
    static QString loggedText() { return logged().join(QLatin1Char('\n')); }

    // Loops because dismissing an alert can bring up the next waiting message.
    void closeAlerts()
    {
        while (app->alert())
            app->dismissAlert();
    }

private Q_SLOTS:
    void initTestCase()
    {
        ZVTest::useFreshEnvironment();
        // No service: the push channel cannot be reached and nothing else is asked.
        app = std::make_unique<ZVAppDriver>(QStringLiteral("http://127.0.0.1:9/"),
            QStringLiteral("http://127.0.0.1:9/web/"), QStringLiteral("delegate"));
        // The launch has to end on the welcome pages: later slots look for that screen and open
        // the login over it.
        app->launch();
        QVERIFY(app->screen<ZVWelcomeViewController>());
    }

    void cleanupTestCase() { app.reset(); }

    void openingUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("ownScheme");
        QTest::newRow("own scheme") << "zelvoapp://sina?code=1" << true;
        // QUrl turns the scheme into lower case when it parses, so this row reaches the delegate
        // as zelvoapp.
        QTest::newRow("own scheme, upper case") << "ZELVOAPP://sina?code=1" << true;
        QTest::newRow("WeChat, no share editor on top") << ZVConfig::weChatCallbackScheme() + "://oauth" << false;
        QTest::newRow("another scheme") << "https://example.com/" << false;
    }

    void openingUrls()
    {
        QFETCH(QString, url);
        QFETCH(bool, ownScheme);
        // The spy must exist before the URL is opened, or the signal would go uncounted. The call
        // returns true for every row, even for a foreign scheme, so the signal is what tells an
        // own URL from the others.
        QSignalSpy handled(app->app(), &ZVAppDelegate::applicationDidHandleOpenUrl);
        QVERIFY(app->app()->applicationOpenURL(Platform::Application::shared(), QUrl(url), QString()));
        QCOMPARE(handled.size(), ownScheme ? 1 : 0);
        if (ownScheme)
            QCOMPARE(handled.at(0).at(0).toUrl(), QUrl(url));
    }

    void pushTokenKeepsTheLastSuccess()
    {
        const QByteArray token
            = QByteArray::fromHex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
        logged().clear();
        // The handler is swapped for this one call, so that just its lines are collected, and it
        // is put back before the first check: a failing QCOMPARE returns from the slot at once and
        // would leave the capture installed.
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &text) { logged() << text; });
        app->app()->didRegisterForRemoteNotificationsWithDeviceToken(token);
        qInstallMessageHandler(previous);
        QCOMPARE(ZVSettings::dataForKey(ZVSettings::pToken), token);
        QCOMPARE(ZVSettings::dataForKey(ZVSettings::TTpToken), token);
        // Nothing of the token reaches the log.
        QCOMPARE(loggedText().count(QStringLiteral("register success")), 1);
        // The 32 bytes make 64 hex digits. The shortest prefix tried is 0011, so even the first
        // two bytes in the log fail the test.
        for (int digits = 4; digits <= 64; digits += 4)
            QVERIFY2(!loggedText().contains(QString::fromLatin1(token.toHex().left(digits))), "the log shows the token");
        // A later failure forgets nothing but records itself in TTpToken.
        app->app()->didFailToRegisterForRemoteNotificationsWithError(Platform::Error { 3010, {}, QStringLiteral("x") });
        QCOMPARE(ZVSettings::dataForKey(ZVSettings::pToken), token);
        // The failure replaces the bytes under TTpToken with something that is no longer data and
        // reads as an empty string, while pToken still holds the token registered before.
        QVERIFY(!ZVSettings::isData(ZVSettings::TTpToken));
        QVERIFY(ZVSettings::stringForKey(ZVSettings::TTpToken).isEmpty());
    }

    void pushPayloads_data()
    {
        QTest::addColumn<QJsonObject>("payload");
        QTest::addColumn<QVariant>("needShock"); // invalid: the key is absent
        QTest::addColumn<bool>("alert");
        QTest::addColumn<bool>("vibrates");
        const QJsonObject msg { { "user_msg", "你有一个新的约会" } };
        QTest::newRow("message, vibration on") << msg << QVariant(1) << true << true;
        QTest::newRow("message, vibration off") << msg << QVariant(0) << true << false;
        // An absent key counts as vibration on; only a stored 0 turns it off in these rows.
        QTest::newRow("message, vibration never set") << msg << QVariant() << true << true;
        // The text comes from user_msg alone: an alert inside aps brings up nothing, and without a
        // message there is no vibration even with the setting on.
        QTest::newRow("no user_msg") << QJsonObject { { "aps", QJsonObject { { "alert", "x" } } } } << QVariant(1)
                                     << false << false;
        QTest::newRow("empty user_msg") << QJsonObject { { "user_msg", "" } } << QVariant(1) << false << false;
    }

    void pushPayloads()
    {
        QFETCH(QJsonObject, payload);
        QFETCH(QVariant, needShock);
        QFETCH(bool, alert);
        QFETCH(bool, vibrates);
        if (needShock.isValid())
            ZVSettings::setValue(ZVSettings::ZVNeedShock, needShock);
        else
            ZVSettings::remove(ZVSettings::ZVNeedShock);
        // The request count runs on across rows and slots, so it starts from zero here to make the
        // expected 0 or 1 exact.
        Platform::Vibration::resetRequestCount();
        app->app()->didReceiveRemoteNotification(payload);
        app->settle(0.3);
        QCOMPARE(app->alert() != nullptr, alert);
        QCOMPARE(Platform::Vibration::requestCount(), vibrates ? 1 : 0);
        if (alert) {
            QCOMPARE(app->alert()->title(), QStringLiteral("Zelvo"));
            QCOMPARE(app->alert()->message(), payload.value("user_msg").toString());
        }
        closeAlerts();
        // Leaves vibration on, whatever the row stored or removed, for the slots after this one
        // that count requests.
        ZVSettings::setValue(ZVSettings::ZVNeedShock, 1);
    }

    // Equal texts are not merged: the second waits behind the first and appears once that one is
    // dismissed.
    void theSameMessageTwiceShowsTwice()
    {
        app->app()->viewController()->heartBeatDidRecivedMsg(QStringLiteral("再次提醒"));
        app->app()->viewController()->heartBeatDidRecivedMsg(QStringLiteral("再次提醒"));
        app->settle(0.3);
        QCOMPARE(Platform::SystemAlert::visibleAlerts().size(), 1);
        app->dismissAlert();
        app->settle(0.3);
        QCOMPARE(Platform::SystemAlert::visibleAlerts().size(), 1);
        QCOMPARE(app->alert()->message(), QStringLiteral("再次提醒"));
        closeAlerts();
    }

    void aBurstOfMessagesShowsOneAtATimeAndKeepsTheNewest()
    {
        ZVViewController *root = app->app()->viewController();
        Platform::Vibration::resetRequestCount();
        // With 30 more than can wait, message 0 goes on screen and the rest, 1 to
        // kMaxWaitingMessages + 29, compete for the waiting places. The 29 oldest of them, 1 to
        // 29, are dropped, so the next one shown after 0 is message 30.
        const int sent = ZVViewController::kMaxWaitingMessages + 30;
        for (int i = 0; i < sent; ++i) {
            // Odd numbers arrive by the heartbeat and even ones as push payloads; the order
            // checked below holds only if both feed the same queue.
            if (i % 2)
                root->heartBeatDidRecivedMsg(QStringLiteral("消息%1").arg(i));
            else
                app->app()->didReceiveRemoteNotification(
                    QJsonObject { { "user_msg", QStringLiteral("消息%1").arg(i) } });
        }
        app->settle(0.3);
        QCOMPARE(Platform::SystemAlert::visibleAlerts().size(), 1);
        QCOMPARE(app->alert()->message(), QStringLiteral("消息0"));
        QCOMPARE(root->waitingMessageCount(), qsizetype(ZVViewController::kMaxWaitingMessages));
        // One request so far, although many messages came in: the vibration goes with an alert
        // being shown, not with a message arriving. That gives one more for each waiting message
        // by the end.
        QCOMPARE(Platform::Vibration::requestCount(), 1);
        // Then the newest twenty, in order, each alone on screen.
        for (int i = sent - ZVViewController::kMaxWaitingMessages; i < sent; ++i) {
            app->dismissAlert();
            app->settle(0.3);
            QCOMPARE(Platform::SystemAlert::visibleAlerts().size(), 1);
            QCOMPARE(app->alert()->message(), QStringLiteral("消息%1").arg(i));
        }
        app->dismissAlert();
        app->settle(0.3);
        QVERIFY(!app->alert());
        QCOMPARE(Platform::Vibration::requestCount(), 1 + ZVViewController::kMaxWaitingMessages);
    }

    void welcomePagesHoldTheirPicturesOnlyWhileShown()
    {
        auto *welcome = app->screen<ZVWelcomeViewController>();
        QVERIFY(welcome);
        // Lists for each page, in order, whether it has its picture now, so one comparison covers
        // all the pages.
        const auto held = [welcome] {
            QList<bool> pages;
            for (int page = 0; page < ZVWelcomeViewController::kPageCount; ++page)
                pages << welcome->hasPicture(page);
            return pages;
        };
        app->settle(ZVWelcomeViewController::kDeferredPicturesDelay + 0.1);
        QCOMPARE(held(), QList<bool>(ZVWelcomeViewController::kPageCount, true));

        // Covered by the login: none are held, also when the pages turn meanwhile.
        app->app()->doLogin();
        app->settle(0.4);
        auto *login = app->screen<ZVLoginEntreIdentityViewController>();
        QVERIFY(login);
        // Waits past one page-turning interval, so that a turn behind the login has had the chance
        // to load a picture again.
        app->settle(ZVWelcomeViewController::kSwitchInterval + 0.1);
        QCOMPARE(held(), QList<bool>(ZVWelcomeViewController::kPageCount, false));

        // Back: the page in sight at once, all of them a moment later.
        app->click(login->ui.backButton);
        app->settle(0.05);
        // Only the current page is checked this early; the others may still be waiting for the
        // deferred load.
        QVERIFY(welcome->hasPicture(welcome->showPageControl()->currentPage()));
        app->settle(0.4 + ZVWelcomeViewController::kDeferredPicturesDelay);
        QVERIFY(app->screen<ZVWelcomeViewController>() == welcome);
        QCOMPARE(held(), QList<bool>(ZVWelcomeViewController::kPageCount, true));
    }

    void onlyTheSignInScreensFinishAnAuthentication()
    {
        ZVViewController *root = app->app()->viewController();
        // A stored user is what lets a finished authentication open the home tabs, as the last
        // part shows. With it in place, the missing home proves that the sender was refused.
        ZVSettings::setValue(ZVSettings::ZVUID, QStringLiteral("42"));
        // No sender, or one that is not a sign-in screen: nothing happens.
        root->authenticationDidFinished(nullptr);
        root->authenticationDidFinished(root);
        app->settle(0.4);
        QVERIFY(app->screen<ZVWelcomeViewController>());
        QVERIFY(!app->find<ZVHomeViewController>());

        // The login screen, with nobody stored after all: the modal closes on the welcome pages.
        ZVSettings::remove(ZVSettings::ZVUID);
        app->app()->doLogin();
        app->settle(0.4);
        auto *login = app->screen<ZVLoginEntreIdentityViewController>();
        QVERIFY(login);
        root->authenticationDidFinished(login);
        app->settle(0.4);
        QVERIFY(!app->screen<ZVLoginEntreIdentityViewController>());
        QVERIFY(app->screen<ZVWelcomeViewController>());

        // With a user stored the home tabs show, on the first tab.
        app->app()->doLogin();
        app->settle(0.4);
        // Stored while the login is open and before it reports back, because the root controller
        // chooses between the home and the welcome pages when authenticationDidFinished runs.
        ZVSettings::setValue(ZVSettings::ZVUID, QStringLiteral("42"));
        root->authenticationDidFinished(app->screen<ZVLoginEntreIdentityViewController>());
        app->settle(0.4);
        auto *home = app->screen<ZVHomeViewController>();
        QVERIFY(home);
        QCOMPARE(home->selectedViewController(), home->vc1());
        // The home is alone in its navigation stack, so there is no earlier screen to go back to.
        QCOMPARE(home->navigationController()->viewControllers().size(), 1);
        ZVSettings::remove(ZVSettings::ZVUID);
    }
};

QTEST_MAIN(tst_ZVAppDelegate)
#include "tst_ZVAppDelegate.moc"

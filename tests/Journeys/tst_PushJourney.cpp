// A client restarted while logged in gets its user's pushes at once, without logging in
// again; each notice shows once (the poll does not show a pushed one again); after logout the
// device gets none of that user's pushes.
#include "PushRegistry.h"
#include "ServiceFixture.h"
#include "SystemAlert.h"
#include "TestEnvironment.h"
#include "WebView.h"
#include "ZVAppDelegate.h"
#include "ZVAppDriver.h"
#include "ZVHeartBeat.h"
#include "ZVHomeViewController.h"
#include "ZVSettings.h"
#include "ZVSignedInJourney.h"

#include <QElapsedTimer>
#include <QTest>

using ZVTest::ZVAppDriver;
using ZVTest::ZVSignedInJourney;

class tst_PushJourney : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ZVSignedInJourney> journey;
    // The journey's service and client.
    ZVServiceFixture *service = nullptr;
    ZVAppDriver *app = nullptr;
    ZVServiceFixture::Account account;
    const QString number = QStringLiteral("13866667777");

    // Every alert message shown so far, in order.
    QStringList shown;
    void recordAlerts()
    {
        while (Platform::SystemAlert *alert = app->alert()) {
            shown << alert->message();
            app->dismissAlert();
            app->settle(0.3);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        ZVTest::useFreshEnvironment();
        Platform::WebView::setUsesPlaceholder(true);
        journey = std::make_unique<ZVSignedInJourney>(QStringLiteral("push"));
        service = journey->service();
        QVERIFY(service->isRunning());
        QVERIFY(journey->signUp(number));
        account = journey->me;
        QVERIFY(account.isValid());
        // As a run before left it: a stored user with a token, and the push token it had then.
        journey->storeLogin();
        ZVSettings::setValue(ZVSettings::pToken, QByteArray(32, 'x'));
        app = journey->app();
    }

    void cleanupTestCase() { journey.reset(); }

    void aRestartedClientGetsPushesAtOnceAndEachNoticeOnce()
    {
        app->launch();
        app->settle(0.35);
        QVERIFY(app->screen<ZVHomeViewController>());
        Platform::PushRegistry *push = Platform::PushRegistry::shared();
        QVERIFY(app->waitFor([&] { return push->isConnected() && !push->deviceToken().isEmpty(); }));
        QCOMPARE(push->sessionToken(), account.token);

        QElapsedTimer timer;
        timer.start();
        QVERIFY(service->queueMessage(account.uid, QStringLiteral("有人向你发起了约会")));
        QVERIFY(QTest::qWaitFor([&] { return app->alert() != nullptr; }, 1000));
        QVERIFY(timer.elapsed() < 1000);
        recordAlerts();
        // The polls that follow hand out nothing more.
        for (int i = 0; i < 3; ++i) {
            ZVHeartBeat::sharedZVHeartBeat()->step();
            QVERIFY(app->waitForIdle());
            app->settle(ZVHeartBeat::kInterval);
            recordAlerts();
        }
        QCOMPARE(shown, QStringList { QStringLiteral("有人向你发起了约会") });
    }

    void afterLogoutTheDeviceGetsNoneOfTheUsersPushes()
    {
        Platform::PushRegistry *push = Platform::PushRegistry::shared();
        const QByteArray before = push->deviceToken();
        ZVSettings::logout();
        app->app()->sessionDidChange();
        QVERIFY(app->waitFor([&] { return push->deviceToken() != before && !push->deviceToken().isEmpty(); }));
        QVERIFY(push->sessionToken().isEmpty());
        QVERIFY(service->queueMessage(account.uid, QStringLiteral("给已登出的人")));
        QTest::qWait(200);
        app->settle(0.3);
        QVERIFY(!app->alert());
        // It waits for that user's next poll.
        const QJsonObject polled = service->post(QStringLiteral("api/message_push"),
            { { QStringLiteral("uid"), account.uid }, { QStringLiteral("sn"), QStringLiteral("dev") } }, account.token);
        QCOMPARE(polled.value(QStringLiteral("user_msg")).toString(), QStringLiteral("给已登出的人"));
    }
};

QTEST_MAIN(tst_PushJourney)
#include "tst_PushJourney.moc"

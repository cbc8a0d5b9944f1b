// A stored user whose session the service no longer knows: the first poll (or any request)
// ends the session as logout does and asks for the login again, once however many requests
// find it at the same time.
#include "ServiceFixture.h"
#include "TestEnvironment.h"
#include "WebView.h"
#include "ZVAppDelegate.h"
#include "ZVAppDriver.h"
#include "ZVConfig.h"
#include "ZVEndpoints.h"
#include "ZVHTTPRequest.h"
#include "ZVHeartBeat.h"
#include "ZVHomeViewController.h"
#include "ZVLoginEntreIdentityViewController.h"
#include "ZVSettings.h"
#include "ZVSignedInJourney.h"
#include "ZVWarningView.h"
#include "ZVWelcomeViewController.h"

#include <QTest>

using ZVTest::ZVAppDriver;
using ZVTest::ZVSignedInJourney;

namespace {
// How one request ended, as its handler heard it.
struct Outcome {
    QStringList events;
    void listenTo(ZVHTTPRequest *request)
    {
        request->setHandler(nullptr, [this](ZVHTTPRequest *, ZVHTTPRequest::Event event) {
            if (event == ZVHTTPRequest::Event::Finished)
                events << QStringLiteral("finished");
            else if (event == ZVHTTPRequest::Event::Failed)
                events << QStringLiteral("failed");
            else if (event == ZVHTTPRequest::Event::Canceled)
                events << QStringLiteral("canceled");
        });
    }
};
} // namespace

class tst_SessionEndJourney : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ZVSignedInJourney> journey;
    // The journey's service and client.
    ZVServiceFixture *service = nullptr;
    ZVAppDriver *app = nullptr;
    const QString number = QStringLiteral("13822223333");
    QString password = QStringLiteral("secret123");

    // What a password reset elsewhere does: the service drops every session of the user.
    bool resetPasswordElsewhere()
    {
        if (!service->shiftClock(61))
            return false;
        if (service->post(QStringLiteral("Api/user_sms"), { { QStringLiteral("username"), number } })
                .value(QStringLiteral("status"))
            != QJsonValue(0))
            return false;
        password = password == QStringLiteral("secret123") ? QStringLiteral("secret456") : QStringLiteral("secret123");
        return service
                   ->post(QStringLiteral("Api/user_pwd"),
                       { { QStringLiteral("username"), number }, { QStringLiteral("newpass"), password },
                           { QStringLiteral("sms_code"), service->smsCode(number) } })
                   .value(QStringLiteral("status"))
            == QJsonValue(0);
    }

    QList<ZVLoginEntreIdentityViewController *> loginScreens() const
    {
        return app->app()->viewController()->findChildren<ZVLoginEntreIdentityViewController *>();
    }

    void expectLoginAgain()
    {
        QCOMPARE(loginScreens().size(), 1);
        auto *login = app->screen<ZVLoginEntreIdentityViewController>();
        QVERIFY(login);
        QCOMPARE(login->ui.phoneTextField->text(), number);
        QVERIFY(login->ui.pwTextField->text().isEmpty());
        QVERIFY(app->panel());
        QCOMPARE(app->panelText(), QStringLiteral("登录已失效，请重新登录"));
        // Ended as logout ends it: the user and the token go, the number stays.
        QVERIFY(!ZVSettings::isLoggedIn());
        QVERIFY(ZVSettings::token().isEmpty());
        QCOMPARE(ZVSettings::username(), number);
        // Under the login screen: the welcome pages, not the home tabs.
        QVERIFY(app->find<ZVWelcomeViewController>());
        QVERIFY(!app->screen<ZVHomeViewController>());
    }

    void loginAgain()
    {
        QVERIFY(app->tapPanelButton(QStringLiteral("确定")));
        auto *login = app->screen<ZVLoginEntreIdentityViewController>();
        app->type(login->ui.pwTextField, password);
        app->click(login->ui.loginButton);
        QVERIFY(app->waitFor([] { return ZVSettings::isLoggedIn(); }));
        app->settle(0.7);
        QVERIFY(app->screen<ZVHomeViewController>());
        QVERIFY(loginScreens().isEmpty());
    }

private Q_SLOTS:
    void initTestCase()
    {
        ZVTest::useFreshEnvironment();
        Platform::WebView::setUsesPlaceholder(true);
        journey = std::make_unique<ZVSignedInJourney>(QStringLiteral("session-end"));
        service = journey->service();
        QVERIFY(service->isRunning());
        QVERIFY(journey->signUp(number, 0, QStringLiteral("1"), password));
        // As a run before left it: a stored user with a token.
        journey->storeLogin();
        app = journey->app();
    }

    void cleanupTestCase() { journey.reset(); }

    void firstPollAfterADeadSessionAsksForTheLogin()
    {
        QVERIFY(resetPasswordElsewhere());
        app->launch();
        app->settle(0.35);
        // The root still chooses by the stored user; the dead session shows at the first poll.
        QVERIFY(app->screen<ZVHomeViewController>());
        QVERIFY(app->runUntil([this] { return !loginScreens().isEmpty(); }, ZVHeartBeat::kFirstInterval + 1));
        QVERIFY(app->waitForIdle());
        expectLoginAgain();
        app->snapshot(QStringLiteral("session-ended"));
        loginAgain();
    }

    void requestsFailingTogetherShowOneLoginScreen()
    {
        QVERIFY(resetPasswordElsewhere());
        Outcome first;
        Outcome second;
        std::unique_ptr<ZVHTTPRequest> a(ZVHTTPRequest::requestWithURL(ZVConfig::apiUrl(ZVEndpoints::user_info)));
        std::unique_ptr<ZVHTTPRequest> b(ZVHTTPRequest::requestWithURL(ZVConfig::apiUrl(ZVEndpoints::user_info)));
        for (auto [request, outcome] : { std::pair { a.get(), &first }, std::pair { b.get(), &second } }) {
            outcome->listenTo(request);
            request->addRequestParam(ZVSettings::uid(), QStringLiteral("uid"));
            request->startAsynchronous();
        }
        ZVHeartBeat::sharedZVHeartBeat()->step();
        QVERIFY(app->waitFor([&] { return !first.events.isEmpty() && !second.events.isEmpty(); }));
        QVERIFY(app->waitForIdle());
        // Neither puts a failure of its own over the login screen.
        QCOMPARE(first.events, QStringList { QStringLiteral("canceled") });
        QCOMPARE(second.events, QStringList { QStringLiteral("canceled") });
        expectLoginAgain();
        // The poll goes on at its usual pace and finds nobody logged in.
        QVERIFY(ZVHeartBeat::sharedZVHeartBeat()->isScheduled());
        app->settle(ZVHeartBeat::kInterval + 1);
        QCOMPARE(loginScreens().size(), 1);
        loginAgain();
    }
};

QTEST_MAIN(tst_SessionEndJourney)
#include "tst_SessionEndJourney.moc"

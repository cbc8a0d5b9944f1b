/*
 * Tests signing in through Sina Weibo and QQ, from the authorize request to the delegate call that
 * ends it. Each SDK object passes a request to the current SignInSource, which shows a view in the
 * given container and later answers; the SDK turns the answer into session data and one event.
 * Most tests install a scripted source that answers on demand, while two use the web view source.
 * The source and the base addresses are static, so init sets them afresh before each case. Answers
 * are delivered as the test clock advances, except for a single sign-on return, which is handled
 * at once.
 */
#include "Clock.h"
#include "ScriptedSignInSource.h"
#include "ServiceFixture.h"
#include "SignInWebView.h"
#include "SinaWeibo.h"
#include "TencentOAuth.h"
#include "TestEnvironment.h"
#include "WebView.h"
#include "ZVConfig.h"

#include <QNetworkReply>
#include <QUrlQuery>
#include <QtTest>

using namespace Platform;

namespace {
// The share login screen's side: what each SDK told it.
struct LoginScreen : QObject, SinaWeiboDelegate, TencentSessionDelegate {
    // One list for both SDKs, so comparing it whole also catches a call on the wrong delegate or a
    // second report.
    QStringList events;
    void sinaweiboDidLogIn(SinaWeibo *) override { events << QStringLiteral("sina login"); }
    void sinaweiboDidLogOut(SinaWeibo *) override { events << QStringLiteral("sina logout"); }
    void sinaweiboLogInDidCancel(SinaWeibo *) override { events << QStringLiteral("sina cancel"); }
    void sinaweiboLogInDidFailWithError(SinaWeibo *, const Error &) override { events << QStringLiteral("sina fail"); }
    void tencentDidLogin() override { events << QStringLiteral("qq login"); }
    void tencentDidNotLogin(bool cancelled) override
    {
        // QQ reports cancelling and failing through one callback, told apart by the flag; a
        // missing network has its own callback.
        events << (cancelled ? QStringLiteral("qq cancel") : QStringLiteral("qq fail"));
    }
    void tencentDidNotNetWork() override { events << QStringLiteral("qq no network"); }
    void tencentDidLogout() override { events << QStringLiteral("qq logout"); }
};

const QStringList kPermissions { "get_user_info", "get_simple_userinfo", "add_t" };
} // namespace

class tst_SocialSignIn : public QObject {
    Q_OBJECT
private:
    // Stands for the screen area that hosts the login view. Rebuilt for each case, so no view
    // carries over.
    std::unique_ptr<QWidget> content;
    // Shared with SignInSource, which holds it as the current source while the test scripts its
    // answers.
    std::shared_ptr<ScriptedSignInSource> scripted;

    // The sign-in page's answer, read from the service without following its redirect.
    QByteArray signInAnswer(ZVServiceFixture &service, const QString &path, const QByteArray &form)
    {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(service.apiBase() + path));
        // The token is in the Location header, so the redirect must be left unfollowed for the
        // test to read it.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QNetworkReply *reply = network.post(request, form);
        ZVTest::waitFor([reply] { return reply->isFinished(); });
        // If no reply arrived in time this is empty, and the caller's check on its prefix fails.
        const QByteArray location = reply->rawHeader("Location");
        // Deleted directly, while the network manager that made it is still alive.
        delete reply;
        return location;
    }

private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }
    void init()
    {
        content = std::make_unique<QWidget>();
        content->resize(320, 504);
        content->show();
        scripted = std::make_shared<ScriptedSignInSource>();
        SignInSource::setCurrent(scripted);
        SinaWeibo::setOpenApiBaseUrl(QStringLiteral("https://api.weibo.com/"));
        TencentOAuth::setAuthBaseUrl(QStringLiteral("https://graph.qq.com/"));
    }
    void cleanup()
    {
        // The scripted source is withdrawn before its container goes, and the clock then runs on
        // so that pending timed work ends inside this case.
        SignInSource::setCurrent(nullptr);
        content.reset();
        ZVTest::advance(1);
    }

    void openApiSettingsFromTheCommandLine()
    {
        // Tencent Weibo carries an access token: HTTPS unless pointed elsewhere.
        QCOMPARE(QUrl(ZVConfig::tencentWeiboApiBaseUrl()).scheme(), QStringLiteral("https"));
        QCOMPARE(QUrl(ZVConfig::sinaWeiboApiBaseUrl()).scheme(), QStringLiteral("https"));
        QCOMPARE(QUrl(ZVConfig::qqAuthBaseUrl()).scheme(), QStringLiteral("https"));
        const QString sina = ZVConfig::sinaWeiboApiBaseUrl();
        QString error;
        // The Sina address is valid and comes first, but the ftp address after it makes the whole
        // command line fail.
        QVERIFY(!ZVConfig::applyArguments(
            { "zelvo", "--sina-api-base", "http://127.0.0.1:9/sina", "--tencent-api-base", "ftp://x/" }, &error));
        QVERIFY(error.contains(QStringLiteral("--tencent-api-base")));
        QCOMPARE(ZVConfig::sinaWeiboApiBaseUrl(), sina); // nothing taken from a rejected command line
        // Both spellings are accepted, with a space or with an equals sign. A missing final slash
        // is added, as ".../sina" becoming ".../sina/" shows, so paths can be appended directly.
        QVERIFY(ZVConfig::applyArguments({ "zelvo", "--sina-api-base", "http://127.0.0.1:9/sina",
            "--tencent-api-base=http://127.0.0.1:9/tencent/", "--qq-auth-base", "http://127.0.0.1:9/qq/" }));
        QCOMPARE(ZVConfig::sinaWeiboApiBaseUrl(), QStringLiteral("http://127.0.0.1:9/sina/"));
        QCOMPARE(ZVConfig::tencentWeiboApiBaseUrl(), QStringLiteral("http://127.0.0.1:9/tencent/"));
        QCOMPARE(ZVConfig::qqAuthBaseUrl(), QStringLiteral("http://127.0.0.1:9/qq/"));
    }

    void sinaWeiboOutcomes_data()
    {
        QTest::addColumn<int>("outcome"); // 0 signed in, 1 cancelled, 2 failed, 3 no network
        QTest::addColumn<QString>("event");
        QTest::newRow("signed in") << 0 << "sina login";
        QTest::newRow("cancelled") << 1 << "sina cancel";
        QTest::newRow("failed") << 2 << "sina fail";
        // Sina's delegate has no separate call for a missing network, so this ends as a plain
        // failure, unlike the same case for QQ.
        QTest::newRow("no network") << 3 << "sina fail";
    }
    void sinaWeiboOutcomes()
    {
        QFETCH(int, outcome);
        QFETCH(QString, event);
        LoginScreen screen;
        SinaWeibo sina(QStringLiteral("1234567890"), QStringLiteral("0123456789abcdef0123456789abcdef"),
            QStringLiteral("http://127.0.0.1:8480/web"), QStringLiteral("zelvoapp://"), &screen);
        sina.logIn(content.get());
        // The sign-in counts as under way from the call until its answer has been delivered.
        QVERIFY(sina.isLoggingIn());
        QCOMPARE(scripted->requests().size(), 1);
        const auto request = scripted->requests()[0];
        QCOMPARE(request.container.data(), content.get());
        const QUrlQuery query(request.authorizeUrl);
        QCOMPARE(
            request.authorizeUrl.toString(QUrl::RemoveQuery), QStringLiteral("https://api.weibo.com/oauth2/authorize"));
        QCOMPARE(query.queryItemValue("client_id"), QStringLiteral("1234567890"));
        // The address is percent-encoded inside the query, so it is decoded before comparing.
        QCOMPARE(query.queryItemValue("redirect_uri", QUrl::FullyDecoded), QStringLiteral("http://127.0.0.1:8480/web"));
        QVERIFY(!request.authorizeUrl.toString().contains(QStringLiteral("0123456789abcdef"))); // the secret stays
        // The landing address equals the redirect address; reaching it is how the source knows
        // that the page has answered.
        QCOMPARE(request.landingUrl, QUrl(QStringLiteral("http://127.0.0.1:8480/web")));
        // The login view sits in the content area.
        QVERIFY(content->findChild<QWidget *>(QStringLiteral("ScriptedSignInView")));

        switch (outcome) {
        case 0:
            scripted->answerSignedIn(QStringLiteral("1900000001"), QStringLiteral("ab").repeated(32), 3600);
            break;
        case 1:
            scripted->answerCancelled();
            break;
        case 2:
            scripted->answerFailed();
            break;
        default:
            scripted->answerNoNetwork();
        }
        // An answer never calls back from inside the answering call; it waits for the clock to
        // move.
        QVERIFY(screen.events.isEmpty());
        // Taken before the clock moves. The expiry is set somewhere within the next step, so it is
        // checked against a range from this time to the later one, each plus 3600 seconds.
        const QDateTime answered = Clock::instance().now();
        ZVTest::advance(0.1);
        QCOMPARE(screen.events, QStringList { event });
        QVERIFY(!sina.isLoggingIn());
        // The login view must be gone by the time the delegate has been told, whatever the
        // outcome.
        QVERIFY(!content->findChild<QWidget *>(QStringLiteral("ScriptedSignInView")));
        QCOMPARE(sina.isLoggedIn(), outcome == 0);
        if (outcome == 0) {
            QCOMPARE(sina.userID, QStringLiteral("1900000001"));
            QCOMPARE(sina.accessToken, QStringLiteral("ab").repeated(32));
            QVERIFY(sina.expirationDate >= answered.addSecs(3600));
            QVERIFY(sina.expirationDate <= Clock::instance().now().addSecs(3600));
            QVERIFY(sina.isAuthValid());
            // One second past the lifetime of 3600, the token is no longer valid although nobody
            // logged out.
            ZVTest::advance(3601);
            QVERIFY(!sina.isAuthValid());
            sina.logOut();
            QVERIFY(!sina.isLoggedIn());
            // Logging out reports at once, without a clock step.
            QCOMPARE(screen.events.last(), QStringLiteral("sina logout"));
        }
    }

    void qqOutcomes_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("event");
        QTest::newRow("signed in") << 0 << "qq login";
        QTest::newRow("cancelled") << 1 << "qq cancel";
        QTest::newRow("failed") << 2 << "qq fail";
        QTest::newRow("no network") << 3 << "qq no network";
    }
    void qqOutcomes()
    {
        QFETCH(int, outcome);
        QFETCH(QString, event);
        LoginScreen screen;
        TencentOAuth qq(QStringLiteral("100000001"), &screen);
        qq.redirectURI = QStringLiteral("www.qq.com");
        // Without a container there is nowhere to show the page, so authorize refuses and returns
        // false.
        QVERIFY(!qq.authorize(kPermissions, false, nullptr));
        QVERIFY(qq.authorize(kPermissions, false, content.get()));
        const auto request = scripted->requests().last();
        const QUrlQuery query(request.authorizeUrl);
        QCOMPARE(request.authorizeUrl.toString(QUrl::RemoveQuery),
            QStringLiteral("https://graph.qq.com/oauth2.0/authorize"));
        QCOMPARE(query.queryItemValue("client_id"), QStringLiteral("100000001"));
        // The permissions travel as one comma-separated value, in the order given.
        QCOMPARE(query.queryItemValue("scope", QUrl::FullyDecoded), kPermissions.join(QLatin1Char(',')));
        // The landing page comes from the auth base address, not from redirectURI, which is a bare
        // host name here.
        QCOMPARE(request.landingUrl, QUrl(QStringLiteral("https://graph.qq.com/oauth2.0/login_success")));
        // QQ names its user id "openid" in the answer, so the source must be told which key to
        // read.
        QCOMPARE(request.userIdKey, QStringLiteral("openid"));
        switch (outcome) {
        case 0:
            scripted->answerSignedIn(
                QStringLiteral("0123456789ABCDEF0123456789ABCDEF"), QStringLiteral("cd").repeated(32));
            break;
        case 1:
            scripted->answerCancelled();
            break;
        case 2:
            scripted->answerFailed();
            break;
        default:
            scripted->answerNoNetwork();
        }
        ZVTest::advance(0.1);
        QCOMPARE(screen.events, QStringList { event });
        QCOMPARE(qq.isSessionValid(), outcome == 0);
        if (outcome == 0)
            QCOMPARE(qq.openId, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    }

    void endedSignInsSayNothing()
    {
        LoginScreen screen;
        {
            // Destroyed at the end of the inner block with its sign-in still open, which has to
            // withdraw the request.
            SinaWeibo sina(QStringLiteral("1234567890"), {}, QStringLiteral("http://h/web"),
                QStringLiteral("zelvoapp://"), &screen);
            sina.logIn(content.get());
        } // the screen went away mid-sign-in
        TencentOAuth qq(QStringLiteral("100000001"), &screen);
        QVERIFY(qq.authorize(kPermissions, false, content.get()));
        qq.cancelAuthorize();
        // Neither the destroyed object nor the cancelled one may still be waiting, or the answer
        // below would reach it.
        QCOMPARE(scripted->waitingCount(), 0);
        scripted->answerSignedIn(QStringLiteral("1"), QStringLiteral("t"));
        ZVTest::advance(0.1);
        QVERIFY(screen.events.isEmpty());
        QVERIFY(!content->findChild<QWidget *>(QStringLiteral("ScriptedSignInView")));
    }

    void sinaSingleSignOnReturn()
    {
        LoginScreen screen;
        SinaWeibo sina(
            QStringLiteral("1234567890"), {}, QStringLiteral("http://h/web"), QStringLiteral("zelvoapp://"), &screen);
        const QUrl answer(
            QStringLiteral("ZELVOAPP://sso#access_token=%1&uid=1900000002&expires_in=60").arg(QString(64, 'e')));
        QVERIFY(!sina.handleOpenURL(answer)); // no sign-in under way
        sina.logIn(content.get());
        // A link for another scheme is declined and leaves the sign-in open, so the right answer
        // can still finish it.
        QVERIFY(!sina.handleOpenURL(QUrl(QStringLiteral("wx1234567890abcdef://sendresp?errCode=0"))));
        QVERIFY(sina.handleOpenURL(answer));
        // This answer arrives as a direct call, so the event is there without advancing the clock.
        QCOMPARE(screen.events, QStringList { "sina login" });
        QCOMPARE(sina.userID, QStringLiteral("1900000002"));
    }

    void landingAnswers_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("kind");
        using Kind = SignInSource::Result::Kind;
        QTest::newRow("token and uid") << "http://h/web#access_token=abc&expires_in=60&uid=7" << int(Kind::SignedIn);
        // The values may stand after "?" as well as after "#", and expires_in may be absent.
        QTest::newRow("in the query") << "http://h/web?access_token=abc&uid=7" << int(Kind::SignedIn);
        // Only the access_denied error counts as the user cancelling; other errors are failures.
        QTest::newRow("denied") << "http://h/web#error=access_denied&error_code=21330" << int(Kind::Cancelled);
        // A token alone is not enough: without the user id under the expected key the sign-in
        // fails.
        QTest::newRow("no user id") << "http://h/web#access_token=abc" << int(Kind::Failed);
        QTest::newRow("other error") << "http://h/web#error=invalid_client" << int(Kind::Failed);
        QTest::newRow("nothing") << "http://h/web" << int(Kind::Failed);
    }
    void landingAnswers()
    {
        QFETCH(QString, url);
        QFETCH(int, kind);
        const auto result = SignInSource::resultFromLanding(QUrl(url), QStringLiteral("uid"));
        QCOMPARE(int(result.kind), kind);
        // The query and fragment are ignored when matching the landing address, but the path must
        // agree in full, so /web does not match /web/other.
        QVERIFY(SignInSource::isLanding(QUrl(url), QUrl(QStringLiteral("http://h/web"))));
        QVERIFY(!SignInSource::isLanding(QUrl(url), QUrl(QStringLiteral("http://h/web/other"))));
    }

    void webSignInWithoutNetwork()
    {
        // With no source installed, the sign-in falls back to the web view. This must happen
        // before authorize, which picks the source.
        SignInSource::setCurrent(nullptr);
        LoginScreen screen;
        TencentOAuth qq(QStringLiteral("100000001"), &screen);
        QVERIFY(qq.authorize(kPermissions, false, content.get()));
        auto *view = content->findChild<SignInWebView *>();
        QVERIFY(view);
        ZVTest::advance(0.1);
        // The engine reports the page could not load: QQ's "no network".
        view->webViewDidFailLoadWithError(
            view, Error { -1, QStringLiteral("ZVWebViewErrorDomain"), QStringLiteral("offline") });
        ZVTest::advance(0.1);
        QCOMPARE(screen.events, QStringList { "qq no network" });
        QVERIFY(!content->findChild<SignInWebView *>());
        QVERIFY(!qq.isSessionValid());
    }

    // The production login view against the stand-in service: the page is asked for, its
    // redirect is followed into the web view, and the token it hands out posts.
    void webSignInAgainstTheStandIn()
    {
        ZVServiceFixture service;
        QVERIFY(service.isRunning());
        SignInSource::setCurrent(nullptr);
        // The SDK appends its own path to this, which gives sina/oauth2/authorize on the local
        // service.
        SinaWeibo::setOpenApiBaseUrl(service.apiBase() + QStringLiteral("sina/"));
        LoginScreen screen;
        QString redirect = service.webBase();
        // Drops the final slash, so the fragment follows the redirect address directly, as the
        // prefix check below expects.
        redirect.chop(1);
        SinaWeibo sina(QStringLiteral("1234567890"), {}, redirect, QStringLiteral("zelvoapp://"), &screen);
        // Requests are kept in a static list; clearing it leaves just those of this sign-in.
        WebView::clearPlaceholderRequests();
        sina.logIn(content.get());
        auto *view = content->findChild<SignInWebView *>();
        QVERIFY(view);
        QCOMPARE(view->geometry(), content->rect());
        // The view has to follow later changes of its container, not just take its size once.
        content->resize(320, 400);
        QCOMPARE(view->geometry(), content->rect());
        QCOMPARE(WebView::placeholderRequests(), QList<QUrl> { sina.authorizeUrl() });
        ZVTest::advance(0.1);
        QVERIFY(screen.events.isEmpty()); // the form is showing

        // What the user's "授权" on that page answers, then the web view following it.
        QUrlQuery form(sina.authorizeUrl());
        form.addQueryItem(QStringLiteral("account"), QStringLiteral("小明"));
        form.addQueryItem(QStringLiteral("action"), QStringLiteral("allow"));
        const QByteArray location = signInAnswer(
            service, QStringLiteral("sina/oauth2/authorize"), form.toString(QUrl::FullyEncoded).toLatin1());
        QVERIFY(location.startsWith(redirect.toLatin1() + '#'));
        // Loading the landing address into the view stands for the browser following the redirect;
        // the view reads the token from its fragment.
        view->loadRequest(QUrl::fromEncoded(location));
        ZVTest::advance(0.1);
        QCOMPARE(screen.events, QStringList { "sina login" });
        QCOMPARE(sina.accessToken.size(), 64);
        // The view may be deleted later from the event loop, so this retries instead of checking
        // once.
        QTRY_VERIFY(!content->findChild<SignInWebView *>());

        const QJsonObject posted = service.post(QStringLiteral("sina/2/statuses/update.json"),
            { { QStringLiteral("status"), QStringLiteral("分享Zelvo") },
                { QStringLiteral("access_token"), sina.accessToken } });
        // Posting with the received token shows that the service recognises it. A reply without
        // error_code reads as -1 and fails.
        QCOMPARE(posted.value(QStringLiteral("error_code")).toInt(-1), 0);
    }
};

QTEST_MAIN(tst_SocialSignIn)
#include "tst_SocialSignIn.moc"

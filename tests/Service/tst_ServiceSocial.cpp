#include "ServiceFixture.h"
#include "TestEnvironment.h"

#include <QNetworkReply>
#include <QUrlQuery>
#include <QtTest>

// The stand-ins of Sina Weibo and QQ / Tencent Weibo: sign-in pages that answer through a
// redirect, and the two posting endpoints with their error fields.
class tst_ServiceSocial : public QObject {
    Q_OBJECT
private:
    ZVServiceFixture *service = nullptr;
    // Separate from the fixture, because send() needs to control how redirects are treated.
    QNetworkAccessManager network;

    struct Answer {
        int httpStatus = 0;
        QByteArray location;
        QString body;
    };
    // One exchange without following redirects, so the sign-in answer can be read.
    // `host` replaces the Host header, as any caller may.
    Answer send(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body = {},
        const QByteArray &host = {}, ZVServiceFixture *at = nullptr)
    {
        QNetworkRequest request(QUrl((at ? at : service)->apiBase() + pathAndQuery));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        if (!host.isEmpty())
            request.setRawHeader("Host", host);
        if (!body.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        QNetworkReply *reply = network.sendCustomRequest(request, method, body);
        Answer answer;
        if (!ZVTest::waitFor([reply] { return reply->isFinished(); })) {
            reply->abort();
            reply->deleteLater();
            return answer;
        }
        answer.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.location = reply->rawHeader("Location");
        answer.body = QString::fromUtf8(reply->readAll());
        reply->deleteLater();
        return answer;
    }
    static QByteArray form(const QList<QPair<QString, QString>> &fields)
    {
        QUrlQuery q;
        for (const auto &[k, v] : fields)
            q.addQueryItem(k, QString::fromLatin1(QUrl::toPercentEncoding(v)));
        return q.toString(QUrl::FullyEncoded).toLatin1();
    }
    // The values in the fragment of a sign-in answer.
    static QUrlQuery fragmentOf(const QByteArray &location)
    {
        return QUrlQuery(QUrl::fromEncoded(location).fragment(QUrl::FullyDecoded));
    }
    QString sinaRedirect() const { return service->apiBase() + QStringLiteral("web"); }
    QUrlQuery sinaSignIn(const QString &account)
    {
        const Answer a = send("POST", QStringLiteral("sina/oauth2/authorize"),
            form({ { "client_id", "1234567890" }, { "redirect_uri", sinaRedirect() }, { "account", account },
                { "action", "allow" } }));
        return fragmentOf(a.location);
    }
    QUrlQuery qqSignIn(const QString &account)
    {
        const Answer a = send("POST", QStringLiteral("qq/oauth2.0/authorize"),
            form(
                { { "client_id", "100000001" }, { "scope", "add_t" }, { "account", account }, { "action", "allow" } }));
        return fragmentOf(a.location);
    }
    QJsonObject sinaPost(const ZVServiceFixture::Params &params)
    {
        return service->post(QStringLiteral("sina/2/statuses/update.json"), params);
    }
    QJsonObject tencentPost(const ZVServiceFixture::Params &params)
    {
        return service->post(QStringLiteral("tencent/api/t/add"), params);
    }

private Q_SLOTS:
    void initTestCase()
    {
        service = new ZVServiceFixture;
        QVERIFY(service->isRunning());
    }
    void cleanupTestCase() { delete service; }

    void sinaSignInAnswersThroughTheRedirect()
    {
        // The return address is itself a URL inside a query, so it has to be percent-encoded.
        const Answer page = send("GET",
            QStringLiteral("sina/oauth2/authorize?client_id=1234567890&display=mobile&redirect_uri=")
                + QString::fromLatin1(QUrl::toPercentEncoding(sinaRedirect())));
        QCOMPARE(page.httpStatus, 200);
        QVERIFY(page.body.contains(QStringLiteral("name=\"account\"")));
        // The form carries the client id along, so that it is there when the user submits.
        QVERIFY(page.body.contains(QStringLiteral("1234567890")));

        const Answer allowed = send("POST", QStringLiteral("sina/oauth2/authorize"),
            form({ { "client_id", "1234567890" }, { "redirect_uri", sinaRedirect() }, { "account", "小明" },
                { "action", "allow" } }));
        // 303 makes the browser fetch the next page with GET, so the form is not posted a second
        // time.
        QCOMPARE(allowed.httpStatus, 303);
        QVERIFY(allowed.location.startsWith(sinaRedirect().toLatin1() + '#'));
        const QUrlQuery answer = fragmentOf(allowed.location);
        QCOMPARE(answer.queryItemValue("access_token").size(), 64);
        // 30 days in seconds: 30 × 24 × 3600 = 2,592,000.
        QCOMPARE(answer.queryItemValue("expires_in"), QStringLiteral("2592000"));
        const QString uid = answer.queryItemValue("uid");
        QCOMPARE(uid.size(), 10);
        // The same account keeps its id; a new sign-in gets a new token.
        const QUrlQuery again = sinaSignIn(QStringLiteral("小明"));
        QCOMPARE(again.queryItemValue("uid"), uid);
        QVERIFY(again.queryItemValue("access_token") != answer.queryItemValue("access_token"));
        // The landing page exists, so the web view shows something while the SDK takes over.
        QCOMPARE(send("GET", QStringLiteral("web")).httpStatus, 200);

        // Declining needs no account name. It is still answered by a redirect, with an error in
        // the fragment in place of the token.
        const Answer denied = send("POST", QStringLiteral("sina/oauth2/authorize"),
            form({ { "client_id", "1234567890" }, { "redirect_uri", sinaRedirect() }, { "action", "deny" } }));
        QCOMPARE(denied.httpStatus, 303);
        QCOMPARE(fragmentOf(denied.location).queryItemValue("error"), QStringLiteral("access_denied"));
        QVERIFY(!fragmentOf(denied.location).hasQueryItem("access_token"));
    }

    // Each row gives a path, a form body, the status expected and a text that the page must show.
    void signInRefusals_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QString>("shown");
        const QByteArray evil = "http://evil.example/steal";
        QTest::newRow("redirect elsewhere") << "sina/oauth2/authorize"
                                            << form({ { "client_id", "1234567890" }, { "redirect_uri", evil },
                                                   { "account", "a" }, { "action", "allow" } })
                                            << 400 << "回调地址不正确";
        QTest::newRow("no client id") << "sina/oauth2/authorize"
                                      << form({ { "redirect_uri", "/web" }, { "action", "allow" } }) << 400
                                      << "应用信息不正确";
        // Two blanks count as an empty account name.
        QTest::newRow("empty account") << "qq/oauth2.0/authorize"
                                       << form({ { "client_id", "100000001" }, { "account", "  " },
                                              { "action", "allow" } })
                                       << 400 << "请输入账号";
        // The only row without an action, so it is shown as a first visit and not treated as a
        // refusal, hence the 200.
        QTest::newRow("markup echoed escaped")
            << "qq/oauth2.0/authorize" << form({ { "client_id", "100000001" }, { "scope", "<script>x</script>" } })
            << 200 << "&lt;script&gt;x&lt;/script&gt;";
    }
    void signInRefusals()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, httpStatus);
        QFETCH(QString, shown);
        const Answer a = send("POST", path, body);
        // A scope alone is a first visit, shown as the form.
        const bool firstVisit = !body.contains("action");
        // The row without an action sends its fields again as the query of a GET, and that page is
        // checked; the other rows keep the answer to their POST.
        const Answer shownPage = firstVisit ? send("GET", path + QLatin1Char('?') + QString::fromLatin1(body)) : a;
        QCOMPARE(shownPage.httpStatus, httpStatus);
        // Errors are shown on the page itself. Nothing is redirected, least of all to an address
        // that was just refused.
        QVERIFY(shownPage.location.isEmpty());
        // Prints the page on failure, since the row name alone would not tell what was shown
        // instead.
        QVERIFY2(shownPage.body.contains(shown), qPrintable(shownPage.body));
        // Together with the row that expects the escaped text, this makes sure the markup is not
        // also present in its raw form.
        QVERIFY(!shownPage.body.contains(QStringLiteral("<script>")));
    }

    // "This same site" is the configured web address: a Host header names nothing.
    void signInsLandOnTheConfiguredSite()
    {
        const QByteArray evil = "evil.example";
        const auto allow = [](const QString &redirect) {
            return form({ { "client_id", "1234567890" }, { "redirect_uri", redirect }, { "account", "小明" },
                { "action", "allow" } });
        };
        const Answer stolen = send(
            "POST", QStringLiteral("sina/oauth2/authorize"), allow(QStringLiteral("http://evil.example/web")), evil);
        QCOMPARE(stolen.httpStatus, 400);
        QVERIFY(stolen.location.isEmpty());
        QVERIFY(stolen.body.contains(QStringLiteral("回调地址不正确")));
        const Answer home = send("POST", QStringLiteral("sina/oauth2/authorize"), allow(sinaRedirect()), evil);
        QCOMPARE(home.httpStatus, 303);
        QVERIFY(home.location.startsWith(sinaRedirect().toLatin1() + '#'));
        const Answer qq = send("POST", QStringLiteral("qq/oauth2.0/authorize"),
            form({ { "client_id", "100000001" }, { "account", "小红" }, { "action", "allow" } }), evil);
        QCOMPARE(qq.httpStatus, 303);
        QVERIFY(qq.location.startsWith(service->apiBase().toLatin1() + "qq/oauth2.0/login_success#"));

        // Behind a proxy the site has another address: that one, and only that one.
        ZVServiceFixture proxied(
            true, { QStringLiteral("--public-base"), QStringLiteral("https://zelvo.example/app") });
        QVERIFY(proxied.isRunning());
        const Answer public_ = send("POST", QStringLiteral("sina/oauth2/authorize"),
            allow(QStringLiteral("https://zelvo.example/app/web")), {}, &proxied);
        QCOMPARE(public_.httpStatus, 303);
        QVERIFY(public_.location.startsWith("https://zelvo.example/app/web#"));
        QCOMPARE(send("POST", QStringLiteral("sina/oauth2/authorize"), allow(proxied.apiBase() + QStringLiteral("web")),
                     {}, &proxied)
                     .httpStatus,
            400);
        const Answer qqProxied = send("POST", QStringLiteral("qq/oauth2.0/authorize"),
            form({ { "client_id", "100000001" }, { "account", "小红" }, { "action", "allow" } }), {}, &proxied);
        QVERIFY(qqProxied.location.startsWith("https://zelvo.example/app/qq/oauth2.0/login_success#"));
    }

    // The page a user reads: the app by its name and what it may do in words, whatever id and
    // scope names the client was built with.
    void qqSignInPageSpeaksPlainly()
    {
        const Answer page = send("GET",
            QStringLiteral("qq/oauth2.0/authorize?client_id=000000000&response_type=token&display=mobile&scope=")
                + QStringLiteral("get_user_info,get_simple_userinfo,add_t,del_idol,no_such_thing"));
        QCOMPARE(page.httpStatus, 200);
        // What shows: the page without its tags and hidden fields.
        QString shown = page.body;
        shown.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        QVERIFY2(shown.contains(QStringLiteral("应用 Zelvo 请求使用你的账号登录")), qPrintable(shown));
        QCOMPARE(shown.count(QStringLiteral("获取你的昵称、头像、性别")), 1);
        QVERIFY(shown.contains(QStringLiteral("以你的名义发表微博")));
        QVERIFY(shown.contains(QStringLiteral("替你取消收听腾讯微博用户")));
        QVERIFY(shown.contains(QStringLiteral("其他权限")));
        for (const char *raw : { "000000000", "get_user_info", "add_t", "del_idol", "no_such_thing" })
            QVERIFY2(!shown.contains(QLatin1String(raw)), raw);
        // The form still carries them back.
        QVERIFY(page.body.contains(QStringLiteral("value=\"000000000\"")));
    }

    void qqSignInLandsOnItsOwnPage()
    {
        const Answer allowed = send("POST", QStringLiteral("qq/oauth2.0/authorize"),
            form({ { "client_id", "100000001" }, { "redirect_uri", "http://evil.example/" }, { "account", "小红" },
                { "action", "allow" } }));
        QCOMPARE(allowed.httpStatus, 303);
        // The redirect_uri sent above is ignored: the answer goes to the service's own page.
        QVERIFY(allowed.location.startsWith(service->apiBase().toLatin1() + "qq/oauth2.0/login_success#"));
        const QUrlQuery answer = fragmentOf(allowed.location);
        // QQ identifies the user by a 32-character openid, where the Sina answer has a
        // 10-character uid.
        QCOMPARE(answer.queryItemValue("openid").size(), 32);
        QCOMPARE(answer.queryItemValue("access_token").size(), 64);
        QCOMPARE(send("GET", QStringLiteral("qq/oauth2.0/login_success")).httpStatus, 200);
    }

    void sinaPostCodes()
    {
        const QString token = sinaSignIn(QStringLiteral("发帖人")).queryItemValue("access_token");
        // A valid token of the other network, used below to show that the two kinds are not
        // interchangeable.
        const QString qqToken = qqSignIn(QStringLiteral("发帖人")).queryItemValue("access_token");
        // Success must carry error_code 0 explicitly; a reply without the field reads as -1 and
        // fails.
        const auto code = [](const QJsonObject &o) { return o.value(QStringLiteral("error_code")).toInt(-1); };
        const QString text = QStringLiteral("我在使用Zelvo，快下载Zelvo和我约会吧！");
        const QJsonObject ok = sinaPost({ { "status", text }, { "access_token", token } });
        QCOMPARE(code(ok), 0);
        QCOMPARE(ok.value(QStringLiteral("text")).toString(), text);
        // A missing token has its own code, 21301, apart from 21332 for one the service does not
        // accept.
        QCOMPARE(code(sinaPost({ { "status", text } })), 21301);
        // Has the right length of 64 but was not handed out by a sign-in.
        QCOMPARE(code(sinaPost({ { "status", text }, { "access_token", QString(64, QLatin1Char('a')) } })), 21332);
        // A QQ token is no Sina token.
        QCOMPARE(code(sinaPost({ { "status", text }, { "access_token", qqToken } })), 21332);
        QCOMPARE(code(sinaPost({ { "status", "" }, { "access_token", token } })), 10016);
        // 141 Chinese characters, one past Weibo's limit of 140 characters.
        QCOMPARE(code(sinaPost({ { "status", QString(141, QChar(0x597D)) }, { "access_token", token } })), 20012);
        // 31 days are 2,678,400 seconds, more than the 2,592,000 a token lasts. This stays at the
        // end because the token is of no use afterwards.
        QVERIFY(service->shiftClock(31 * 24 * 3600));
        // The same token that worked above now gives 21327, so an expired token is told apart from
        // an unknown one.
        QCOMPARE(code(sinaPost({ { "status", text }, { "access_token", token } })), 21327);
    }

    void tencentPostCodes()
    {
        const QUrlQuery signIn = qqSignIn(QStringLiteral("腾讯用户"));
        const QString token = signIn.queryItemValue("access_token");
        const QString openid = signIn.queryItemValue("openid");
        // The openid of a second account, real but not belonging to the token above.
        const QString other = qqSignIn(QStringLiteral("另一个")).queryItemValue("openid");
        const auto code = [](const QJsonObject &o) { return o.value(QStringLiteral("errcode")).toInt(-1); };
        // Leaves token or openid out entirely when empty, so the calls below test a missing field
        // and not a blank one. The content is sent even when empty.
        const auto post = [&](const QString &accessToken, const QString &openId, const QString &content) {
            ZVServiceFixture::Params p { { "format", "json" }, { "content", content }, { "clientip", "10.0.0.1" } };
            if (!accessToken.isEmpty())
                p.append({ QStringLiteral("access_token"), accessToken });
            if (!openId.isEmpty())
                p.append({ QStringLiteral("openid"), openId });
            p.append({ QStringLiteral("oauth_consumer_key"), QStringLiteral("801000001") });
            return tencentPost(p);
        };
        const QJsonObject ok = post(token, openid, QStringLiteral("分享Zelvo"));
        QCOMPARE(code(ok), 0);
        // The reply has two result fields, and both must be 0 for success.
        QCOMPARE(ok.value(QStringLiteral("ret")).toInt(-1), 0);
        // From here on the checks ask only for a failure and do not fix which errcode is given.
        QVERIFY(code(post({}, openid, QStringLiteral("x"))) != 0);
        QVERIFY(code(post(QString(64, QLatin1Char('b')), openid, QStringLiteral("x"))) != 0);
        QVERIFY(code(post(token, {}, QStringLiteral("x"))) != 0);
        // Token and openid are both genuine, but they come from different sign-ins, so the pair is
        // refused.
        QVERIFY(code(post(token, other, QStringLiteral("x"))) != 0);
        QVERIFY(code(post(token, openid, {})) != 0);
        // A GET of the same address posts nothing.
        QVERIFY(service
                    ->request("GET",
                        QStringLiteral("tencent/api/t/add?access_token=") + token + "&openid=" + openid
                            + "&content=x&oauth_consumer_key=1")
                    .json.value(QStringLiteral("errcode"))
                    .toInt(-1)
            != 0);
    }
};

QTEST_MAIN(tst_ServiceSocial)
#include "tst_ServiceSocial.moc"

/*
 * Drives a running service over HTTP and checks the exact form of its replies: codes, headers,
 * envelope, addresses and refusals. One service and one registered account are set up before the
 * first test and shared by the rest, so profile changes made by one test are still there for the
 * next. The table-driven tests pair a _data() slot that fills columns with a slot of the same name
 * that fetches one row and sends it. Only the last test starts a second service, because it needs
 * one without dev mode.
 */
#include "ServiceFixture.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <QtTest>

// What every reply looks like on the wire: the Date header, the envelope, exact paths,
// how parameters are read, the web pages, and what --dev adds.
class tst_ServiceWire : public QObject {
    Q_OBJECT
private:
    // Created in initTestCase() and deleted in cleanupTestCase(), which Qt Test runs even when the
    // setup fails. The null start value makes that delete harmless if the fixture was never built.
    ZVServiceFixture *service = nullptr;
    // The caller behind the signed-in requests: its token opens the session and its uid is what
    // the caller parameters are compared with.
    ZVServiceFixture::Account account;

private Q_SLOTS:
    void initTestCase()
    {
        service = new ZVServiceFixture;
        QVERIFY(service->isRunning());
        // The tests append relative paths such as "uploads/" straight to this base and later cut
        // it off by its length, so the trailing slash has to be part of it.
        QVERIFY(service->apiBase().endsWith(QLatin1Char('/')));
        QCOMPARE(service->webBase(), service->apiBase() + QStringLiteral("web/"));
        QVERIFY(service->apiBase().contains(QStringLiteral(":%1/").arg(service->port())));
        account = service->registerUser(QStringLiteral("13600000001"));
        QVERIFY(account.isValid());
    }
    void cleanupTestCase() { delete service; }

    void everyReplyCarriesAGmtDate_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("httpStatus");
        // A refusal by the service itself still travels as HTTP 200 and is told apart only by the
        // envelope's status. 404 and 405 are kept for paths and methods that are not served.
        QTest::newRow("api") << QByteArray("GET") << "Api/user_check?username=13600000002" << 200;
        QTest::newRow("refusal") << QByteArray("POST") << "Api/user_info" << 200;
        QTest::newRow("unknown path") << QByteArray("GET") << "Api/no_such_thing" << 404;
        QTest::newRow("wrong method") << QByteArray("DELETE") << "Api/user_check" << 405;
        QTest::newRow("page") << QByteArray("GET") << "web/yhxy.html" << 200;
        QTest::newRow("missing upload") << QByteArray("GET") << "uploads/0123456789abcdef0123456789abcdef.jpg" << 404;
    }
    void everyReplyCarriesAGmtDate()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, httpStatus);
        const auto reply = service->request(method, path);
        QCOMPARE(reply.httpStatus, httpStatus);
        const QByteArray date = reply.header("Date");
        QVERIFY2(date.endsWith(" GMT"), date.constData());
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        // The last four characters, " GMT", are cut off because the format has no zone field. The
        // English locale is fixed since the day and month names are English whatever the machine's
        // language.
        QDateTime parsed = english.toDateTime(
            QString::fromLatin1(date.left(date.size() - 4)), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"));
        // Without a zone the text is parsed as local time. This call keeps the clock reading and
        // declares it UTC. On a machine at UTC+8, "08:00:00 GMT" would otherwise count as 00:00
        // UTC, 28800 seconds off, and fail the 60 second check below.
        parsed.setTimeZone(QTimeZone::utc());
        QVERIFY2(parsed.isValid(), date.constData());
        QVERIFY(qAbs(parsed.secsTo(QDateTime::currentDateTimeUtc())) < 60);
        // The page is HTML and has no envelope. The other rows must have all three keys, including
        // the 404 and 405 replies, so a client can parse an error like any answer.
        if (!path.startsWith(QLatin1String("web/"))) {
            QVERIFY(reply.json.contains(QStringLiteral("status")));
            QVERIFY(reply.json.value(QStringLiteral("info")).isString());
            QVERIFY(reply.json.contains(QStringLiteral("data")));
        }
    }

    void pathsMatchExactly_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("served");
        // The prefix is case-sensitive and differs by route: user_check lives under "Api", while
        // message_push and set_push_msg live under "api". Each is tried with both spellings so
        // that a lenient match would show up.
        QTest::newRow("Api/user_check") << "Api/user_check" << true;
        QTest::newRow("api/user_check") << "api/user_check" << false;
        QTest::newRow("api/message_push") << "api/message_push" << true;
        QTest::newRow("Api/message_push") << "Api/message_push" << false;
        QTest::newRow("api/set_push_msg") << "api/set_push_msg" << true;
        QTest::newRow("Api/set_push_msg") << "Api/set_push_msg" << false;
        QTest::newRow("trailing slash") << "Api/user_check/" << false;
    }
    void pathsMatchExactly()
    {
        QFETCH(QString, path);
        QFETCH(bool, served);
        const auto reply
            = service->request("GET", path + QLatin1Char('?') + ZVServiceFixture::commonQuery(account.token));
        // Only the HTTP code is compared. A served route may still refuse in its envelope, for
        // example because a parameter is absent.
        QCOMPARE(reply.httpStatus, served ? 200 : 404);
    }

    // Every route for a logged-in caller refuses before its handler runs: 10 without a live
    // session, 11 when the parameter that names the caller names someone else; the routes
    // that read about anyone refuse a malformed id (2). A few check something first.
    void authedRoutesRefuseBeforeTheirHandlers_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name"); // a parameter to send, none when empty
        QTest::addColumn<QString>("value"); // "other": another user's id
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("info");
        const QString loginRequired = QStringLiteral("登录已失效，请重新登录");
        const QString forbidden = QStringLiteral("无权进行此操作");
        const QString uid = QStringLiteral("uid");
        const QString other = QStringLiteral("other");
        // Each route is paired with the parameter that names the caller, which is not always
        // `uid`. Plain C strings are used because addRow() formats its row names printf-style. A
        // new route for logged-in callers belongs in this list and gets both rows from the loop
        // below.
        const QList<QPair<const char *, const char *>> named
            = { { "Api/user_update", "uid" }, { "Api/upload_image", "uid" }, { "api/message_push", "uid" },
                  { "api/set_push_msg", "uid" }, { "Api/get_chongzhi_type", "uid" }, { "Api/event_info", "uid" },
                  { "Api/update_profile", "uid" }, { "Api/get_message", "uid" }, { "api/upload_common_image", "uid" },
                  { "Api/feedback", "uid" }, { "Api/user_near", "uid" }, { "Api/is_friend", "uid" },
                  { "Api/friend_new", "uid" }, { "Api/friend_del", "uid" }, { "Api/friend_list", "uid" },
                  { "Api/report_new", "uid_report" }, { "Api/photo_upload", "uid" }, { "Api/photo_delete", "uid" },
                  { "Api/coins_by_uid", "uid" }, { "Api/dating_event_ask", "uid_ask" }, { "Api/user_my_dating", "uid" },
                  { "Api/user_dating_me", "uid" }, { "api/dating_agree", "uid" }, { "api/dating_refuse", "uid" },
                  { "api/dating_start", "uid" }, { "api/dating_finish", "uid" }, { "api/dating_failByAsk", "uid_ask" },
                  { "Api/dating_failByRecv", "uid" }, { "Api/complain_user", "uid" }, { "Api/chat", "uid_to" },
                  { "Api/chat_info", "uid" }, { "appstore/purchase", "uid" } };
        for (const auto &[path, name] : named) {
            // The chat refuses a request without its writer (`uid_to`) first.
            const QString needed = QLatin1String(path) == QLatin1String("Api/chat") ? QLatin1String(name) : QString();
            // Except for the chat, `needed` is empty here, so no parameter is sent and the value
            // "other" goes unused.
            QTest::addRow("%s: no session", path) << QByteArray("POST") << QString::fromLatin1(path) << needed << other
                                                  << false << 200 << 10 << loginRequired;
            QTest::addRow("%s: %s of another", path, name)
                << QByteArray("POST") << QString::fromLatin1(path) << QString::fromLatin1(name) << other << true << 200
                << 11 << forbidden;
        }
        // These two may be asked about another user, so they have no row expecting 11. "1x" starts
        // with a digit on purpose: a parser that stopped at the first bad character would take it
        // for user 1 instead of refusing it.
        for (const char *path : { "Api/user_info", "Api/photo_load" }) {
            QTest::addRow("%s: no session", path) << QByteArray("POST") << QString::fromLatin1(path) << uid << other
                                                  << false << 200 << 10 << loginRequired;
            QTest::addRow("%s: malformed uid", path)
                << QByteArray("POST") << QString::fromLatin1(path) << uid << QStringLiteral("1x") << true << 200 << 2
                << QStringLiteral("用户编号不正确");
        }
        // Pins the order of the checks: with both the writer and the session absent, the answer is
        // 2 for the parameter, not 10 for the session.
        QTest::newRow("chat without its writer, no session")
            << QByteArray("POST") << "Api/chat" << QString() << QString() << false << 200 << 2
            << QStringLiteral("参数不正确");
        // The method is checked before the session, so this gives 405 with status 2 rather than
        // 200 with status 10.
        QTest::newRow("purchase by GET, no session")
            << QByteArray("GET") << "appstore/purchase" << QString() << QString() << false << 405 << 2
            << QStringLiteral("不支持的请求方式");
    }
    void authedRoutesRefuseBeforeTheirHandlers()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(bool, signedIn);
        QFETCH(int, httpStatus);
        QFETCH(int, status);
        QFETCH(QString, info);
        QString query = ZVServiceFixture::commonQuery(signedIn ? account.token : QString());
        if (!name.isEmpty()) {
            // The placeholder is resolved here because the account's uid is known only at run
            // time. With uid 7 the request names 8: well formed, but not the caller. This class
            // registers no second user, so the refusal must not depend on that user existing.
            const QString given
                = value == QLatin1String("other") ? QString::number(account.uid.toLongLong() + 1) : value;
            query += QStringLiteral("&%1=%2").arg(name, given);
        }
        const auto reply = service->request(method, path + QLatin1Char('?') + query);
        QCOMPARE(reply.httpStatus, httpStatus);
        QCOMPARE(reply.status(), status);
        QCOMPARE(reply.json.value(QStringLiteral("info")).toString(), info);
    }

    void readsParametersFromQueryAndBody()
    {
        const QString base = QStringLiteral("Api/user_update?") + ZVServiceFixture::commonQuery(account.token)
            + QStringLiteral("&uid=") + account.uid;
        // The body wins over the query; '+' in a form is a space; escapes of & = # decode.
        auto reply = service->request("POST",
            base
                + QStringLiteral("&nickname=fromquery&city=%E5%8C%97%E4%BA%AC"
                                 "&vocation=x%26y%3Dz%23w+v%2Bu%25"),
            "nickname=a%26b%3Dc%23d+e%2Bf", "application/x-www-form-urlencoded");
        QCOMPARE(reply.status(), 0);
        QJsonObject user = reply.json.value(QStringLiteral("data")).toObject();
        QCOMPARE(user.value(QStringLiteral("nickname")).toString(), QStringLiteral("a&b=c#d e+f"));
        QCOMPARE(user.value(QStringLiteral("city")).toString(), QStringLiteral("北京"));
        QCOMPARE(user.value(QStringLiteral("vocation")).toString(), QStringLiteral("x&y=z#w v+u%"));

        // Multipart fields count as parameters too.
        const QByteArray body
            = "--xyz\r\nContent-Disposition: form-data; name=\"signature\"\r\n\r\n多行\r\n签名\r\n--xyz--\r\n";
        // The boundary is quoted in the header but bare in the body. The line break before
        // "--xyz--" belongs to the delimiter, while the one inside the value must survive. The
        // token and uid still come from the query.
        reply = service->request("POST", base, body, "multipart/form-data; boundary=\"xyz\"");
        QCOMPARE(reply.status(), 0);
        QCOMPARE(reply.json.value(QStringLiteral("data")).toObject().value(QStringLiteral("signature")).toString(),
            QStringLiteral("多行\r\n签名"));
    }

    void survivesMalformedRequests_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("multipart without boundary") << QByteArray("--a\r\n\r\n") << QByteArray("multipart/form-data");
        QTest::newRow("multipart cut short")
            << QByteArray("--b\r\nContent-Disposition: form-data; name=\"file\"\r\n\r\n\xff\xd8")
            << QByteArray("multipart/form-data; boundary=b");
        QTest::newRow("bad percent escapes")
            << QByteArray("uid=%zz&%%%=&=&&nickname=%") << QByteArray("application/x-www-form-urlencoded");
        // The length is given because the data starts with a zero byte; without it the array would
        // end there and the body would be empty.
        QTest::newRow("binary junk") << QByteArray("\x00\x01\x02\xff\xfe", 5) << QByteArray("application/octet-stream");
        QTest::newRow("json body") << QByteArray("{\"uid\": 1}") << QByteArray("application/json");
    }
    void survivesMalformedRequests()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        for (const char *path : { "Api/user_update", "Api/upload_image", "Api/user_login" }) {
            const auto reply = service->request("POST",
                QLatin1String(path) + QLatin1Char('?') + ZVServiceFixture::commonQuery(account.token), body,
                contentType);
            // Which status comes back is left open, since the bodies fail for different reasons.
            // What counts is a normal reply with an envelope.
            QCOMPARE(reply.httpStatus, 200);
            QVERIFY(reply.json.contains(QStringLiteral("status")));
        }
        // Catches a service that answered and then died.
        QVERIFY(service->isRunning());
    }

    void servesTheUserAgreement()
    {
        const auto reply = service->request("GET", QStringLiteral("web/yhxy.html"));
        QCOMPARE(reply.httpStatus, 200);
        QCOMPARE(reply.header("Content-Type"), QByteArray("text/html; charset=utf-8"));
        const QString html = QString::fromUtf8(reply.body);
        QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE html>")));
        QVERIFY(html.contains(QStringLiteral("Zelvo用户协议")));
        QVERIFY(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    }

    void refusesPathTricks_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("web dot dot") << "web/../zelvo.sqlite";
        QTest::newRow("web encoded dot dot") << "web/%2e%2e/zelvo.sqlite";
        QTest::newRow("uploads dot dot") << "uploads/../zelvo.sqlite";
        // "%2f" decodes to a slash, so a check made on the undecoded path would see a single
        // harmless-looking segment.
        QTest::newRow("uploads encoded slash") << "uploads/..%2fzelvo.sqlite";
        QTest::newRow("uploads bad name") << "uploads/zelvo.sqlite";
        // "%00" decodes to a zero byte. Code that treats the name as a C string would stop there
        // and serve the existing page yhxy.html.
        QTest::newRow("web resource name") << "web/yhxy.html%00.txt";
    }
    void refusesPathTricks()
    {
        QFETCH(QString, path);
        const auto reply = service->request("GET", path);
        QCOMPARE(reply.httpStatus, 404);
        // An SQLite database file begins with these words, so this shows that its content did not
        // come back under the 404 either.
        QVERIFY(!reply.body.startsWith("SQLite format"));
    }

    void absoluteAddressesFollowTheHostAskedFor()
    {
        const QJsonObject uploaded
            = service->upload(QStringLiteral("Api/upload_image"), {}, ZVServiceFixture::sampleJpeg(), account.token);
        const QString image
            = uploaded.value(QStringLiteral("data")).toObject().value(QStringLiteral("image")).toString();
        QVERIFY2(image.startsWith(service->apiBase() + QStringLiteral("uploads/")), qPrintable(image));
        QVERIFY(image.endsWith(QStringLiteral(".jpg")));

        // The address is handed back in absolute form, host included. The check at the end
        // therefore shows that the host sent here does not stick to the profile.
        QCOMPARE(service->post(QStringLiteral("Api/user_update"), { { QStringLiteral("image"), image } }, account.token)
                     .value(QStringLiteral("status"))
                     .toInt(),
            0);

        // Reached under another name (here "localhost"), the address follows it.
        const QString other = QStringLiteral("http://localhost:%1/").arg(service->port());
        QNetworkAccessManager nam;
        QNetworkReply *reply = nam.get(QNetworkRequest(
            QUrl(other + QStringLiteral("Api/user_info?") + ZVServiceFixture::commonQuery(account.token))));
        // Waiting this way keeps the event loop turning, which the reply needs in order to finish.
        // If the check fails and returns early, `nam` still deletes the reply as its child.
        QVERIFY(QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000));
        const QJsonObject user
            = QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("data")).toObject();
        reply->deleteLater();
        // Cutting off the base leaves "uploads/" and the file name, so only the host part may
        // differ between the two addresses.
        QCOMPARE(user.value(QStringLiteral("image")).toString(), other + image.mid(service->apiBase().size()));
    }

    void devEndpointsNeedDevMode()
    {
        ZVServiceFixture plain(false);
        QVERIFY(plain.isRunning());
        // A code is requested first, and successfully, so the 404 for dev/sms below means that the
        // endpoint is absent and not merely that no code exists.
        QCOMPARE(plain
                     .request("POST", QStringLiteral("Api/user_sms"), "username=13600000009",
                         "application/x-www-form-urlencoded")
                     .status(),
            0);
        QCOMPARE(plain.request("GET", QStringLiteral("dev/sms?username=13600000009")).httpStatus, 404);
        QCOMPARE(
            plain.request("POST", QStringLiteral("dev/message"), "uid=1&msg=x", "application/x-www-form-urlencoded")
                .httpStatus,
            404);
        QCOMPARE(plain.request("POST", QStringLiteral("dev/clock?offset=60")).httpStatus, 404);
        // Stopped before its error output is read, so that the check covers the whole run: outside
        // dev mode the code must not be logged.
        QVERIFY(plain.stop());
        QVERIFY(!plain.errorOutput().contains("sms code for"));

        // With --dev the same endpoint answers in the fixed form.
        QCOMPARE(service
                     ->post(QStringLiteral("Api/user_sms"),
                         { { QStringLiteral("username"), QStringLiteral("13600000009") } })
                     .value(QStringLiteral("status"))
                     .toInt(),
            0);
        const auto dev = service->request("GET", QStringLiteral("dev/sms?username=13600000009"));
        QCOMPARE(dev.status(), 0);
        // The code is not known in advance, so only its length is checked.
        QCOMPARE(
            dev.json.value(QStringLiteral("data")).toObject().value(QStringLiteral("sms_code")).toString().size(), 6);
    }
};

// Supplies main() and the application object that the network classes need. The .moc include must
// follow the class, since Q_OBJECT is used in a .cpp file.
QTEST_MAIN(tst_ServiceWire)
#include "tst_ServiceWire.moc"

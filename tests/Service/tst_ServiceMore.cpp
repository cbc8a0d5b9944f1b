/*
 * Starts a service that announces a release and checks its version, upload and feedback answers as
 * JSON, and the exchange page as HTML with HTTP status codes. Alice and bob are registered once
 * and shared; most checks act as alice, with bob supplying a valid token or picture that is not
 * hers. An uploaded picture's address is what feedback takes as its img value, so the upload
 * helper feeds the feedback tests. Stored feedback is confirmed by reading the service's database
 * directly.
 */
#include "ServiceFixture.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrlQuery>
#include <QtTest>

// The more menu's endpoints: the version check, the feedback picture and feedback, and the
// coin exchange page of the web site.
class tst_ServiceMore : public QObject {
    Q_OBJECT
private:
    ZVServiceFixture *service = nullptr;
    ZVServiceFixture::Account alice;
    ZVServiceFixture::Account bob;

    // Without a numeric status this gives -1, which matches none of the codes expected below.
    static int status(const QJsonObject &reply) { return reply.value(QStringLiteral("status")).toInt(-1); }
    static QString info(const QJsonObject &reply) { return reply.value(QStringLiteral("info")).toString(); }

    // Returns the address from the reply, or an empty string if the upload gave none. The size of
    // 320 by 480 is what commonImageUpload expects to get back.
    QString uploadPicture(const ZVServiceFixture::Account &who)
    {
        const QJsonObject reply = service->upload(
            QStringLiteral("api/upload_common_image"), {}, ZVServiceFixture::sampleJpeg(320, 480), who.token);
        return reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("image")).toString();
    }
    // Without a picture the img parameter is left out altogether and not sent empty.
    QJsonObject sendFeedback(
        const ZVServiceFixture::Account &who, const QString &content, const QString &contact, const QString &img = {})
    {
        ZVServiceFixture::Params params { { QStringLiteral("uid"), who.uid }, { QStringLiteral("content"), content } };
        if (!img.isEmpty())
            params.append({ QStringLiteral("img"), img });
        params.append({ QStringLiteral("contact"), contact });
        return service->post(QStringLiteral("Api/feedback"), params, who.token);
    }
    // extraQuery is appended to a query that already has parameters, so it must be empty or start
    // with &. The content type is sent only along with a body. The act value is the one the page
    // answers to, so its spelling has to stay.
    ZVServiceFixture::Reply exchange(const QByteArray &method, const QString &extraQuery, const QByteArray &body)
    {
        return service->request(method, QStringLiteral("web/duihuan/index.php?m=zelvo&act=exchage_list") + extraQuery,
            body, body.isEmpty() ? QByteArray() : QByteArray("application/x-www-form-urlencoded"));
    }
    // A form reads a plain + as a space, and QUrlQuery leaves + as it is. The token is therefore
    // percent-encoded first: a+b goes in as a%2Bb, and QUrlQuery keeps that sequence instead of
    // encoding it again.
    static QByteArray form(const QString &uid, const QString &token)
    {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("uid"), uid);
        q.addQueryItem(QStringLiteral("token"), QString::fromLatin1(QUrl::toPercentEncoding(token)));
        return q.toString(QUrl::FullyEncoded).toUtf8();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The version and the address are start options and hold for the whole run. The address
        // has a query of its own, so versionCheck also shows that it comes back whole.
        service = new ZVServiceFixture(true,
            { QStringLiteral("--latest-version"), QStringLiteral("1.2.0"), QStringLiteral("--update-url"),
                QStringLiteral("https://apps.example.com/zelvo?id=1") });
        QVERIFY(service->isRunning());
        alice = service->registerUser(QStringLiteral("13600000001"));
        bob = service->registerUser(QStringLiteral("13600000002"));
        QVERIFY(alice.isValid() && bob.isValid());
    }
    void cleanupTestCase() { delete service; }

    // The service announces 1.2.0, and offered tells whether the client should be given the
    // address.
    void versionCheck_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("offered");
        QTest::newRow("older") << "1.1.9" << true;
        // Missing parts count as zero: 1 stands for 1.0.0 and is older, while 1.2 below equals
        // 1.2.0.
        QTest::newRow("older, short") << "1" << true;
        QTest::newRow("same") << "1.2.0" << false;
        QTest::newRow("same, short") << "1.2" << false;
        // Parts compare as numbers: 10 is greater than 2, so 1.10 is newer. Compared as text it
        // would sort before 1.2.0 and be offered an update.
        QTest::newRow("newer") << "1.10" << false;
        // A version that can't be read is treated as outdated, so such a client still gets the
        // address.
        QTest::newRow("unreadable") << "beta" << true;
    }
    void versionCheck()
    {
        QFETCH(QString, current);
        QFETCH(bool, offered);
        const QJsonObject reply
            = service->post(QStringLiteral("api/get_last_version"), { { QStringLiteral("cur_ver"), current } });
        QCOMPARE(status(reply), 0);
        // An absent url would read as an empty string, just what the rows without an offer expect,
        // so its presence is checked separately.
        QVERIFY(reply.contains(QStringLiteral("url")));
        QCOMPARE(reply.value(QStringLiteral("url")).toString(),
            offered ? QStringLiteral("https://apps.example.com/zelvo?id=1") : QString());
    }

    void versionCheckWithoutARelease()
    {
        // Leaving out cur_ver is refused with 2, unlike an unreadable version, which gets an
        // answer.
        QCOMPARE(status(service->post(QStringLiteral("api/get_last_version"))), 2);
        // Without the options every client is up to date; the options only come as a pair.
        ZVServiceFixture plain;
        QVERIFY(plain.isRunning());
        const QJsonObject reply = plain.post(
            QStringLiteral("api/get_last_version"), { { QStringLiteral("cur_ver"), QStringLiteral("0.1") } });
        QCOMPARE(status(reply), 0);
        QCOMPARE(reply.value(QStringLiteral("url")).toString(), QString());
        // With the version but no address the service must not start.
        ZVServiceFixture half(true, { QStringLiteral("--latest-version"), QStringLiteral("2.0") });
        QVERIFY(!half.isRunning());
    }

    void commonImageUpload()
    {
        const QString url = uploadPicture(alice);
        QVERIFY(url.startsWith(service->apiBase() + QStringLiteral("uploads/")));
        // request() takes a path below the base address, so the base is cut off. The check above
        // makes sure the address does start with it.
        const auto fetched = service->request("GET", url.mid(service->apiBase().size()));
        QCOMPARE(fetched.httpStatus, 200);
        // The picture must come back as a JPEG in its full size. Data that can't be decoded gives
        // a null image of size 0 by 0 and fails here.
        QCOMPARE(QImage::fromData(fetched.body, "JPEG").size(), QSize(320, 480));

        const QJsonObject anonymous
            = service->upload(QStringLiteral("api/upload_common_image"), {}, ZVServiceFixture::sampleJpeg(), {});
        QCOMPARE(status(anonymous), 10);
        // The content itself is examined: HTML text sent as a picture is refused.
        const QJsonObject notJpeg = service->upload(
            QStringLiteral("api/upload_common_image"), {}, QByteArray("<html>hello</html>"), alice.token);
        QCOMPARE(status(notJpeg), 2);
        QCOMPARE(info(notJpeg), QStringLiteral("图片格式不正确，请上传JPEG图片"));
    }

    void feedbackChecks_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<int>("expectedStatus");
        QTest::addColumn<QString>("expectedInfo");
        // One character, but a surrogate pair of two UTF-16 units in a QString, so size() would
        // count it twice.
        const QString emoji = QString::fromUcs4(U"😀");
        QTest::newRow("300 characters") << QString(300, QChar(0x597D)) << "qq 12345" << 0 << "感谢您的反馈";
        // 300 characters outside the BMP are 600 UTF-16 units and still fit.
        QTest::newRow("300 emoji") << emoji.repeated(300) << "qq 12345" << 0 << "感谢您的反馈";
        QTest::newRow("301 characters") << QString(301, QChar(0x597D)) << "qq 12345" << 2
                                        << "反馈内容请控制在300字以内";
        // The limit holds for these characters as well: the 301st is one too many.
        QTest::newRow("301 emoji") << emoji.repeated(301) << "qq 12345" << 2 << "反馈内容请控制在300字以内";
        // With both fields empty the content is asked for first, so the order of the checks
        // matters here.
        QTest::newRow("empty comment, empty contact") << ""
                                                      << "" << 2 << "请填写反馈内容";
        QTest::newRow("no contact") << "很好用"
                                    << "" << 2 << "请填写您的联系方式";
    }
    void feedbackChecks()
    {
        QFETCH(QString, content);
        QFETCH(QString, contact);
        QFETCH(int, expectedStatus);
        QFETCH(QString, expectedInfo);
        const QJsonObject reply = sendFeedback(alice, content, contact);
        QCOMPARE(status(reply), expectedStatus);
        QCOMPARE(info(reply), expectedInfo);
    }

    // A picture is accepted if the caller uploaded it. Other values get one and the same refusal,
    // whatever is wrong with them.
    void feedbackPictureMustBeTheCallersUpload()
    {
        const QString own = uploadPicture(alice);
        QCOMPARE(status(sendFeedback(alice, QStringLiteral("带图反馈"), QStringLiteral("alice@example.com"), own)), 0);
        {
            // Stored with its user, contact, text and the picture's stored name.
            QSqlDatabase db = service->openDatabase(QStringLiteral("check"), true);
            QVERIFY(db.isOpen());
            QSqlQuery q(db);
            // feedbackChecks has already left rows in this table, so the newest one is picked by
            // its id.
            QVERIFY(
                q.exec(QStringLiteral("SELECT uid, content, contact, image FROM feedback ORDER BY id DESC LIMIT 1")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), alice.uid);
            QCOMPARE(q.value(1).toString(), QStringLiteral("带图反馈"));
            QCOMPARE(q.value(2).toString(), QStringLiteral("alice@example.com"));
            // The table holds the bare file name, not the address. With the slash in front, the
            // name has to match the whole last part of the address.
            QVERIFY(own.endsWith(QLatin1Char('/') + q.value(3).toString()));
        }
        // The block above ends the life of the query and the database handle first. Qt warns about
        // a connection still in use if it is removed while they exist.
        QSqlDatabase::removeDatabase(QStringLiteral("check"));

        const QString others = uploadPicture(bob);
        // Bob's picture, an address elsewhere, a relative path and a name under uploads that was
        // not uploaded are all refused.
        for (const QString &img : { others, QStringLiteral("http://evil.example/x.jpg"),
                 QStringLiteral("../zelvo.sqlite"), service->apiBase() + QStringLiteral("uploads/nothing.jpg") }) {
            const QJsonObject refused = sendFeedback(alice, QStringLiteral("带图反馈"), QStringLiteral("a"), img);
            QCOMPARE(status(refused), 2);
            QCOMPARE(info(refused), QStringLiteral("反馈图片无效，请重新上传"));
        }
    }

    void feedbackTokenChecks()
    {
        // The feedback is complete, so the refusals below come from the token and not from a
        // missing field.
        const ZVServiceFixture::Params params { { QStringLiteral("uid"), alice.uid },
            { QStringLiteral("content"), QStringLiteral("内容") }, { QStringLiteral("contact"), QStringLiteral("c") } };
        QCOMPARE(status(service->post(QStringLiteral("Api/feedback"), params, {})), 10);
        // A token that was not issued is answered like a missing one, with 10; 11 is kept for a
        // valid token of another user.
        QCOMPARE(status(service->post(QStringLiteral("Api/feedback"), params, QStringLiteral("0").repeated(64))), 10);
        // Bob may not write in Alice's name.
        QCOMPARE(status(service->post(QStringLiteral("Api/feedback"), params, bob.token)), 11);
    }

    // The login travels in the form body. The page shows the user's name and so must not be cached
    // or framed by other sites, and it must not contain the token.
    void exchangePageForALogin()
    {
        const auto reply = exchange("POST", {}, form(alice.uid, alice.token));
        QCOMPARE(reply.httpStatus, 200);
        QVERIFY(reply.header("Content-Type").contains("charset=utf-8"));
        QCOMPARE(reply.header("Cache-Control"), QByteArray("no-store"));
        QVERIFY(reply.header("Content-Security-Policy").contains("frame-ancestors 'none'"));
        const QString page = QString::fromUtf8(reply.body);
        QVERIFY(page.contains(QStringLiteral("Zelvo币兑换")));
        QVERIFY(page.contains(QStringLiteral("500 Zelvo币")));
        QVERIFY(page.contains(alice.username));
        QVERIFY(!page.contains(alice.token));
    }

    // UID and TOKEN in the query are placeholders that the test replaces with alice's values.
    void exchangePageRefusals_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("extraQuery");
        QTest::addColumn<int>("who"); // 0 alice, 1 bob's token with alice's uid, 2 a made-up token, 3 empty body
        QTest::addColumn<int>("httpStatus");
        QTest::newRow("GET") << QByteArray("GET") << QString() << 3 << 405;
        QTest::newRow("GET with the login in the query")
            << QByteArray("GET") << QString("&uid=UID&token=TOKEN") << 3 << 405;
        // The body has a valid login, so the token in the address is by itself enough for the
        // refusal.
        QTest::newRow("POST with the token in the query") << QByteArray("POST") << QString("&token=TOKEN") << 0 << 401;
        QTest::newRow("someone else's token") << QByteArray("POST") << QString() << 1 << 401;
        QTest::newRow("made-up token") << QByteArray("POST") << QString() << 2 << 401;
        QTest::newRow("no login") << QByteArray("POST") << QString() << 3 << 401;
    }
    void exchangePageRefusals()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, extraQuery);
        QFETCH(int, who);
        QFETCH(int, httpStatus);
        // The replacement is case-sensitive, so the lower-case parameter names uid and token stay
        // as they are.
        extraQuery.replace(QStringLiteral("UID"), alice.uid).replace(QStringLiteral("TOKEN"), alice.token);
        // Stays empty when who is 3, and exchange() then sends no content type either.
        QByteArray body;
        if (who == 0)
            body = form(alice.uid, alice.token);
        else if (who == 1)
            body = form(alice.uid, bob.token);
        else if (who == 2)
            body = form(alice.uid, QStringLiteral("ab").repeated(32));
        const auto reply = exchange(method, extraQuery, body);
        QCOMPARE(reply.httpStatus, httpStatus);
        const QString page = QString::fromUtf8(reply.body);
        // Whatever the status, 405 or 401, the page asks for a login and shows none of the coin
        // offers.
        QVERIFY(page.contains(QStringLiteral("请先登录")));
        QVERIFY(!page.contains(QStringLiteral("500 Zelvo币")));
    }

    // The login is valid, so the 404 is about the unknown act. Its value must not appear in the
    // page as markup.
    void exchangePageOtherActs()
    {
        const auto reply = service->request("POST", QStringLiteral("web/duihuan/index.php?m=zelvo&act=<script>"),
            form(alice.uid, alice.token), "application/x-www-form-urlencoded");
        QCOMPARE(reply.httpStatus, 404);
        QVERIFY(!reply.body.contains("<script>"));
    }
};

QTEST_MAIN(tst_ServiceMore)
#include "tst_ServiceMore.moc"

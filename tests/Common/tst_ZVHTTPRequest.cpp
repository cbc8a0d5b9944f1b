/*
 * Drives ZVHTTPRequest against a scripted HTTP peer on loopback and checks both sides: the bytes
 * the peer received and the order of events the request's handler heard. A test queues replies on
 * the peer, builds a request through make(), starts it with run() and then compares the Recorder's
 * log with the peer's recorded requests. init() gives each test and data row a new peer, points
 * the API base at it and removes the stored token, so rows don't inherit those. The device values,
 * settings and clock are process-wide. Expected values in the tests depend on what initTestCase()
 * put into the device.
 */
#include "Clock.h"
#include "CredentialStore.h"
#include "DeviceInfo.h"
#include "HttpTransfer.h"
#include "ScriptedPeer.h"
#include "TestEnvironment.h"
#include "ZVConfig.h"
#include "ZVEndpoints.h"
#include "ZVHTTPRequest.h"
#include "ZVHttpDate.h"
#include "ZVSettings.h"

#include <QNetworkInterface>
#include <QtTest>

#include <functional>
#include <memory>

using ZVTest::RecordedRequest;
using ZVTest::ScriptedPeer;
using ZVTest::ScriptedReply;

using Pairs = QList<QPair<QString, QString>>;

namespace {

// The owner of a request's handler: writes what it hears into a log that outlives it.
struct Recorder : QObject {
    // Without an argument the events go to the recorder's own list. A caller passes an outside
    // list when the recorder itself is to be destroyed and the log must still be readable
    // afterwards, as destroyedOwnerIsNotCalled does.
    explicit Recorder(QStringList *log = nullptr)
        : log(log ? log : &ownLog)
    {
    }

    // The recorder registers itself as the handler's owner, which ties the callback to its
    // lifetime: once it is destroyed the request must not call the lambda, whose captured this
    // would dangle.
    void listenTo(ZVHTTPRequest *r)
    {
        r->setHandler(this, [this](ZVHTTPRequest *req, ZVHTTPRequest::Event event) { hear(req, event); });
    }
    // Reads everything it needs from the request before calling note(), and each branch ends with
    // that call, because the hook run from note() may delete the request.
    void hear(ZVHTTPRequest *r, ZVHTTPRequest::Event event)
    {
        switch (event) {
        case ZVHTTPRequest::Event::Started:
            return note(r, QStringLiteral("started"));
        case ZVHTTPRequest::Event::Finished:
            // The response is copied while the request still holds its transfer; a later cancel or
            // restart drops it. A request without a transfer gives an empty body.
            body = r->request() ? r->request()->responseData() : QByteArray();
            return note(r, QStringLiteral("finished"));
        case ZVHTTPRequest::Event::Failed:
            // The error has to be copied during the callback, since err() is empty again once the
            // failure call has returned.
            errAtFailure = r->err();
            return note(r, QStringLiteral("failed"));
        case ZVHTTPRequest::Event::Canceled:
            return note(r, QStringLiteral("canceled"));
        }
    }

    // The event is logged before the hook runs, so events caused by the hook, such as a restart or
    // cancel from inside it, land after the one that triggered them. After the hook returns, r may
    // be gone and is not touched.
    void note(ZVHTTPRequest *r, const QString &event)
    {
        *log << event;
        if (then)
            then(r, event);
    }
    // A cancel does not count as an end, because a restart or a resend logs "canceled" and then
    // goes on. The check looks at the last entry, so a log that still ends in "finished" from an
    // earlier run reads as ended; tests that reuse a request clear the log first.
    bool ended() const
    {
        return !log->isEmpty() && (log->last() == QLatin1String("finished") || log->last() == QLatin1String("failed"));
    }

    QStringList ownLog;
    // Points at ownLog or at the caller's list. The recorder doesn't own an outside list.
    QStringList *log;
    QByteArray body;
    // Empty for failures without a server envelope, such as timeouts and broken connections, and
    // also when no failure was reported.
    std::optional<ZVRequestError> errAtFailure;
    // Optional hook that lets a test act on the request from inside its own callback.
    std::function<void(ZVHTTPRequest *, const QString &)> then;
};

// Order matters: these eight lead the query, so tests reach a request's own parameters with mid(8)
// and the token with at(7). Adding or moving a name here means changing those indexes too.
const QStringList kCommonNames = { "packageName", "lan", "cty", "ua", "sysVer", "appVer", "imei", "usertoken" };

} // namespace

class tst_ZVHTTPRequest : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedPeer> peer;

    // A request to `path` on the peer with the recorder as its handler's owner.
    std::unique_ptr<ZVHTTPRequest> make(const QString &path, Recorder &rec)
    {
        // The caller owns the returned request. Tests declare the recorder before it, so on
        // leaving the test the request is destroyed first and its handler's owner is still alive.
        std::unique_ptr<ZVHTTPRequest> r(ZVHTTPRequest::requestWithURL(peer->url(path)));
        rec.listenTo(r.get());
        return r;
    }

    // Lets loopback traffic that is already under way arrive, to show that nothing more comes.
    static void settle()
    {
        // The condition can't become true, so the wait lasts its whole timeout while events are
        // processed.
        ZVTest::waitFor([] { return false; }, 100);
    }

    // Starts the request and waits until its log ends in "finished" or "failed". It returns the
    // result of the wait, so callers wrap it in QVERIFY and stop there if no end arrived. Starting
    // a request that is still running cancels the old transfer first.
    bool run(ZVHTTPRequest &r, Recorder &rec)
    {
        r.startAsynchronous();
        return ZVTest::waitFor([&] { return rec.ended(); });
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Comes first, so that what follows is set up in the fresh environment.
        ZVTest::useFreshEnvironment();
        Platform::CredentialStore::setStandardServiceName(QStringLiteral("zelvo-tst-request"));
        auto &device = Platform::DeviceInfo::current();
        // These fixed values are what getCarriesExactlyTheCommonParameters expects on the wire,
        // for example "zh-Hans" for lan, the first of the two preferred languages.
        device.setBundleIdentifier(QStringLiteral("com.zelvo.client"));
        device.setPreferredLanguages({ QStringLiteral("zh-Hans"), QStringLiteral("en") });
        device.setLocaleCountry(QStringLiteral("CN"));
        device.setModel(QStringLiteral("Linux Desktop"));
        device.setSystemVersion(QStringLiteral("12"));
        device.setBuildVersion(QStringLiteral("1.0.0"));
    }

    // Qt Test calls this before every test function and again before every data row.
    void init()
    {
        peer = std::make_unique<ScriptedPeer>();
        QVERIFY(peer->isListening());
        // Has to follow the creation of the peer, whose address changes with each new instance. It
        // also undoes the different base set by a row of usertokenOnlyForTheService.
        ZVConfig::setApiBaseUrl(peer->baseUrl());
        // Tests that set no token therefore see an empty usertoken.
        ZVSettings::remove(ZVSettings::ZVTOKEN);
    }

    // Runs after the test function has returned, also when a check failed, so the requests held in
    // its locals are already destroyed when the peer goes.
    void cleanup() { peer.reset(); }

    // A request without parameters of its own goes out as a GET with an empty body. The whole list
    // is compared in order, so an extra, missing or moved parameter fails the test.
    void getCarriesExactlyTheCommonParameters()
    {
        ZVSettings::setValue(ZVSettings::ZVTOKEN, QStringLiteral("tok-1"));
        Recorder rec;
        auto r = make(QStringLiteral("Api/user_info"), rec);
        QVERIFY(run(*r, rec));
        QCOMPARE(rec.ownLog, QStringList({ "started", "finished" }));

        const RecordedRequest got = peer->lastRequest();
        QCOMPARE(got.method, QByteArray("GET"));
        QCOMPARE(got.path, QByteArray("/Api/user_info"));
        QCOMPARE(got.queryNames(), kCommonNames);
        const Pairs expected = { { "packageName", "com.zelvo.client" }, { "lan", "zh-Hans" }, { "cty", "CN" },
            { "ua", "Linux Desktop" }, { "sysVer", "12" }, { "appVer", "1.0.0" },
            { "imei", Platform::DeviceInfo::current().advertisingIdentifier() }, { "usertoken", "tok-1" } };
        QCOMPARE(got.queryItems(), expected);
        QCOMPARE(got.header("Connection").toLower(), QByteArray("close"));
        QVERIFY(got.body.isEmpty());
        // No reply was queued, so this is the peer's default answer, and many other tests count on
        // it to end in "finished".
        QCOMPARE(rec.body, QByteArray(R"({"status":0})"));
    }

    void persistentConnectionsAreOff()
    {
        Recorder rec;
        auto r = make(QStringLiteral("api/message_push"), rec);
        QVERIFY(run(*r, rec));
        // Without clearing, the old "finished" would satisfy ended() and the second run could
        // return before its reply arrived.
        rec.ownLog.clear();
        QVERIFY(run(*r, rec));
        QCOMPARE(peer->requestCount(), 2);
        // One connection per request shows that the second start did not reuse the first one's
        // connection.
        QCOMPARE(peer->connectionCount(), 2);
    }

    void formsOnTheWire_data()
    {
        QTest::addColumn<bool>("withImage");
        QTest::newRow("url-encoded") << false;
        QTest::newRow("multipart") << true;
    }
    // Adding parameters turns the request into a POST, and image data turns the body from
    // url-encoded into multipart. In both forms the parameters also appear in the query, after the
    // common ones.
    void formsOnTheWire()
    {
        QFETCH(bool, withImage);
        Recorder rec;
        auto r = make(QStringLiteral("Api/user_update"), rec);
        r->addRequestParam(QStringLiteral("42"), QStringLiteral("uid"));
        r->addRequestParam(25, QStringLiteral("age"));
        r->addRequestParam(QStringLiteral("李"), QStringLiteral("nickname"));
        // The length is given because the data contains a zero byte, at which a plain C string
        // would end. It adds up as 4 + 12 + 2 + 11 + 2 = 31 bytes, and the multipart body must
        // carry all of them unchanged.
        const QByteArray jpeg("\xFF\xD8\xFF\xE0 not really \x00\x01 a picture \xFF\xD9", 31);
        if (withImage)
            r->setUploadData(jpeg);
        QVERIFY(run(*r, rec));
        QCOMPARE(rec.ownLog.last(), QStringLiteral("finished"));

        const RecordedRequest got = peer->lastRequest();
        QCOMPARE(got.method, QByteArray("POST"));
        QCOMPARE(got.queryNames(), kCommonNames + QStringList({ "uid", "age", "nickname" }));
        const Pairs own = { { "uid", "42" }, { "age", "25" }, { "nickname", "李" } };
        QCOMPARE(got.queryItems().mid(8), own);
        if (!withImage) {
            QCOMPARE(got.header("Content-Type"), QByteArray("application/x-www-form-urlencoded; charset=utf-8"));
            QCOMPARE(got.formItems(), own);
            return;
        }
        QVERIFY(got.header("Content-Type").startsWith("multipart/form-data; boundary="));
        const auto parts = got.multipartParts();
        // Three text fields in the order they were added, then the image as the last part.
        QCOMPARE(parts.size(), 4);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(parts.at(i).name, own.at(i).first);
            QCOMPARE(QString::fromUtf8(parts.at(i).body), own.at(i).second);
            // Text fields carry no file name; that is how the secrets test tells them from the
            // image part.
            QVERIFY(parts.at(i).fileName.isEmpty());
        }
        QCOMPARE(parts.at(3).name, QStringLiteral("file"));
        QCOMPARE(parts.at(3).fileName, QStringLiteral("image.jpg"));
        QCOMPARE(parts.at(3).contentType, QByteArray("image/jpeg"));
        QCOMPARE(parts.at(3).body, jpeg);
    }

    // Each value goes through twice, once under a plain name and once under a name with a space
    // and Chinese characters, since names need escaping as much as values do.
    void valuesSurviveEscaping_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("delimiters") << QStringLiteral("a&b=c#d+e f");
        // If the ampersand went out unescaped, the peer would read a second usertoken parameter.
        // It has to come back as one value, with the real usertoken at index 7 still empty.
        QTest::newRow("looks like a parameter") << QStringLiteral("x&usertoken=stolen");
        QTest::newRow("percent") << QStringLiteral("100%25 %zz");
        QTest::newRow("chinese") << QStringLiteral("你好，世界 ✓");
        QTest::newRow("quotes and slashes") << QStringLiteral("\"'<>/\\?;");
        // A null string compares equal to an empty one in Qt, so this row expects the parameter to
        // be sent with an empty value and not to be left out.
        QTest::newRow("empty") << QString();
    }
    void valuesSurviveEscaping()
    {
        QFETCH(QString, value);
        Recorder rec;
        auto r = make(QStringLiteral("Api/feedback"), rec);
        r->addRequestParam(value, QStringLiteral("content"));
        r->addRequestParam(value, QStringLiteral("名 字"));
        QVERIFY(run(*r, rec));
        const RecordedRequest got = peer->lastRequest();
        const Pairs own = { { "content", value }, { "名 字", value } };
        QCOMPARE(got.queryItems().mid(8), own);
        // The raw text is checked too, not just the decoded items: a space may not travel as "+",
        // and a real plus, as in "d+e f", has to be percent-encoded.
        QCOMPARE(got.formItems(), own);
        QCOMPARE(got.queryItems().at(7), (QPair<QString, QString>("usertoken", "")));
        // Not even a decoder that reads '+' as a space may misread them.
        QVERIFY(!got.query.contains('+') && !got.query.contains(' ') && !got.body.contains('+'));
    }

    // Setting a name again replaces its value but keeps its place: page is first set to 1, then
    // sex is added, then page becomes 2, and the wire shows page=2 before sex=x. Removing reports
    // whether the name was there, so the second removal returns false.
    void replacedAndRemovedParameters()
    {
        Recorder rec;
        auto r = make(QStringLiteral("Api/user_near"), rec);
        QVERIFY(r->addRequestParam(1, QStringLiteral("page")));
        QVERIFY(r->addRequestParam(QStringLiteral("x"), QStringLiteral("sex")));
        QVERIFY(r->addRequestParam(2, QStringLiteral("page")));
        QVERIFY(r->addRequestParam(QStringLiteral("y"), QStringLiteral("gone")));
        QVERIFY(r->removeRequestParamForKey(QStringLiteral("gone")));
        QVERIFY(!r->removeRequestParamForKey(QStringLiteral("gone")));
        QVERIFY(run(*r, rec));
        const Pairs own = { { "page", "2" }, { "sex", "x" } };
        QCOMPARE(peer->lastRequest().formItems(), own);
        QCOMPARE(peer->lastRequest().queryItems().mid(8), own);
    }

    void secretsTravelOnlyInTheBody_data()
    {
        QTest::addColumn<bool>("withImage");
        QTest::newRow("form") << false;
        QTest::newRow("multipart") << true;
    }
    // password, newpass and sms_code are left out of the query, while username is still repeated
    // there. The body keeps all four, in the order they were added, in both encodings.
    void secretsTravelOnlyInTheBody()
    {
        QFETCH(bool, withImage);
        Recorder rec;
        auto r = make(QStringLiteral("Api/user_pwd"), rec);
        r->addRequestParam(QStringLiteral("13800000000"), QStringLiteral("username"));
        // The ampersand checks escaping in the body. The search of the request target uses just
        // "s3cret", because the full value would appear there in escaped form and a search for it
        // would miss a leak.
        r->addRequestParam(QStringLiteral("s3cret&x"), QStringLiteral("password"));
        r->addRequestParam(QStringLiteral("n3w"), QStringLiteral("newpass"));
        r->addRequestParam(QStringLiteral("123456"), QStringLiteral("sms_code"));
        if (withImage)
            r->setUploadData("jpeg");
        QVERIFY(run(*r, rec));
        const RecordedRequest got = peer->lastRequest();
        QCOMPARE(got.queryNames(), kCommonNames + QStringList({ "username" }));
        for (const QByteArray secret : { "s3cret", "n3w", "123456" })
            QVERIFY2(!got.target.contains(secret), got.target.constData());
        Pairs body;
        if (withImage) {
            for (const auto &part : got.multipartParts()) {
                // Leaves out the image, the one part with a file name, so both encodings can be
                // compared with the same list.
                if (part.fileName.isEmpty())
                    body.append({ part.name, QString::fromUtf8(part.body) });
            }
        } else {
            body = got.formItems();
        }
        const Pairs all = { { "username", "13800000000" }, { "password", "s3cret&x" }, { "newpass", "n3w" },
            { "sms_code", "123456" } };
        QCOMPARE(body, all);
    }

    void wireText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << QVariant(QStringLiteral("abc")) << QStringLiteral("abc");
        QTest::newRow("int") << QVariant(25) << QStringLiteral("25");
        QTest::newRow("negative") << QVariant(-3) << QStringLiteral("-3");
        // This is 2^53 + 1, which a double can't hold; a conversion through double would give
        // 9007199254740992.
        QTest::newRow("64-bit exact") << QVariant(qint64(9007199254740993)) << QStringLiteral("9007199254740993");
        // Whole doubles lose their decimal point, so 3.0 is sent like the integer 3, while 2.5
        // keeps its fraction.
        QTest::newRow("whole double") << QVariant(3.0) << QStringLiteral("3");
        QTest::newRow("fraction") << QVariant(2.5) << QStringLiteral("2.5");
        QTest::newRow("coordinate") << QVariant(116.397128) << QStringLiteral("116.397128");
        QTest::newRow("bool") << QVariant(true) << QStringLiteral("1");
        QTest::newRow("no bytes") << QVariant(QByteArray()) << QStringLiteral("<>");
        // Bytes are written in lower-case hex between angle brackets, with a space after every
        // four bytes, so five bytes give one full group and a rest of one.
        QTest::newRow("five bytes") << QVariant(QByteArray("\x01\x02\xAB\xCD\xEF", 5))
                                    << QStringLiteral("<0102abcd ef>");
        QByteArray token;
        // Gives 0, 8, 16 up to 248, that is 00 to f8 in hex. The upper half covers bytes that are
        // negative as signed char, which must still print as two digits.
        for (int i = 0; i < 32; ++i)
            token.append(char(i * 8));
        QTest::newRow("push token") << QVariant(token)
                                    << QStringLiteral("<00081018 20283038 40485058 60687078 80889098 "
                                                      "a0a8b0b8 c0c8d0d8 e0e8f0f8>");
    }
    void wireText()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QCOMPARE(ZVHTTPRequest::wireText(value), text);
    }

    // In rows that end in "finished", code and info are fillers that the test doesn't read. A
    // failed row needs both to match.
    void envelopeOutcomes_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<bool>("skipCheck");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("info");
        const auto json = [](const char *b, int status = 200) { return ScriptedReply::json(b, status); };
        QTest::newRow("status 0") << json(R"({"status":0,"data":{}})") << false << "finished" << 0 << "";
        QTest::newRow("status text 0") << json(R"({"status":"0"})") << false << "finished" << 0 << "";
        QTest::newRow("status 3 with info")
            << json(R"({"status":3,"info":"验证码错误"})") << false << "failed" << 3 << "验证码错误";
        // The status may arrive as text: "3" counts like 3, and "0" like 0.
        QTest::newRow("status text 3") << json(R"({"status":"3","info":"x"})") << false << "failed" << 3 << "x";
        // An object without a usable status is a failure with code -1, and a null status is
        // treated the same way. Its info is still passed on when there is one.
        QTest::newRow("no status") << json(R"({"info":"x"})") << false << "failed" << -1 << "x";
        QTest::newRow("no info") << json(R"({"status":1})") << false << "failed" << 1 << "";
        QTest::newRow("null status") << json(R"({"status":null,"info":null})") << false << "failed" << -1 << "";
        // Replies that are not a JSON object can't be envelopes and finish normally. In the list
        // row the status 3 sits inside an array and is ignored.
        QTest::newRow("bare number") << json("5") << false << "finished" << 0 << "";
        QTest::newRow("list") << json(R"([{"status":3}])") << false << "finished" << 0 << "";
        // The HTTP status does not decide the outcome. This 500 finishes because its body is no
        // envelope, the 404 with status 0 finishes as well, and a 500 with status 2 fails because
        // of the envelope.
        QTest::newRow("html 500") << ScriptedReply::text("<html><body>oops</body></html>", "text/html", 500) << false
                                  << "finished" << 0 << "";
        QTest::newRow("envelope on 404") << json(R"({"status":0})", 404) << false << "finished" << 0 << "";
        QTest::newRow("failure on 500") << json(R"({"status":2,"info":"x"})", 500) << false << "failed" << 2 << "x";
        QTest::newRow("empty body") << json("") << false << "finished" << 0 << "";
        // The text already shows status 3, but it doesn't parse as a whole, so it counts as no
        // envelope.
        QTest::newRow("cut-off json") << json(R"({"status":3,"info")") << false << "finished" << 0 << "";
        // The mark in front must not keep the envelope from being read; otherwise this reply would
        // finish and not fail with 4.
        QTest::newRow("byte order mark") << json("\xEF\xBB\xBF{\"status\":4}") << false << "failed" << 4 << "";
        QTest::newRow("check off") << json(R"({"status":3,"info":"x"})") << true << "finished" << 0 << "";
    }
    void envelopeOutcomes()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(bool, skipCheck);
        QFETCH(QString, outcome);
        QFETCH(int, code);
        QFETCH(QString, info);
        peer->enqueue(reply);
        Recorder rec;
        auto r = make(QStringLiteral("Api/user_login"), rec);
        r->setDoNotCheckResponseErr(skipCheck);
        QVERIFY(run(*r, rec));
        QCOMPARE(rec.ownLog, QStringList({ "started", outcome }));
        if (outcome == QLatin1String("failed")) {
            QVERIFY(rec.errAtFailure.has_value());
            QCOMPARE(rec.errAtFailure->code, code);
            QCOMPARE(rec.errAtFailure->info, info);
        } else {
            QCOMPARE(rec.body, reply.body);
        }
        // Cleared once the failure call has returned.
        QVERIFY(!r->err().has_value());
    }

    // A new start on a running request cancels the old transfer, reports that, and then reports
    // its own start and end. The first reply hangs, so the request is sure to be still running.
    void cancelThenStart()
    {
        peer->enqueue(ScriptedReply::hang());
        Recorder rec;
        auto r = make(QStringLiteral("Api/user_near"), rec);
        r->startAsynchronous();
        // The peer must have received the first request before the restart; otherwise the second
        // one could be given the hanging reply.
        QVERIFY(ZVTest::waitFor([&] { return rec.ownLog.size() == 1 && peer->requestCount() == 1; }));
        QVERIFY(run(*r, rec));
        QCOMPARE(rec.ownLog, QStringList({ "started", "canceled", "started", "finished" }));

        // Ended requests cancel silently and drop their transfer.
        QVERIFY(r->request());
        r->cancel();
        QVERIFY(!r->request());
        QCOMPARE(rec.ownLog.size(), 4);

        // A cancel before anything came back still reports exactly once.
        rec.ownLog.clear();
        // Cancelled before control returns to the event loop, so "started" has not been reported
        // yet and the log holds a single "canceled". The second cancel adds nothing.
        r->startAsynchronous();
        r->cancel();
        r->cancel();
        settle();
        QCOMPARE(rec.ownLog, QStringList({ "canceled" }));
    }

    // The offset is device time minus server time in whole seconds, positive when the device is
    // ahead.
    void serverClockOffset_data()
    {
        QTest::addColumn<QDateTime>("deviceNow");
        QTest::addColumn<qint64>("stored");
        const QDateTime serverAt(QDate(2026, 12, 18), QTime(8, 0, 0), QTimeZone::utc());
        QTest::newRow("device ahead 30 s") << serverAt.addSecs(30) << qint64(30);
        QTest::newRow("device behind 60 s") << serverAt.addSecs(-60) << qint64(-60);
        QTest::newRow("fraction toward zero, ahead") << serverAt.addMSecs(30900) << qint64(30);
        // The device is 59.9 s behind. Cutting the fraction gives -59, where rounding down would
        // give -60.
        QTest::newRow("fraction toward zero, behind") << serverAt.addMSecs(-59900) << qint64(-59);
    }
    void serverClockOffset()
    {
        QFETCH(QDateTime, deviceNow);
        QFETCH(qint64, stored);
        // A value that no row expects, so a match below proves that the reply's date was stored.
        ZVSettings::setServerTimeAddition(12345);
        Platform::Clock::instance().setNow(deviceNow);
        peer->enqueue(ScriptedReply::json(R"({"status":0})")
                          .withDate(QDateTime(QDate(2026, 12, 18), QTime(8, 0, 0), QTimeZone::utc())));
        Recorder rec;
        auto r = make(QStringLiteral("Api/user_info"), rec);
        QVERIFY(run(*r, rec));
        QCOMPARE(ZVSettings::serverTimeAdditionValue(), stored);
    }

    void unusableDateKeepsTheOffset_data()
    {
        QTest::addColumn<QByteArray>("date");
        QTest::newRow("absent") << QByteArray();
        QTest::newRow("garbage") << QByteArray("yesterday-ish");
        QTest::newRow("wrong month") << QByteArray("Fri, 18 Dek 2026 08:00:00 GMT");
        QTest::newRow("no zone") << QByteArray("Fri, 18 Dec 2026 08:00:00");
    }
    // The offset starts at 7 and must still be 7 after a normal, successful request: a missing or
    // unreadable date neither resets it nor fails the request.
    void unusableDateKeepsTheOffset()
    {
        QFETCH(QByteArray, date);
        ZVSettings::setServerTimeAddition(7);
        ScriptedReply reply = ScriptedReply::json(R"({"status":0})");
        if (date.isEmpty())
            reply.withoutDate();
        else
            reply.rawDate = date;
        peer->enqueue(reply);
        Recorder rec;
        auto r = make(QStringLiteral("Api/user_info"), rec);
        QVERIFY(run(*r, rec));
        QCOMPARE(ZVSettings::serverTimeAdditionValue(), qint64(7));
    }

    void parseHttpDate_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QDateTime>("when");
        const QDateTime at(QDate(2026, 12, 18), QTime(8, 0, 0), QTimeZone::utc());
        QTest::newRow("gmt") << QByteArray("Fri, 18 Dec 2026 08:00:00 GMT") << at;
        QTest::newRow("utc") << QByteArray("Fri, 18 Dec 2026 08:00:00 UTC") << at;
        // The zone is applied: 16:00 at +08:00 is 08:00 UTC, and in the next row 03:00 at -0500 is
        // 08:00 UTC as well.
        QTest::newRow("gmt+8") << QByteArray("Fri, 18 Dec 2026 16:00:00 GMT+08:00") << at;
        QTest::newRow("numeric") << QByteArray("Fri, 18 Dec 2026 03:00:00 -0500") << at;
        // 8 December 2026 is a Tuesday, so this row also shows that the weekday name is not
        // checked against the date.
        QTest::newRow("one-digit day") << QByteArray("Fri, 8 Dec 2026 08:00:00 GMT") << at.addDays(-10);
        // Out-of-range times, impossible days and unknown zones give a null date instead of being
        // rolled over to a nearby valid one.
        QTest::newRow("bad hour") << QByteArray("Fri, 18 Dec 2026 25:00:00 GMT") << QDateTime();
        QTest::newRow("bad day") << QByteArray("Fri, 31 Feb 2026 08:00:00 GMT") << QDateTime();
        QTest::newRow("unknown zone") << QByteArray("Fri, 18 Dec 2026 08:00:00 XYZ") << QDateTime();
        QTest::newRow("empty") << QByteArray() << QDateTime();
    }
    void parseHttpDate()
    {
        QFETCH(QByteArray, text);
        QFETCH(QDateTime, when);
        QCOMPARE(ZVHttpDate::parse(text), when);
    }

    // A reply of type text/vnd.wap.wml is not handed to the handler as a result. The transfer is
    // cancelled and the request sent once more, with its form parameters intact.
    void gatewayPageIsSentAgain()
    {
        peer->enqueue(ScriptedReply::text("<wml/>", "text/vnd.wap.wml"));
        Recorder rec;
        auto r = make(QStringLiteral("Api/user_near"), rec);
        r->addRequestParam(1, QStringLiteral("page"));
        QVERIFY(run(*r, rec));
        QCOMPARE(rec.ownLog, QStringList({ "started", "canceled", "started", "finished" }));
        QCOMPARE(peer->requestCount(), 2);
        QCOMPARE(peer->requests().at(1).formItems(), Pairs({ { "page", "1" } }));
    }

    void gatewayResendsAreBounded()
    {
        // One first attempt and three resends use up all four replies. The fourth page ends the
        // request as failed, without an envelope error.
        for (int i = 0; i < 4; ++i)
            peer->enqueue(ScriptedReply::text("<wml/>", "text/vnd.wap.wml"));
        Recorder rec;
        auto r = make(QStringLiteral("Api/user_near"), rec);
        QVERIFY(run(*r, rec));
        QCOMPARE(rec.ownLog,
            QStringList({ "started", "canceled", "started", "canceled", "started", "canceled", "started", "failed" }));
        QVERIFY(!rec.errAtFailure.has_value());
        QCOMPARE(peer->requestCount(), 4);

        // The bound is per start: a new start may be resent again.
        peer->enqueue(ScriptedReply::text("<wml/>", "text/vnd.wap.wml"));
        rec.ownLog.clear();
        QVERIFY(run(*r, rec));
        QCOMPARE(rec.ownLog, QStringList({ "started", "canceled", "started", "finished" }));
        // Four from the first start plus two from this one, whose single gateway page led to one
        // resend.
        QCOMPARE(peer->requestCount(), 6);

        // Only the exact type counts.
        peer->enqueue(ScriptedReply::text("<wml/>", "text/vnd.wap.wml; charset=utf-8"));
        rec.ownLog.clear();
        QVERIFY(run(*r, rec));
        QCOMPARE(rec.ownLog, QStringList({ "started", "finished" }));
    }

    void timesOutOnTheSharedClock_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::addColumn<double>("seconds");
        QTest::newRow("plain") << false << 10.0;
        QTest::newRow("upload") << true << 60.0;
    }
    // Time is moved by hand on the shared clock, so no test waits 10 or 60 real seconds. The limit
    // is tested from both sides: at 9.9 s a plain request is still running, at 10 s it has failed.
    void timesOutOnTheSharedClock()
    {
        QFETCH(bool, upload);
        QFETCH(double, seconds);
        peer->enqueue(ScriptedReply::hang());
        Recorder rec;
        auto r = make(QStringLiteral("Api/upload_image"), rec);
        if (upload)
            r->setUploadData(QByteArray(200 * 1024, 'j'));
        r->startAsynchronous();
        // Wait until every byte is out, so no late progress restarts the clock.
        QVERIFY(ZVTest::waitFor([&] {
            return peer->requestCount() == 1 && rec.ownLog.size() == 1
                && r->request()->bytesSent() >= peer->lastRequest().body.size();
        }));
        auto &clock = Platform::Clock::instance();
        clock.advance(seconds - 0.1);
        // Gives a timeout that fired too early the chance to show up in the log.
        QCoreApplication::processEvents();
        QCOMPARE(rec.ownLog, QStringList({ "started" }));
        clock.advance(0.1);
        // Checked without processing events in between, so the failure has to be reported from
        // within advance().
        QCOMPARE(rec.ownLog, QStringList({ "started", "failed" }));
        QVERIFY(!rec.errAtFailure.has_value());
        // The transfer stays available after the failure, and its error is what tells a timeout
        // from other failures without an envelope.
        QCOMPARE(r->request()->error(), Platform::HttpTransfer::Error::TimedOut);
    }

    void usertokenOnlyForTheService_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("underApiBase");
        QTest::addColumn<QString>("sent");
        QTest::newRow("logged in") << "tok-7" << true << "tok-7";
        QTest::newRow("empty token") << "" << true << "";
        QTest::newRow("outside the service") << "tok-7" << false << "";
    }
    void usertokenOnlyForTheService()
    {
        QFETCH(QString, token);
        QFETCH(bool, underApiBase);
        QFETCH(QString, sent);
        ZVSettings::setValue(ZVSettings::ZVTOKEN, token);
        // Moves the API base to a path below the same host and port, while the request goes to the
        // peer's root. Matching host and port are thus not enough to send the token; the parameter
        // stays in its place with an empty value.
        if (!underApiBase)
            ZVConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:%1/zelvo/").arg(peer->port()));
        Recorder rec;
        auto r = make(QStringLiteral("2/statuses/update.json"), rec);
        QVERIFY(run(*r, rec));
        QCOMPARE(peer->lastRequest().queryItems().at(7), (QPair<QString, QString>("usertoken", sent)));
    }

    // A request started while the token is still being read must go out with the token that was
    // read, not with an empty one.
    void requestsWaitForTheLaunchReadOfTheToken()
    {
        ZVSettings::setValue(ZVSettings::ZVTOKEN, QStringLiteral("tok-launch"));
        // The token has to be in the store before the new run is simulated, or the launch read
        // could miss it.
        Platform::CredentialStore::standard().waitForPendingWrites();
        // A new run: nothing known yet, the launch read in the background.
        Platform::CredentialStore::setStandardServiceName(QStringLiteral("zelvo-tst-request"));
        ZVSettings::prefetchSecrets();
        // Guards the test's own setup: if the read were already done, the request would have
        // nothing to wait for.
        QVERIFY(ZVSettings::isTokenPending());
        Recorder rec;
        auto r = make(QStringLiteral("Api/user_info"), rec);
        QVERIFY(run(*r, rec));
        QCOMPARE(peer->lastRequest().queryItems().at(7), (QPair<QString, QString>("usertoken", "tok-launch")));
    }

    // A sender may have the start told at once; the start still reports it once, and a
    // restart reports its own.
    void reportStartedTellsTheStartOnce()
    {
        peer->enqueue(ScriptedReply::hang());
        Recorder rec;
        auto r = make(QStringLiteral("Api/user_info"), rec);
        r->reportStarted();
        QVERIFY(rec.ownLog.isEmpty()); // nothing under way yet
        r->startAsynchronous();
        r->reportStarted();
        r->reportStarted();
        // Checked right after the calls, with no event processing: reportStarted() tells the
        // handler at once, and repeating it has no effect. The final log shows that the transfer's
        // own start isn't reported on top.
        QCOMPARE(rec.ownLog, QStringList({ "started" }));
        // Makes sure that the first request has taken the hanging reply, so the restart gets the
        // default one and can finish.
        QVERIFY(peer->waitForRequests(1));
        QVERIFY(run(*r, rec));
        QCOMPARE(rec.ownLog, QStringList({ "started", "canceled", "started", "finished" }));
    }

    void destroyedOwnerIsNotCalled()
    {
        QStringList log;
        auto rec = std::make_unique<Recorder>(&log);
        std::unique_ptr<ZVHTTPRequest> r(ZVHTTPRequest::requestWithURL(peer->url(QStringLiteral("Api/user_info"))));
        rec->listenTo(r.get());
        r->startAsynchronous();
        // Destroyed before any event was delivered, so the outside log must stay empty even though
        // the transfer itself runs to its end.
        rec.reset();
        QVERIFY(peer->waitForRequests(1));
        QVERIFY(ZVTest::waitFor([&] { return !r->request()->isExecuting(); }));
        QVERIFY(log.isEmpty());
        // The request notices that its owner is gone and gives up the handler with it, so neither
        // is left dangling.
        QVERIFY(!r->owner());
        QVERIFY(!r->hasHandler());
    }

    void destroyingTheRequestReportsNothing()
    {
        peer->enqueue(ScriptedReply::hang());
        Recorder rec;
        auto r = make(QStringLiteral("Api/user_info"), rec);
        r->startAsynchronous();
        QVERIFY(ZVTest::waitFor([&] { return rec.ownLog.size() == 1; }));
        QVERIFY(peer->waitForRequests(1));
        // Destroying a running request differs from cancel(): the handler hears no "canceled",
        // although it is still registered and its owner alive.
        r.reset();
        settle();
        QCOMPARE(rec.ownLog, QStringList({ "started" }));
    }

    void handlerMayDeleteOrRestartTheRequest_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("log");
        const ScriptedReply ok = ScriptedReply::json(R"({"status":0})");
        const ScriptedReply refused = ScriptedReply::json(R"({"status":1})");
        const ScriptedReply hang = ScriptedReply::hang();
        QTest::newRow("delete on started") << hang << "started"
                                           << "delete" << QStringList({ "started" });
        QTest::newRow("delete on finished") << ok << "finished"
                                            << "delete" << QStringList({ "started", "finished" });
        QTest::newRow("delete on failed") << refused << "failed"
                                          << "delete" << QStringList({ "started", "failed" });
        // Restarting from requestDidStarted cancels the running transfer first.
        QTest::newRow("delete on canceled") << hang << "canceled"
                                            << "delete" << QStringList({ "started", "canceled" });
        QTest::newRow("restart on failed") << refused << "failed"
                                           << "restart" << QStringList({ "started", "failed", "started", "failed" });
        QTest::newRow("cancel on started") << hang << "started"
                                           << "cancel" << QStringList({ "started", "canceled" });
    }
    // The handler deletes, restarts or cancels the request from within its own callback, so the
    // request may not touch its members after a callback without checking that it still exists.
    void handlerMayDeleteOrRestartTheRequest()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, when);
        QFETCH(QString, action);
        QFETCH(QStringList, log);
        // Set as the default and not queued, because the restart row needs the same refusal twice.
        peer->setDefaultReply(reply);
        Recorder rec;
        // A guarded pointer, since the handler may delete the request; it turns null then, which
        // is checked at the end.
        QPointer<ZVHTTPRequest> r(ZVHTTPRequest::requestWithURL(peer->url(QStringLiteral("Api/user_info"))));
        rec.listenTo(r.get());
        bool acted = false;
        bool kicked = false;
        rec.then = [&](ZVHTTPRequest *req, const QString &event) {
            // Brings about a cancel for the row that waits for one: the first "started" restarts
            // the request, which reports "canceled", and the hook then deletes the request while
            // startAsynchronous() is still running. It returns straight away because req is gone
            // by then.
            if (when == QLatin1String("canceled") && event == QLatin1String("started") && !kicked) {
                kicked = true;
                req->startAsynchronous();
                return;
            }
            // The action runs a single time. Without this, the restart row would be refused and
            // restarted without end.
            if (event != when || acted)
                return;
            acted = true;
            if (action == QLatin1String("delete"))
                delete req;
            else if (action == QLatin1String("restart"))
                req->startAsynchronous();
            else
                req->cancel();
        };
        r->startAsynchronous();
        QVERIFY(ZVTest::waitFor([&] { return rec.ownLog == log; }));
        // The expected log may be reached while surplus events are still on their way; this wait
        // lets them appear before the second comparison.
        settle();
        QCOMPARE(rec.ownLog, log);
        QCOMPARE(r.isNull(), action == QLatin1String("delete"));
        // Frees the request in the rows that did not delete it, and does nothing when the pointer
        // is null.
        delete r.data();
    }

    void malformedRepliesNeverCrash_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("envelopeStatus"); // 0: a transport failure, err null
        QTest::newRow("closed without reply") << ScriptedReply::close() << "failed" << 0;
        QTest::newRow("reset") << ScriptedReply::reset() << "failed" << 0;
        QTest::newRow("not http") << ScriptedReply::raw("garbage\r\n\r\n") << "failed" << 0;
        // Announces 100 bytes but sends 11. The part that arrived is not handed on as a result;
        // the request fails as a transport error.
        QTest::newRow("cut-off body") << ScriptedReply::raw(
            "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"status\":0")
                                      << "failed" << 0;
        QTest::newRow("absurd length") << ScriptedReply::raw(
            "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999\r\n\r\n{}")
                                       << "failed" << 0;
        QTest::newRow("headers only") << ScriptedReply::raw("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n")
                                      << "failed" << 0;
        // Without a length, the end of the connection marks the end of the body, so this reply is
        // complete. Its envelope is read and fails with status 3.
        QTest::newRow("body until close")
            << ScriptedReply::raw("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n{\"status\":3}") << "failed" << 3;
        QByteArray binary;
        for (int i = 0; i < 1024 * 1024; ++i)
            binary.append(char((i * 7919) & 0xFF));
        QTest::newRow("binary megabyte") << ScriptedReply::text(binary, "application/json") << "finished" << 0;
        // A parser that recursed once per bracket without a limit could run out of stack here. The
        // text is no valid JSON, so it finishes like other replies without an envelope.
        QTest::newRow("deep nesting") << ScriptedReply::json(QByteArray(100000, '[')) << "finished" << 0;
        QTest::newRow("object deep nesting")
            << ScriptedReply::json("{\"a\":" + QByteArray(100000, '[')) << "finished" << 0;
        QTest::newRow("invalid utf-8") << ScriptedReply::json("{\"status\":0,\"info\":\"\xC3\x28\xFF\"}") << "finished"
                                       << 0;
    }
    void malformedRepliesNeverCrash()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, outcome);
        QFETCH(int, envelopeStatus);
        // Every answer alike: the network stack may retry a connection closed before any reply.
        peer->setDefaultReply(reply);
        Recorder rec;
        auto r = make(QStringLiteral("Api/user_info"), rec);
        QVERIFY(run(*r, rec));
        QCOMPARE(rec.ownLog, QStringList({ "started", outcome }));
        // Separates the two kinds of failure: an envelope brings an error with its code, a
        // transport failure brings none.
        QCOMPARE(rec.errAtFailure.has_value(), envelopeStatus != 0);
        if (envelopeStatus != 0)
            QCOMPARE(rec.errAtFailure->code, envelopeStatus);
    }

    void deviceIdentifier_data()
    {
        QTest::addColumn<QString>("systemVersion");
        QTest::newRow("10.0") << "10.0";
        QTest::newRow("7.0") << "7.0";
        QTest::newRow("6.1 without en0") << "6.1";
        QTest::newRow("unreadable") << "";
    }
    void deviceIdentifier()
    {
        QFETCH(QString, systemVersion);
        // getMacAddress() is expected to return null below, which holds on machines without this
        // interface.
        if (QNetworkInterface::interfaceFromName(QStringLiteral("en0")).isValid())
            QSKIP("this machine has an en0 interface");
        auto &device = Platform::DeviceInfo::current();
        const QString saved = device.systemVersion();
        device.setSystemVersion(systemVersion);
        const QString id = ZVHTTPRequest::getDeviceID();
        // Restored before the first check, because a failing QCOMPARE leaves the function at once
        // and later tests would run with the changed version.
        device.setSystemVersion(saved);
        QCOMPARE(id, device.advertisingIdentifier());
        // The length of a UUID in text form: 32 hex digits and 4 hyphens.
        QCOMPARE(id.size(), 36);
        QCOMPARE(id, id.toUpper());
        QVERIFY(ZVHTTPRequest::getMacAddress().isNull());
    }

    void escapeURL_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("reserved stay") << "http://h:1/a/b?c=d&e=f#g"
                                       << "http://h:1/a/b?c=d&e=f#g";
        QTest::newRow("space") << "http://h/a b"
                               << "http://h/a%20b";
        QTest::newRow("quotes and angles") << "http://h/\"x\"<y>"
                                           << "http://h/%22x%22%3Cy%3E";
        // Encoded by UTF-8 bytes, so this one character becomes three escapes.
        QTest::newRow("non-ascii") << "http://h/图"
                                   << "http://h/%E5%9B%BE";
        // An existing escape is kept and does not become %2520, while a percent sign without two
        // hex digits after it becomes %25. Escaping a result again therefore leaves these URLs as
        // they are.
        QTest::newRow("escapes stay") << "http://h/a%20b"
                                      << "http://h/a%20b";
        QTest::newRow("lone percent") << "http://h/100%"
                                      << "http://h/100%25";
    }
    void escapeURL()
    {
        QFETCH(QString, url);
        QFETCH(QString, escaped);
        QCOMPARE(ZVHTTPRequest::escapeURL(url), escaped);
    }

    void urlWithSpacesAndQueryReachesThePeer()
    {
        Recorder rec;
        std::unique_ptr<ZVHTTPRequest> r(
            ZVHTTPRequest::requestWithURL(peer->url(QStringLiteral("uploads/a b.jpg?size=2"))));
        rec.listenTo(r.get());
        r->setDoNotCheckResponseErr(true);
        QVERIFY(run(*r, rec));
        const RecordedRequest got = peer->lastRequest();
        QCOMPARE(got.path, QByteArray("/uploads/a%20b.jpg"));
        // Parameters already in the URL keep their place in front, which moves the common ones
        // back: here usertoken is at index 8, not 7.
        QCOMPARE(got.queryNames(), QStringList({ "size" }) + kCommonNames);
    }
};

// Generates main() with an application object, whose event loop the network traffic and timers
// need. The moc include follows because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_ZVHTTPRequest)
#include "tst_ZVHTTPRequest.moc"

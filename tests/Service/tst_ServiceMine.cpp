/*
 * Starts a service through ZVServiceFixture and checks its answers over HTTP, both the JSON
 * envelope (status, info, data) and a plain text body. Two accounts are registered once in
 * initTestCase and shared by the tests, so what one test saves is still there for the next.
 * Alice's preferences are therefore saved afresh before a test relies on them, while bob must stay
 * without saved ones. Tests that change a profile or count notices register an account of their
 * own. The table-driven checks start from one valid form and change a single field of it.
 */
#include "ServiceFixture.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTimeZone>
#include <QtTest>

// My account: the wallet entry switch, dating preferences with their checks and where they
// show up for others, and the notices list.
class tst_ServiceMine : public QObject {
    Q_OBJECT
private:
    // Created in initTestCase and deleted in cleanupTestCase. It starts as null, so the delete
    // does no harm if the creation was not reached.
    ZVServiceFixture *service = nullptr;
    // Saves preferences in several tests and also serves as the viewer of bob's entry.
    ZVServiceFixture::Account alice;
    // Must not save preferences: neverSavedPreferencesReadEmpty depends on it. He is also the
    // other user, as viewer of alice's entry and as holder of a token that is not hers.
    ZVServiceFixture::Account bob;

    // A missing or non-numeric status reads as -1, so an empty or broken reply can't be taken for
    // 0, which is success.
    static int status(const QJsonObject &reply) { return reply.value(QStringLiteral("status")).toInt(-1); }
    static QString info(const QJsonObject &reply) { return reply.value(QStringLiteral("info")).toString(); }
    // Gives an empty object when data is missing or is not an object. Fields read from that come
    // out as empty strings, so tests that expect empty values check the status first.
    static QJsonObject data(const QJsonObject &reply) { return reply.value(QStringLiteral("data")).toObject(); }

    // What the preferences screen sends on an unchanged save of a filled form.
    static ZVServiceFixture::Params preferences(const QString &uid)
    {
        // Each value here is one the service accepts. That lets a test replace one field and put
        // the outcome down to that field alone.
        return { { QStringLiteral("uid"), uid }, { QStringLiteral("city_option"), QStringLiteral("上海市") },
            { QStringLiteral("sex_option"), QStringLiteral("1") },
            { QStringLiteral("item_option"), QStringLiteral("吃饭,看电影") },
            { QStringLiteral("place_option"), QStringLiteral("咖啡厅") },
            { QStringLiteral("start_time"), QStringLiteral("9:30:00") },
            { QStringLiteral("end_time"), QStringLiteral("18:00:00") },
            { QStringLiteral("price_option"), QStringLiteral("200") },
            { QStringLiteral("hide_profile"), QStringLiteral("0") },
            { QStringLiteral("comment"), QStringLiteral("周末有空") } };
    }
    // Takes the list by value, so the caller's list stays as it was and calls can be chained. It
    // replaces values of keys already present; a key that is not in the list changes nothing and
    // is not added.
    static ZVServiceFixture::Params with(ZVServiceFixture::Params params, const QString &key, const QString &value)
    {
        for (auto &param : params) {
            if (param.first == key)
                param.second = value;
        }
        return params;
    }
    // Returns the whole envelope, so callers can check the status or go straight to data().
    QJsonObject eventInfo(const ZVServiceFixture::Account &who)
    {
        return service->post(QStringLiteral("Api/event_info"), { { QStringLiteral("uid"), who.uid } }, who.token);
    }
    // Finds the entry for uid as the viewer gets it, or returns an empty object if it is not
    // there. It asks for the first page of 50 entries, which is enough for the few accounts
    // registered here; with more than 50, a listed user could be missed. The position is sent
    // empty.
    QJsonObject seenOnPeopleList(const ZVServiceFixture::Account &viewer, const QString &uid)
    {
        const QJsonObject reply = service->post(QStringLiteral("Api/user_near"),
            { { QStringLiteral("uid"), viewer.uid }, { QStringLiteral("page"), QStringLiteral("1") },
                { QStringLiteral("limit"), QStringLiteral("50") }, { QStringLiteral("lng"), QString() },
                { QStringLiteral("lat"), QString() } },
            viewer.token);
        // Here data is an array, so the data() helper, which expects an object, would give
        // nothing.
        for (const QJsonValue &v : reply.value(QStringLiteral("data")).toArray()) {
            if (v.toObject().value(QStringLiteral("uid")).toString() == uid)
                return v.toObject();
        }
        return {};
    }

private Q_SLOTS:
    // When a check fails here, Qt Test skips the test functions, so they can count on a running
    // service and two valid accounts.
    void initTestCase()
    {
        service = new ZVServiceFixture;
        QVERIFY(service->isRunning());
        alice = service->registerUser(QStringLiteral("13600000001"));
        bob = service->registerUser(QStringLiteral("13600000002"));
        QVERIFY(alice.isValid() && bob.isValid());
    }
    void cleanupTestCase() { delete service; }

    // The answer is the bare text 1 and not JSON, so this goes through request(), which gives
    // access to the HTTP status, the body and the headers.
    void walletEntryIsABareNumber()
    {
        const auto reply = service->request(
            "GET", QStringLiteral("Api/get_chongzhi_type?") + ZVServiceFixture::commonQuery(alice.token));
        QCOMPARE(reply.httpStatus, 200);
        QCOMPARE(reply.body, QByteArray("1"));
        // Compares the start only, as a charset may follow the type.
        QVERIFY(reply.header("Content-Type").startsWith("text/plain"));
        // Without a login it is a refusal in the envelope, which reads as no number.
        QCOMPARE(service->request("GET", QStringLiteral("Api/get_chongzhi_type?") + ZVServiceFixture::commonQuery({}))
                     .status(),
            10);

        // The switch is a start option, so another value needs a second service. Carol registers
        // on that one, and her token is used there.
        ZVServiceFixture hidden(true, { QStringLiteral("--wallet-entry"), QStringLiteral("2") });
        QVERIFY(hidden.isRunning());
        const auto carol = hidden.registerUser(QStringLiteral("13600000003"));
        QCOMPARE(
            hidden.request("GET", QStringLiteral("Api/get_chongzhi_type?") + ZVServiceFixture::commonQuery(carol.token))
                .body,
            QByteArray("2"));
        // Any value can be passed on the command line, but 3 has to keep the service from
        // starting.
        ZVServiceFixture wrong(true, { QStringLiteral("--wallet-entry"), QStringLiteral("3") });
        QVERIFY(!wrong.isRunning());
    }

    // The same moment is reported twice: reg_time is a string in seconds, create_time a number in
    // milliseconds.
    void registrationTimeInOwnInfo()
    {
        const QJsonObject own = data(
            service->post(QStringLiteral("Api/user_info"), { { QStringLiteral("uid"), alice.uid } }, alice.token));
        const qint64 regTime = own.value(QStringLiteral("reg_time")).toString().toLongLong();
        // Registration took place in initTestCase, so up to ten minutes may lie between it and
        // this check. A missing reg_time reads as 0 and fails here.
        QVERIFY(qAbs(regTime - QDateTime::currentSecsSinceEpoch()) < 600);
        // The division is on integers and drops the milliseconds: 5999 / 1000 gives 5, not 6. The
        // seconds must be cut off the same way, not rounded.
        QCOMPARE(regTime, qint64(own.value(QStringLiteral("create_time")).toDouble()) / 1000);
    }

    // Uses an account of its own, so the profiles of alice and bob keep their state.
    void profileTextsAndAvatarCanBeCleared()
    {
        const auto erin = service->registerUser(QStringLiteral("13600000005"));
        QVERIFY(erin.isValid());
        const QJsonObject uploaded
            = service->upload(QStringLiteral("Api/upload_image"), {}, ZVServiceFixture::sampleJpeg(), erin.token);
        const QString url = data(uploaded).value(QStringLiteral("image")).toString();
        // Fills both fields first. Without this step an update that ignored empty values would
        // pass too, as there would be nothing to clear.
        QCOMPARE(status(service->post(QStringLiteral("Api/user_update"),
                     { { QStringLiteral("uid"), erin.uid }, { QStringLiteral("image"), url },
                         { QStringLiteral("signature"), QStringLiteral("你好") } },
                     erin.token)),
            0);
        // A parameter that is present but empty means clear the field, not leave it as it is.
        const QJsonObject cleared = service->post(QStringLiteral("Api/user_update"),
            { { QStringLiteral("uid"), erin.uid }, { QStringLiteral("image"), QString() },
                { QStringLiteral("signature"), QString() } },
            erin.token);
        QCOMPARE(status(cleared), 0);
        QCOMPARE(data(cleared).value(QStringLiteral("image")).toString(), QString());
        QCOMPARE(data(cleared).value(QStringLiteral("signature")).toString(), QString());
    }

    // Works as long as no test has saved preferences for bob. The attempt to save with his token
    // in anotherUsersTokenRefused names alice's uid and is refused.
    void neverSavedPreferencesReadEmpty()
    {
        const QJsonObject reply = eventInfo(bob);
        QCOMPARE(status(reply), 0);
        const QJsonObject d = data(reply);
        // toString() gives an empty string for an absent key as well, so the status check above is
        // what shows that the reply is a real answer.
        for (const char *key : { "event_city", "event_sex", "event_item", "event_place", "event_begintime",
                 "event_endtime", "event_price", "comment" })
            QCOMPARE(d.value(QLatin1String(key)).toString(), QString());
        // Not hidden, as the people list has it: an empty value would read as hidden.
        QCOMPARE(d.value(QStringLiteral("event_hide")).toString(), QStringLiteral("0"));
        QCOMPARE(d.value(QStringLiteral("event_credit")).toString(), QStringLiteral("0"));
        // The choices for the form come with the reply even when nothing is saved, since a
        // newcomer needs them to fill it in. The item checked below is one that preferences()
        // sends.
        QVERIFY(d.value(QStringLiteral("items")).toArray().size() >= 8);
        QVERIFY(d.value(QStringLiteral("place_items")).toArray().size() >= 8);
        QVERIFY(d.value(QStringLiteral("items")).toArray().contains(QStringLiteral("吃饭")));
        // Never saved is not hidden: a newcomer is on the people list.
        QVERIFY(!seenOnPeopleList(alice, bob.uid).isEmpty());
    }

    // Each row names one field of the valid form, the value to put there and the expected refusal
    // text. Rows on both sides of a limit pin down where it lies.
    void updateProfileChecks_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        QTest::newRow("no item") << "item_option"
                                 << ""
                                 << "请至少选择一项约会项目";
        // The text is not empty, but split at the commas it holds no item, so it gets the same
        // refusal as an empty one.
        QTest::newRow("only commas") << "item_option"
                                     << ",,"
                                     << "请至少选择一项约会项目";
        // The first item is a known one. A single unknown item is enough to refuse the whole list.
        QTest::newRow("unknown item") << "item_option"
                                      << "吃饭,跳伞"
                                      << "约会项目不正确";
        QTest::newRow("no place") << "place_option"
                                  << ""
                                  << "请至少选择一处约会地点";
        QTest::newRow("unknown place") << "place_option"
                                       << "月球"
                                       << "约会地点不正确";
        // Hours end at 23, so 24:00:00 is not accepted as a way to write midnight.
        QTest::newRow("hour 24") << "start_time"
                                 << "24:00:00"
                                 << "约会时间不正确";
        // The hour may have one digit, as in the 9:30:00 of the valid form, but the minutes may
        // not.
        QTest::newRow("one-digit minutes") << "end_time"
                                           << "9:5:00"
                                           << "约会时间不正确";
        QTest::newRow("words for a time") << "start_time"
                                          << "早上"
                                          << "约会时间不正确";
        // This short form without seconds is accepted alongside the longer h:mm:ss form.
        QTest::newRow("unset time") << "start_time"
                                    << "00:00"
                                    << "";
        QTest::newRow("last half hour") << "end_time"
                                        << "23:30:00"
                                        << "";
        QTest::newRow("negative price") << "price_option"
                                        << "-50"
                                        << "约会价格不能为负数";
        // The value decides and not the sign: -0 equals 0 and so is not negative.
        QTest::newRow("minus zero") << "price_option"
                                    << "-0"
                                    << "";
        QTest::newRow("price with decimals") << "price_option"
                                             << "12.5"
                                             << "约会价格须为整数";
        QTest::newRow("price in words") << "price_option"
                                        << "abc"
                                        << "约会价格须为整数";
        QTest::newRow("empty price") << "price_option"
                                     << ""
                                     << "约会价格须为整数";
        // The limit is inclusive: 100000 passes and 100001 in the next row is the first value
        // refused.
        QTest::newRow("top price") << "price_option"
                                   << "100000"
                                   << "";
        QTest::newRow("price too high") << "price_option"
                                        << "100001"
                                        << "约会价格不能超过100000Zelvo币";
        // Twenty digits don't fit in 64 bits. The answer must still be that the price is too high,
        // so a failed number conversion can't simply be reported as not an integer.
        QTest::newRow("huge price") << "price_option"
                                    << "99999999999999999999"
                                    << "约会价格不能超过100000Zelvo币";
        // The limit counts characters, not bytes: these 200 characters take 600 bytes in UTF-8 and
        // still fit.
        QTest::newRow("longest comment") << "comment" << QString(200, QChar(u'好')) << "";
        QTest::newRow("comment too long") << "comment" << QString(201, QChar(u'好')) << "备注不能超过200个字";
        QTest::newRow("hide flag 2") << "hide_profile"
                                     << "2"
                                     << "隐藏资料的设置不正确";
        // An empty flag is refused and not read as 0, so a profile doesn't become visible by
        // omission.
        QTest::newRow("hide flag missing") << "hide_profile"
                                           << ""
                                           << "隐藏资料的设置不正确";
        QTest::newRow("sex option 2") << "sex_option"
                                      << "2"
                                      << "请选择约会对象的性别";
        QTest::newRow("long city") << "city_option" << QString(41, QChar(u'城')) << "城市名称不正确";
        // The choice for no particular city travels as ordinary text in the same field and has to
        // pass like a city name.
        QTest::newRow("any city") << "city_option"
                                  << "不限城市"
                                  << "";
    }
    // Saves the valid form, then sends it again with one field replaced. An empty refusal expects
    // status 0; otherwise status 2, the exact text and unchanged preferences are expected.
    void updateProfileChecks()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, refusal);
        // A known state first, so a refusal can be seen to change nothing.
        QCOMPARE(status(service->post(QStringLiteral("Api/update_profile"), preferences(alice.uid), alice.token)), 0);
        // The whole object is kept, so the comparison after a refusal covers all the fields at
        // once.
        const QJsonObject before = data(eventInfo(alice));

        const QJsonObject reply = service->post(
            QStringLiteral("Api/update_profile"), with(preferences(alice.uid), key, value), alice.token);
        if (refusal.isEmpty()) {
            QCOMPARE(status(reply), 0);
        } else {
            QCOMPARE(status(reply), 2);
            QCOMPARE(info(reply), refusal);
            QCOMPARE(data(eventInfo(alice)), before);
        }
    }

    // Follows one save through both ways of reading it: the owner's event_info, with its event_
    // names, and the profile object in the people list, which uses the names the form was sent
    // with.
    void savedPreferencesReadBackAndShowToOthers()
    {
        // Leading zeros are dropped on saving: 0050 must read back as 50 in both places.
        auto params = with(preferences(alice.uid), QStringLiteral("price_option"), QStringLiteral("0050"));
        // The repeated item is dropped and the first mention keeps its place, so the three entries
        // become two in the order sent.
        params = with(params, QStringLiteral("item_option"), QStringLiteral("看电影,吃饭,看电影"));
        QCOMPARE(status(service->post(QStringLiteral("Api/update_profile"), params, alice.token)), 0);

        const QJsonObject mine = data(eventInfo(alice));
        QCOMPARE(mine.value(QStringLiteral("event_city")).toString(), QStringLiteral("上海市"));
        QCOMPARE(mine.value(QStringLiteral("event_sex")).toString(), QStringLiteral("1"));
        QCOMPARE(mine.value(QStringLiteral("event_item")).toString(), QStringLiteral("看电影,吃饭"));
        QCOMPARE(mine.value(QStringLiteral("event_place")).toString(), QStringLiteral("咖啡厅"));
        QCOMPARE(mine.value(QStringLiteral("event_begintime")).toString(), QStringLiteral("9:30:00"));
        QCOMPARE(mine.value(QStringLiteral("event_endtime")).toString(), QStringLiteral("18:00:00"));
        QCOMPARE(mine.value(QStringLiteral("event_price")).toString(), QStringLiteral("50"));
        QCOMPARE(mine.value(QStringLiteral("comment")).toString(), QStringLiteral("周末有空"));
        QCOMPARE(mine.value(QStringLiteral("event_hide")).toString(), QStringLiteral("0"));

        const QJsonObject seen = seenOnPeopleList(bob, alice.uid);
        QVERIFY(!seen.isEmpty());
        const QJsonObject profile = seen.value(QStringLiteral("profile")).toObject();
        QCOMPARE(profile.value(QStringLiteral("item_option")).toString(), QStringLiteral("看电影,吃饭"));
        QCOMPARE(profile.value(QStringLiteral("place_option")).toString(), QStringLiteral("咖啡厅"));
        QCOMPARE(profile.value(QStringLiteral("start_time")).toString(), QStringLiteral("9:30:00"));
        QCOMPARE(profile.value(QStringLiteral("end_time")).toString(), QStringLiteral("18:00:00"));
        QCOMPARE(profile.value(QStringLiteral("price_option")).toString(), QStringLiteral("50"));
        QCOMPARE(profile.value(QStringLiteral("comment")).toString(), QStringLiteral("周末有空"));
        QCOMPARE(profile.value(QStringLiteral("city_option")).toString(), QStringLiteral("上海市"));

        // Hiding takes her off the list; showing brings her back.
        QCOMPARE(status(service->post(QStringLiteral("Api/update_profile"),
                     with(params, QStringLiteral("hide_profile"), QStringLiteral("1")), alice.token)),
            0);
        // Hiding concerns what others see. The owner still reads her preferences, now with
        // event_hide 1.
        QVERIFY(seenOnPeopleList(bob, alice.uid).isEmpty());
        QCOMPARE(data(eventInfo(alice)).value(QStringLiteral("event_hide")).toString(), QStringLiteral("1"));
        // params itself still has hide_profile 0, because with() changed a copy, so sending it
        // again undoes the hiding.
        QCOMPARE(status(service->post(QStringLiteral("Api/update_profile"), params, alice.token)), 0);
        QVERIFY(!seenOnPeopleList(bob, alice.uid).isEmpty());
    }

    void anotherUsersTokenRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("event_info") << "Api/event_info";
        QTest::newRow("update_profile") << "Api/update_profile";
        QTest::newRow("get_message") << "Api/get_message";
    }
    // Tells two refusals apart: 11 for a valid token that belongs to another user than the uid, 10
    // for no token. The form is complete and valid, so for update_profile the refusal can't come
    // from a field check, which would answer 2.
    void anotherUsersTokenRefused()
    {
        QFETCH(QString, path);
        const QJsonObject other = service->post(path, preferences(alice.uid), bob.token);
        QCOMPARE(status(other), 11);
        QVERIFY(!info(other).isEmpty());
        QCOMPARE(status(service->post(path, preferences(alice.uid), QString())), 10);
    }

    // Dana is new, so the 25 notices queued here are the ones expected. With 20 to a page, page 1
    // holds 25 down to 6, page 2 holds 5 down to 1 and page 3 is empty.
    void messagesNewestFirstPaged()
    {
        const auto dana = service->registerUser(QStringLiteral("13600000004"));
        QVERIFY(dana.isValid());
        // Taken before the first notice is written, as the reference for the time check at the
        // end.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        for (int i = 1; i <= 25; ++i)
            QVERIFY(service->queueMessage(dana.uid, QStringLiteral("通知%1").arg(i)));
        // Queued last, this is the newest notice of all. If the list were not limited to the
        // caller's own, it would come first on page 1.
        QVERIFY(service->queueMessage(bob.uid, QStringLiteral("别人的通知")));
        const auto page = [&](int n) {
            return service->post(QStringLiteral("Api/get_message"),
                { { QStringLiteral("uid"), dana.uid }, { QStringLiteral("page"), QString::number(n) },
                    { QStringLiteral("limit"), QStringLiteral("20") } },
                dana.token);
        };
        const QJsonObject first = page(1);
        QCOMPARE(status(first), 0);
        // The list sits under message and not under data, so the data() helper doesn't apply.
        const QJsonArray notices = first.value(QStringLiteral("message")).toArray();
        QCOMPARE(notices.size(), 20);
        QCOMPARE(notices[0].toObject().value(QStringLiteral("object_msg")).toString(), QStringLiteral("通知25"));
        // Index 19 is the last on the page: 25 - 19 = 6.
        QCOMPARE(notices[19].toObject().value(QStringLiteral("object_msg")).toString(), QStringLiteral("通知6"));
        QStringList second;
        for (const QJsonValue &v : page(2).value(QStringLiteral("message")).toArray())
            second << v.toObject().value(QStringLiteral("object_msg")).toString();
        QCOMPARE(second, (QStringList { "通知5", "通知4", "通知3", "通知2", "通知1" }));
        QVERIFY(page(3).value(QStringLiteral("message")).toArray().isEmpty());

        const QJsonObject notice = notices[0].toObject();
        // Each field must be a string, the ids and the status too. isString() is also false for a
        // missing key, and the key is passed as the message so that a failure names it.
        for (const char *key : { "id", "uid", "other", "me", "type", "object_type", "object_id", "object_msg",
                 "object_result", "status", "create_date", "modify_date" })
            QVERIFY2(notice.value(QLatin1String(key)).isString(), key);
        QCOMPARE(notice.value(QStringLiteral("uid")).toString(), dana.uid);
        const QString date = notice.value(QStringLiteral("create_date")).toString();
        QVERIFY2(
            QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(date).hasMatch(),
            qPrintable(date));
        // Shanghai time: eight hours ahead of UTC, all year.
        const QDateTime written = QDateTime::fromString(date, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY(written.isValid());
        // fromString() gives a time in the zone of the machine running the test. Its date and
        // clock time are therefore taken over unchanged as UTC, which makes the result the same
        // everywhere.
        const qint64 asUtc = QDateTime(written.date(), written.time(), QTimeZone::utc()).toSecsSinceEpoch();
        // Taking off 8 * 3600 seconds turns Shanghai clock time into UTC: a notice stamped
        // 20:00:00 was written at 12:00:00 UTC. Two minutes are allowed for the queueing and the
        // requests.
        QVERIFY2(qAbs(asUtc - 8 * 3600 - before) < 120, qPrintable(date));

        // A negative page is refused with 2 and not treated as the first page.
        QCOMPARE(
            status(service->post(QStringLiteral("Api/get_message"),
                { { QStringLiteral("uid"), dana.uid }, { QStringLiteral("page"), QStringLiteral("-1") } }, dana.token)),
            2);
    }
};

// A QCoreApplication is enough, so the tests run without a display.
QTEST_GUILESS_MAIN(tst_ServiceMine)
#include "tst_ServiceMine.moc"

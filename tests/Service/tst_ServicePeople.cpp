/*
 * Puts the nearby search, the follow calls and the report call of a running service to the test
 * and compares the replies with a table of seeded people. initTestCase() starts one shared
 * service, seeds the table and stores the resulting uid and token in each row, so tests address
 * people by index. The shared service keeps what the tests do to it, and Qt Test runs slots in
 * declaration order, so the tests comparing whole lists on it stand before those that add
 * accounts. Tests that need an exact head count, another region or a crowd start a service of
 * their own.
 */
#include "ServiceFixture.h"

#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <QElapsedTimer>

#include <cmath>
#include <functional>
#include <limits>

// People nearby, follows and reports, against seeded positions: the order, every filter,
// who is left out, who may ask, and what other users' objects never carry.
class tst_ServicePeople : public QObject {
    Q_OBJECT
private:
    // The requester of near() stands here unless a test passes another point, and at() measures
    // the table's kilometre offsets from it, so moving it moves askers and seeded people together.
    static constexpr double OriginLat = 31.2304;
    static constexpr double OriginLng = 121.4737;

    // One row of the seed table. The test data goes in first; uid and token stay empty until the
    // service has created the account, so nothing may use them before initTestCase() has finished.
    struct Person {
        QString name;
        int sex;
        int age; // -1: never given
        QString city;
        double northKm, eastKm;
        bool hidden;
        QString uid;
        QString token;
    };

    // Owned by this class: created in initTestCase(), deleted in cleanupTestCase(). It starts as
    // null, so the delete does nothing if creation was never reached.
    ZVServiceFixture *service = nullptr;
    ZVServiceFixture::Account me;
    // Tests pick people by position, as people[2] for p3, and the noage row is people[11]. New
    // rows belong at the end; inserting one in the middle shifts the expectations, the credits and
    // the activity times.
    QList<Person> people;

    // Falls back to -1 when the field is missing or not a whole number, so a broken or empty reply
    // cannot pass for the success value 0.
    static int status(const QJsonObject &reply) { return reply.value(QStringLiteral("status")).toInt(-1); }
    static QString info(const QJsonObject &reply) { return reply.value(QStringLiteral("info")).toString(); }

    // Turns an offset in kilometres into degrees. A degree of latitude counts as 111.32 km; a
    // degree of longitude shrinks with the cosine of the latitude, here to about 95.2 km. So 1 km
    // north adds about 0.00898 to lat, and 4 km west (eastKm -4) takes about 0.0420 from lng.
    // Using the origin's latitude throughout is close enough for the table, whose neighbouring
    // distances lie at least half a kilometre apart.
    static QJsonObject at(double northKm, double eastKm)
    {
        return { { QStringLiteral("lat"), OriginLat + northKm / 111.32 },
            { QStringLiteral("lng"), OriginLng + eastKm / (111.32 * std::cos(qDegreesToRadians(OriginLat))) } };
    }

    // Sends a nearby search as `who`. It starts from a full set of parameters, with empty strings
    // for the filters not in use, and lets `extra` replace single values. With position false both
    // coordinates go out empty, which asks for the order by activity instead of distance.
    QJsonObject near(const ZVServiceFixture::Account &who, const ZVServiceFixture::Params &extra, bool position = true,
        double lat = OriginLat, double lng = OriginLng)
    {
        ZVServiceFixture::Params params { { QStringLiteral("uid"), who.uid },
            { QStringLiteral("page"), QStringLiteral("1") }, { QStringLiteral("limit"), QStringLiteral("20") },
            { QStringLiteral("lng"), position ? QString::number(lng, 'f', 6) : QString() },
            { QStringLiteral("lat"), position ? QString::number(lat, 'f', 6) : QString() },
            { QStringLiteral("age_area"), QString() }, { QStringLiteral("sex"), QString() },
            { QStringLiteral("city"), QString() }, { QStringLiteral("start_time"), QString() },
            { QStringLiteral("end_time"), QString() } };
        // Only parameters already in the list are replaced. A key that is not there is dropped
        // without a word, so a new filter needs a default entry above or its test would send an
        // unfiltered request.
        for (const auto &[key, value] : extra) {
            for (auto &param : params) {
                if (param.first == key)
                    param.second = value;
            }
        }
        return service->post(QStringLiteral("Api/user_near"), params, who.token);
    }

    // Keeps the order of the reply, since the callers compare order as well as membership. A reply
    // without a data array gives an empty list, so the callers that expect nobody check the status
    // too.
    static QStringList uids(const QJsonObject &reply)
    {
        QStringList out;
        for (const QJsonValue &v : reply.value(QStringLiteral("data")).toArray())
            out << v.toObject().value(QStringLiteral("uid")).toString();
        return out;
    }

    // The seeded people among `list`, in the order given.
    QStringList seededOnly(const QStringList &list) const
    {
        // Drops accounts that are not in the table, such as ones registered by other tests. A uid
        // the service returned twice stays twice, so duplicates still show in a comparison.
        QStringList out;
        for (const QString &uid : list) {
            for (const Person &p : people) {
                if (p.uid == uid)
                    out << uid;
            }
        }
        return out;
    }

    // What another user's object must never hold.
    static bool isPublic(const QJsonObject &user)
    {
        // Looks at the object's own keys only, not into nested objects such as profile. A key
        // counts as leaked even when its value is empty or null.
        for (const char *key : { "username", "reg_ip", "lat", "lng", "password", "auth_salt", "sms_code" }) {
            if (user.contains(QLatin1String(key)))
                return false;
        }
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failing QVERIFY leaves the function at once, and Qt Test then skips the tests, so none
        // of them runs against a half-seeded service.
        service = new ZVServiceFixture;
        QVERIFY(service->isRunning());
        // The ages sit on both sides of each band limit: 17 and 18, 34 and 35, 44 and 45. The
        // hidden person, at 0.5 km, is nearer than anyone else and would head the list if let
        // through. noage has no age, to show that a missing age falls in no band. The offsets
        // point in all four directions, so a wrong sign or a missing cosine has a chance to
        // disturb the order.
        people = {
            { QStringLiteral("p1"), 0, 17, QStringLiteral("上海市"), 1, 0, false, {}, {} },
            { QStringLiteral("p2"), 1, 18, QStringLiteral("上海市"), 2, 0, false, {}, {} },
            { QStringLiteral("p3"), 0, 34, QStringLiteral("苏州市"), 3, 0, false, {}, {} },
            { QStringLiteral("p4"), 1, 35, QStringLiteral("上海市"), 0, -4, false, {}, {} },
            { QStringLiteral("p5"), 0, 44, QStringLiteral("上海市"), -5, 0, false, {}, {} },
            { QStringLiteral("p6"), 1, 45, QStringLiteral("苏州市"), 6, 0, false, {}, {} },
            { QStringLiteral("p7"), 0, 60, QStringLiteral("上海市"), 0, 7, false, {}, {} },
            { QStringLiteral("hidden"), 1, 25, QStringLiteral("上海市"), 0.5, 0, true, {}, {} },
            { QStringLiteral("p9"), 0, 22, QStringLiteral("上海市"), 8, 8, false, {}, {} },
            { QStringLiteral("p10"), 1, 50, QStringLiteral("上海市"), 0, -40, false, {}, {} },
            { QStringLiteral("p11"), 0, 29, QStringLiteral("杭州市"), -150, -60, false, {}, {} },
            { QStringLiteral("noage"), 1, -1, QStringLiteral("上海市"), 1.5, 0, false, {}, {} },
        };
        QJsonArray seeds;
        for (int i = 0; i < people.size(); ++i) {
            const Person &p = people[i];
            QJsonObject seed = at(p.northKm, p.eastKm);
            seed.insert(QStringLiteral("nickname"), p.name);
            seed.insert(QStringLiteral("sex"), QString::number(p.sex));
            // An unknown age is left out of the seed rather than sent as -1, so the service sees
            // no age at all.
            if (p.age >= 0)
                seed.insert(QStringLiteral("age"), p.age);
            seed.insert(QStringLiteral("city"), p.city);
            // Credits run 0 to 10 and start again: p1 gets 0, p11 (index 10) gets 10, noage (index
            // 11) gets 0. The first result's credit is checked against p1's 0.
            seed.insert(QStringLiteral("credit"), i % 11);
            seed.insert(QStringLiteral("hide_profile"), p.hidden ? 1 : 0);
            seed.insert(QStringLiteral("item_option"), QStringLiteral("吃饭"));
            seed.insert(QStringLiteral("price_option"), QStringLiteral("100"));
            // Older activity for later entries: the order without a position.
            seed.insert(QStringLiteral("active_time"), 1000000000000.0 - i * 1000.0);
            seeds.append(seed);
        }
        // Accounts are matched to rows by index, so they must come back in seed order, and the
        // size check has to precede the loop that indexes them.
        const auto accounts = service->seedPeople(seeds);
        QCOMPARE(accounts.size(), people.size());
        for (int i = 0; i < people.size(); ++i) {
            people[i].uid = accounts[i].uid;
            people[i].token = accounts[i].token;
        }
        // The requester is an ordinary registered account outside the table. It is given no
        // position here; the searches it sends carry one.
        me = service->registerUser(QStringLiteral("13700000001"));
        QVERIFY(me.isValid());
    }
    void cleanupTestCase() { delete service; }

    // The whole list is compared, so a wrong order, a missing person and an extra one all fail.
    // The requester stands at distance 0 once its position is known and would come first if it
    // were not left out.
    void nearestFirstWithoutRequesterOrHidden()
    {
        const QJsonObject reply = near(me, {});
        QCOMPARE(status(reply), 0);
        // By distance: p1 1 km, noage 1.5, p2 2, p3 3, p4 4 (west), p5 5 (south), p6 6, p7 7 (east),
        // p9 11.3 (north-east), p10 40 (west), p11 161.
        const QStringList expected = { people[0].uid, people[11].uid, people[1].uid, people[2].uid, people[3].uid,
            people[4].uid, people[5].uid, people[6].uid, people[8].uid, people[9].uid, people[10].uid };
        QCOMPARE(uids(reply), expected);

        // The first entry also shows the shape of a result: credit was seeded as a number but is
        // answered as a string, and item_option comes back inside the nested profile object.
        const QJsonObject first = reply.value(QStringLiteral("data")).toArray().first().toObject();
        QCOMPARE(first.value(QStringLiteral("nickname")).toString(), QStringLiteral("p1"));
        QCOMPARE(first.value(QStringLiteral("credit")).toString(), QStringLiteral("0"));
        QCOMPARE(first.value(QStringLiteral("profile")).toObject().value(QStringLiteral("item_option")).toString(),
            QStringLiteral("吃饭"));
        for (const QJsonValue &v : reply.value(QStringLiteral("data")).toArray())
            QVERIFY2(isPublic(v.toObject()), qPrintable(v.toObject().value(QStringLiteral("nickname")).toString()));

        // Pages continue where the last one ended.
        const QJsonObject page2 = near(
            me, { { QStringLiteral("page"), QStringLiteral("2") }, { QStringLiteral("limit"), QStringLiteral("4") } });
        // With 4 to a page, page 2 starts at index 4 of the full order and holds p4, p5, p6 and
        // p7.
        QCOMPARE(uids(page2), expected.mid(4, 4));
        // Page 9 at 20 a page would begin at entry 160 of only 11. Running past the end is a
        // success with an empty list, not an error.
        const QJsonObject beyond = near(me, { { QStringLiteral("page"), QStringLiteral("9") } });
        QCOMPARE(status(beyond), 0);
        QVERIFY(uids(beyond).isEmpty());
    }

    // Each row gives the parameters to replace and the nicknames expected, nearest first. noage
    // shows up under men and under any city but in none of the age bands.
    void filters_data()
    {
        QTest::addColumn<ZVServiceFixture::Params>("params");
        QTest::addColumn<QStringList>("names");
        const auto p = [](const char *key, const QString &value) {
            return ZVServiceFixture::Params { { QLatin1String(key), value } };
        };
        QTest::newRow("women") << p("sex", QStringLiteral("0")) << QStringList { "p1", "p3", "p5", "p7", "p9", "p11" };
        QTest::newRow("men") << p("sex", QStringLiteral("1")) << QStringList { "noage", "p2", "p4", "p6", "p10" };
        QTest::newRow("under 18") << p("age_area", QStringLiteral("0")) << QStringList { "p1" };
        QTest::newRow("18 to 34") << p("age_area", QStringLiteral("1")) << QStringList { "p2", "p3", "p9", "p11" };
        QTest::newRow("35 to 44") << p("age_area", QStringLiteral("2")) << QStringList { "p4", "p5" };
        QTest::newRow("45 and over") << p("age_area", QStringLiteral("3")) << QStringList { "p6", "p7", "p10" };
        QTest::newRow("city") << p("city", QStringLiteral("苏州市")) << QStringList { "p3", "p6" };
        // This city value is a word for no restriction, so the row must list the same eleven
        // people as an unfiltered search, noage included.
        QTest::newRow("any city") << p("city", QStringLiteral("不限城市"))
                                  << QStringList { "p1", "noage", "p2", "p3", "p4", "p5", "p6", "p7", "p9", "p10",
                                         "p11" };
        QTest::newRow("unknown city") << p("city", QStringLiteral("拉萨市")) << QStringList {};
        // Filters combine with "and". p6 is a man of 45 but lives in the other city, and noage is
        // a man in the right city without an age, so p10 alone remains.
        QTest::newRow("men in Shanghai over 45") << ZVServiceFixture::Params {
            { QStringLiteral("sex"), QStringLiteral("1") }, { QStringLiteral("city"), QStringLiteral("上海市") },
            { QStringLiteral("age_area"), QStringLiteral("3") }
        } << QStringList { "p10" };
    }
    // An exact comparison, so no other account may match a row's filter near the origin. That
    // holds because the one account besides the table is the requester, who is left out;
    // filtersFollowEdits() adds a matching person only later.
    void filters()
    {
        QFETCH(ZVServiceFixture::Params, params);
        QFETCH(QStringList, names);
        const QJsonObject reply = near(me, params);
        QCOMPARE(status(reply), 0);
        QStringList got;
        for (const QJsonValue &v : reply.value(QStringLiteral("data")).toArray())
            got << v.toObject().value(QStringLiteral("nickname")).toString();
        QCOMPARE(got, names);
    }

    // Each row spoils one parameter of an otherwise valid request, so the refusal can only come
    // from that value. The key has to be one that near() sends by default, or the bad value would
    // never reach the service.
    void badQueriesRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("sex 2") << "sex"
                               << "2";
        QTest::newRow("age band 4") << "age_area"
                                    << "4";
        QTest::newRow("age band text") << "age_area"
                                       << "young";
        QTest::newRow("page 0") << "page"
                                << "0";
        QTest::newRow("limit text") << "limit"
                                    << "many";
        QTest::newRow("latitude 91") << "lat"
                                     << "91";
        QTest::newRow("latitude text") << "lat"
                                       << "north";
    }
    void badQueriesRefused()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QJsonObject reply = near(me, { { key, value } });
        // Status 2 stands for a malformed or out-of-range parameter throughout these tests; the
        // info text must say something but its wording is left open.
        QCOMPARE(status(reply), 2);
        QVERIFY(!info(reply).isEmpty());
    }

    // The two orders differ visibly: noage is second by distance, but as the last row of the table
    // it has the oldest activity and must come last here.
    void withoutPositionMostRecentlyActiveFirst()
    {
        const QJsonObject reply = near(me, {}, false);
        QCOMPARE(status(reply), 0);
        // Seeded in order of falling activity; the hidden one and the requester are absent.
        QStringList expected;
        for (const Person &p : people) {
            if (!p.hidden)
                expected << p.uid;
        }
        // seededOnly() would hide the requester if it were listed, so its absence is checked on
        // the unfiltered reply in the next line.
        QCOMPARE(seededOnly(uids(reply)), expected);
        QVERIFY(!uids(reply).contains(me.uid));
    }

    void requesterPositionIsStored()
    {
        // Nobody lives at this point; the mover's request puts them there for the next asker.
        const double lat = 45.75, lng = 126.65;
        const auto mover = service->registerUser(QStringLiteral("13700000002"));
        const auto neighbour = service->registerUser(QStringLiteral("13700000003"));
        QVERIFY(mover.isValid() && neighbour.isValid());
        // No separate call reports a position: searching is what stores it. The reply itself does
        // not matter beyond its success.
        QCOMPARE(status(near(mover, {}, true, lat, lng)), 0);
        // The neighbour asks from 0.01 degree further north, about 1.1 km away, with limit 1. The
        // mover can only be that one result if the earlier search moved them here, since the
        // table's people are all far to the south.
        const QJsonObject seen
            = near(neighbour, { { QStringLiteral("limit"), QStringLiteral("1") } }, true, lat + 0.01, lng);
        QCOMPARE(uids(seen), QStringList { mover.uid });

        const QJsonObject own
            = service->post(QStringLiteral("Api/user_info"), { { QStringLiteral("uid"), mover.uid } }, mover.token);
        const QJsonObject data = own.value(QStringLiteral("data")).toObject();
        // Coordinates come back as strings, so they are parsed before the comparison. near() sends
        // six decimals, which hold 45.75 and 126.65 in full.
        QCOMPARE(data.value(QStringLiteral("lat")).toString().toDouble(), lat);
        QCOMPARE(data.value(QStringLiteral("lng")).toString().toDouble(), lng);
        QCOMPARE(data.value(QStringLiteral("username")).toString(), mover.username);
        // The privacy of lookups: the neighbour sees neither number nor position nor address.
        const QJsonObject other
            = service->post(QStringLiteral("Api/user_info"), { { QStringLiteral("uid"), mover.uid } }, neighbour.token);
        // Looking up someone else is allowed, unlike the calls in anotherUsersTokenRefused(); the
        // difference lies in what the reply contains.
        QCOMPARE(status(other), 0);
        QVERIFY(isPublic(other.value(QStringLiteral("data")).toObject()));
    }

    void limitIsCappedAtFifty()
    {
        // A service of its own keeps the head count exact: 60 people around the point and the
        // asker, who is left out of the results.
        ZVServiceFixture own;
        QVERIFY(own.isRunning());
        QVERIFY(own.seedRandomPeople(60, 39.9, 116.4, 10));
        const auto asker = own.seedPeople({ QJsonObject { { QStringLiteral("nickname"), QStringLiteral("asker") } } });
        QCOMPARE(asker.size(), 1);
        const QJsonObject reply = own.post(QStringLiteral("Api/user_near"),
            { { QStringLiteral("uid"), asker[0].uid }, { QStringLiteral("page"), QStringLiteral("1") },
                { QStringLiteral("limit"), QStringLiteral("500") }, { QStringLiteral("lat"), QStringLiteral("39.9") },
                { QStringLiteral("lng"), QStringLiteral("116.4") } },
            asker[0].token);
        QCOMPARE(status(reply), 0);
        // A limit above the cap is lowered, not refused: 500 asked for, 50 given.
        QCOMPARE(reply.value(QStringLiteral("data")).toArray().size(), 50);
        const QJsonObject rest = own.post(QStringLiteral("Api/user_near"),
            { { QStringLiteral("uid"), asker[0].uid }, { QStringLiteral("page"), QStringLiteral("2") },
                { QStringLiteral("limit"), QStringLiteral("50") }, { QStringLiteral("lat"), QStringLiteral("39.9") },
                { QStringLiteral("lng"), QStringLiteral("116.4") } },
            asker[0].token);
        // Page 2 at 50 a page starts after the first 50 of the 60, which leaves 10. Any other
        // number would mean that the pages overlap, skip someone or include the asker.
        QCOMPARE(rest.value(QStringLiteral("data")).toArray().size(), 10);
    }

    void acrossTheDateLine_data()
    {
        // At 17° S a tenth of a degree of longitude is 10.6 km; the second row is the first
        // mirrored onto the other side of the date line.
        QTest::addColumn<double>("side");
        QTest::newRow("asking from 179.95 E") << 1.0;
        QTest::newRow("asking from 179.95 W") << -1.0;
    }
    void acrossTheDateLine()
    {
        QFETCH(double, side);
        ZVServiceFixture own;
        QVERIFY(own.isRunning());
        // Multiplying each longitude by `side` mirrors the whole scene, so one list of names
        // serves both rows.
        const auto person = [side](const char *name, double lng) {
            return QJsonObject { { QStringLiteral("nickname"), QLatin1String(name) }, { QStringLiteral("lat"), -17.0 },
                { QStringLiteral("lng"), side * lng } };
        };
        // Seeded out of distance order, so the expected order cannot come from the order of
        // insertion. Subtracting longitudes plainly would put the person at -179.95 some 359.9
        // degrees from the asker at 179.95 and thus last; the short way round is 0.1 degree, and
        // they must come first.
        QCOMPARE(own.seedPeople({ person("across 53 km", -179.45), person("same side 21 km", 179.75),
                                    person("across 10 km", -179.95) })
                     .size(),
            3);
        const auto asker = own.seedPeople({ QJsonObject { { QStringLiteral("nickname"), QStringLiteral("asker") } } });
        QCOMPARE(asker.size(), 1);
        const QJsonObject reply = own.post(QStringLiteral("Api/user_near"),
            { { QStringLiteral("uid"), asker[0].uid }, { QStringLiteral("page"), QStringLiteral("1") },
                { QStringLiteral("limit"), QStringLiteral("20") }, { QStringLiteral("lat"), QStringLiteral("-17.0") },
                { QStringLiteral("lng"), QString::number(side * 179.95, 'f', 6) } },
            asker[0].token);
        QCOMPARE(status(reply), 0);
        QStringList got;
        for (const QJsonValue &v : reply.value(QStringLiteral("data")).toArray())
            got << v.toObject().value(QStringLiteral("nickname")).toString();
        // The extra parentheses are needed because the preprocessor does not see braces as
        // grouping and would split the list at its commas into further macro arguments.
        QCOMPARE(got, (QStringList { "across 10 km", "same side 21 km", "across 53 km" }));
    }

    void aFilterMatchingNobodyIsAnsweredAtOnce()
    {
        // Many people around, none of them matching: the answer costs about what a request that
        // reads nothing costs, not a walk over every position on earth (which took some 75 ms
        // here for these 20,000 people). The fastest of five tries, so a busy machine's pauses
        // do not count.
        ZVServiceFixture own;
        QVERIFY(own.isRunning());
        QVERIFY(own.seedRandomPeople(20000, 31.23, 121.47, 40));
        const auto asker = own.seedPeople({ QJsonObject { { QStringLiteral("nickname"), QStringLiteral("asker") } } });
        QCOMPARE(asker.size(), 1);
        // Returns microseconds (nanoseconds divided by 1000). The request runs five times, so it
        // must be one that can be repeated without changing the next answer.
        const auto fastestUs = [](const std::function<void()> &request) {
            qint64 best = std::numeric_limits<qint64>::max();
            for (int i = 0; i < 5; ++i) {
                QElapsedTimer timer;
                timer.start();
                request();
                best = std::min(best, timer.nsecsElapsed() / 1000);
            }
            return best;
        };
        // Asks whether the asker follows themselves: a cheap call that still pays for the
        // connection, the token check and the reply, so those costs cancel out of the comparison.
        const qint64 baseline = fastestUs([&] {
            own.post(QStringLiteral("Api/is_friend"),
                { { QStringLiteral("uid"), asker[0].uid }, { QStringLiteral("fid"), asker[0].uid } }, asker[0].token);
        });
        const QList<ZVServiceFixture::Params> nobody {
            { { QStringLiteral("city"), QStringLiteral("拉萨市") } },
            // The seeded people are 18 and over.
            { { QStringLiteral("sex"), QStringLiteral("0") }, { QStringLiteral("age_area"), QStringLiteral("0") } },
        };
        for (const ZVServiceFixture::Params &filter : nobody) {
            ZVServiceFixture::Params params { { QStringLiteral("uid"), asker[0].uid },
                { QStringLiteral("page"), QStringLiteral("1") }, { QStringLiteral("limit"), QStringLiteral("20") },
                { QStringLiteral("lat"), QStringLiteral("31.23") },
                { QStringLiteral("lng"), QStringLiteral("121.47") } };
            // Appends instead of replacing, which works because the base list carries no city, sex
            // or age_area of its own.
            params += filter;
            QJsonObject reply;
            const qint64 took
                = fastestUs([&] { reply = own.post(QStringLiteral("Api/user_near"), params, asker[0].token); });
            QCOMPARE(status(reply), 0);
            QVERIFY(reply.value(QStringLiteral("data")).toArray().isEmpty());
            // The margin is 20,000 us, or 20 ms, on top of the baseline: with a baseline of 500 us
            // a search may take up to 20,499 us. The baseline makes the bound follow the speed of
            // the machine; the fixed part absorbs noise.
            QVERIFY2(took < baseline + 20000,
                qPrintable(QStringLiteral("%1 us, a request reading nothing %2 us").arg(took).arg(baseline)));
        }
    }

    // `named` is the parameter that says who is acting. It is uid in every row but the report,
    // where the acting user is uid_report.
    void anotherUsersTokenRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("named");
        QTest::newRow("user_near") << "Api/user_near"
                                   << "uid";
        QTest::newRow("is_friend") << "Api/is_friend"
                                   << "uid";
        QTest::newRow("friend_new") << "Api/friend_new"
                                    << "uid";
        QTest::newRow("friend_del") << "Api/friend_del"
                                    << "uid";
        QTest::newRow("friend_list") << "Api/friend_list"
                                     << "uid";
        QTest::newRow("report_new") << "Api/report_new"
                                    << "uid_report";
    }
    void anotherUsersTokenRefused()
    {
        QFETCH(QString, path);
        QFETCH(QString, named);
        // One parameter set serves all the paths: it holds the target under both names, fid and
        // uid_be_reported, so a refusal is not due to a missing target.
        const ZVServiceFixture::Params params { { named, me.uid }, { QStringLiteral("fid"), people[0].uid },
            { QStringLiteral("uid_be_reported"), people[0].uid } };
        const QJsonObject other = service->post(path, params, people[1].token);
        // A valid token of another account gives 11, while no token or an unknown one gives 10.
        // Clients can thus tell "not you" from "not logged in", and the two must not be merged.
        QCOMPARE(status(other), 11);
        QVERIFY(!info(other).isEmpty());
        QCOMPARE(status(service->post(path, params, QString())), 10);
        QCOMPARE(status(service->post(path, params, QStringLiteral("00ff"))), 10);
    }

    void follow()
    {
        const auto fan = service->registerUser(QStringLiteral("13700000010"));
        QVERIFY(fan.isValid());
        // The fan needs a nickname because the notice to the followed person is later searched for
        // it.
        QCOMPARE(status(service->post(QStringLiteral("Api/user_update"),
                     { { QStringLiteral("uid"), fan.uid }, { QStringLiteral("nickname"), QStringLiteral("小粉丝") } },
                     fan.token)),
            0);
        const auto isFriend = [&](const QString &fid) {
            return service->post(QStringLiteral("Api/is_friend"),
                { { QStringLiteral("uid"), fan.uid }, { QStringLiteral("fid"), fid } }, fan.token);
        };
        const auto followCall = [&](const QString &path, const QString &fid) {
            return service->post(
                path, { { QStringLiteral("uid"), fan.uid }, { QStringLiteral("fid"), fid } }, fan.token);
        };
        QCOMPARE(isFriend(people[0].uid).value(QStringLiteral("is_friend")).toString(), QStringLiteral("0"));

        // Twice is not an error and keeps one follow; the followed person hears of it once.
        QCOMPARE(status(followCall(QStringLiteral("Api/friend_new"), people[0].uid)), 0);
        QCOMPARE(status(followCall(QStringLiteral("Api/friend_new"), people[0].uid)), 0);
        QCOMPARE(status(followCall(QStringLiteral("Api/friend_new"), people[2].uid)), 0);
        QCOMPARE(isFriend(people[0].uid).value(QStringLiteral("is_friend")).toString(), QStringLiteral("1"));
        const QJsonObject notices = service->post(QStringLiteral("Api/get_message"),
            { { QStringLiteral("uid"), people[0].uid }, { QStringLiteral("page"), QStringLiteral("1") },
                { QStringLiteral("limit"), QStringLiteral("20") } },
            people[0].token);
        const QJsonArray message = notices.value(QStringLiteral("message")).toArray();
        // Exactly one notice after two identical follows. It also relies on no earlier test having
        // caused a notice to p1.
        QCOMPARE(message.size(), 1);
        QVERIFY(
            message[0].toObject().value(QStringLiteral("object_msg")).toString().contains(QStringLiteral("小粉丝")));
        QCOMPARE(message[0].toObject().value(QStringLiteral("other")).toString(), fan.uid);

        // Newest first, each with the followed user's public object.
        const QJsonObject list
            = service->post(QStringLiteral("Api/friend_list"), { { QStringLiteral("uid"), fan.uid } }, fan.token);
        QCOMPARE(status(list), 0);
        // p3 was followed after p1 and therefore comes first; the repeated follow of p1 adds no
        // second entry.
        const QJsonArray follows = list.value(QStringLiteral("data")).toArray();
        QCOMPARE(follows.size(), 2);
        const QJsonObject newest = follows[0].toObject();
        QCOMPARE(newest.value(QStringLiteral("fid")).toString(), people[2].uid);
        QCOMPARE(newest.value(QStringLiteral("uid")).toString(), fan.uid);
        QVERIFY(!newest.value(QStringLiteral("id")).toString().isEmpty());
        QVERIFY(newest.value(QStringLiteral("create_time")).toDouble() > 0);
        const QJsonObject user = newest.value(QStringLiteral("user")).toObject();
        QCOMPARE(user.value(QStringLiteral("nickname")).toString(), QStringLiteral("p3"));
        QVERIFY(isPublic(user));
        QCOMPARE(follows[1].toObject().value(QStringLiteral("fid")).toString(), people[0].uid);

        // Oneself and unknown people cannot be followed.
        const QJsonObject self = followCall(QStringLiteral("Api/friend_new"), fan.uid);
        // The refusals are told apart by status: 1 for oneself, 3 for a well-formed uid that
        // nobody has, 2 for text that is no uid. is_friend answers 3 for an unknown uid as well,
        // rather than "0".
        QCOMPARE(status(self), 1);
        QCOMPARE(info(self), QStringLiteral("不能关注自己"));
        QCOMPARE(status(followCall(QStringLiteral("Api/friend_new"), QStringLiteral("999999"))), 3);
        QCOMPARE(status(followCall(QStringLiteral("Api/friend_new"), QStringLiteral("abc"))), 2);
        QCOMPARE(status(isFriend(QStringLiteral("999999"))), 3);

        // Unfollowing, also of someone not followed, ends with no follow.
        QCOMPARE(status(followCall(QStringLiteral("Api/friend_del"), people[0].uid)), 0);
        QCOMPARE(status(followCall(QStringLiteral("Api/friend_del"), people[0].uid)), 0);
        QCOMPARE(isFriend(people[0].uid).value(QStringLiteral("is_friend")).toString(), QStringLiteral("0"));
        const QJsonArray after
            = service->post(QStringLiteral("Api/friend_list"), { { QStringLiteral("uid"), fan.uid } }, fan.token)
                  .value(QStringLiteral("data"))
                  .toArray();
        // Only the follow of p3 is left, so removing p1 twice took nothing else with it.
        QCOMPARE(after.size(), 1);
    }

    void reports()
    {
        const auto reporter = service->registerUser(QStringLiteral("13700000020"));
        QVERIFY(reporter.isValid());
        const auto report = [&](const QString &who) {
            return service->post(QStringLiteral("Api/report_new"),
                { { QStringLiteral("uid_report"), reporter.uid }, { QStringLiteral("uid_be_reported"), who } },
                reporter.token);
        };
        // Counts this reporter's rows straight in the database, as no reply shows them. The count
        // stays -1 if opening or querying fails, so a failure cannot look like "no reports".
        const auto stored = [&] {
            QSqlDatabase db = service->openDatabase(QStringLiteral("reports"));
            int count = -1;
            if (db.isOpen()) {
                QSqlQuery q(db);
                q.prepare(QStringLiteral("SELECT COUNT(*) FROM reports WHERE reporter = ?"));
                q.addBindValue(reporter.uid.toLongLong());
                if (q.exec() && q.next())
                    count = q.value(0).toInt();
                q.finish();
                db.close();
            }
            // Qt wants no live handle or query on a connection when it is removed. The query has
            // gone out of scope, and this assignment lets go of the last handle here; without it
            // removeDatabase() would warn that the connection is still in use. Removing the name
            // lets the next call open it afresh.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("reports"));
            return count;
        };
        QCOMPARE(status(report(people[3].uid)), 0);
        QCOMPARE(status(report(people[3].uid)), 0);
        QCOMPARE(stored(), 1);
        // A repeat within a day is accepted but stored once. Moving the clock by 86,401 seconds,
        // one past the full day, makes the third report count as new, so the total goes from 1 to
        // 2.
        QVERIFY(service->shiftClock(24 * 3600 + 1));
        QCOMPARE(status(report(people[3].uid)), 0);
        QCOMPARE(stored(), 2);

        const QJsonObject self = report(reporter.uid);
        QCOMPARE(status(self), 1);
        QCOMPARE(info(self), QStringLiteral("不能举报自己"));
        QCOMPARE(status(report(QStringLiteral("999999"))), 3);
        QCOMPARE(status(report(QString())), 2);
        // None of the three refused reports left a row behind.
        QCOMPARE(stored(), 2);
    }

    // The filters follow a person's edited age, city and hidden flag, wherever the store keeps
    // its copy of them for the nearby search.
    void filtersFollowEdits()
    {
        // About 0.28 km from the origin, nearer than every visible person of the table, so the
        // mover is on the first page whenever the filters let them through. Being absent then
        // means being filtered out, not pushed to a later page.
        QJsonObject seed = at(0.2, 0.2);
        seed.insert(QStringLiteral("nickname"), QStringLiteral("mover"));
        seed.insert(QStringLiteral("sex"), QStringLiteral("0"));
        seed.insert(QStringLiteral("age"), 20);
        seed.insert(QStringLiteral("city"), QStringLiteral("苏州市"));
        const auto seeded = service->seedPeople({ seed });
        QCOMPARE(seeded.size(), 1);
        const auto mover = seeded.first();
        // Every call is a fresh search by the requester, so each check sees the store as it is
        // after the latest edit.
        const auto listed
            = [&](const ZVServiceFixture::Params &params) { return uids(near(me, params)).contains(mover.uid); };
        const ZVServiceFixture::Params suzhouYoung { { QStringLiteral("city"), QStringLiteral("苏州市") },
            { QStringLiteral("age_area"), QStringLiteral("1") } };
        const ZVServiceFixture::Params shanghaiMiddle { { QStringLiteral("city"), QStringLiteral("上海市") },
            { QStringLiteral("age_area"), QStringLiteral("2") } };
        // Both filters are checked before and after the edit. Looking only for the new match would
        // miss a copy of the old age or city left behind in the search.
        QVERIFY(listed(suzhouYoung));
        QVERIFY(!listed(shanghaiMiddle));
        QCOMPARE(status(service->post(QStringLiteral("Api/user_update"),
                     { { QStringLiteral("uid"), mover.uid }, { QStringLiteral("age"), QStringLiteral("40") },
                         { QStringLiteral("city"), QStringLiteral("上海市") } },
                     mover.token)),
            0);
        QVERIFY(!listed(suzhouYoung));
        QVERIFY(listed(shanghaiMiddle));
        // hide_profile is the value that matters here; the rest fills out the profile. City and
        // age still match the second filter, so hiding alone must remove the mover.
        QCOMPARE(
            status(service->post(QStringLiteral("Api/update_profile"),
                { { QStringLiteral("uid"), mover.uid }, { QStringLiteral("city_option"), QStringLiteral("上海市") },
                    { QStringLiteral("sex_option"), QStringLiteral("1") },
                    { QStringLiteral("item_option"), QStringLiteral("吃饭") },
                    { QStringLiteral("place_option"), QStringLiteral("咖啡厅") },
                    { QStringLiteral("start_time"), QStringLiteral("9:30:00") },
                    { QStringLiteral("end_time"), QStringLiteral("18:00:00") },
                    { QStringLiteral("price_option"), QStringLiteral("10") },
                    { QStringLiteral("hide_profile"), QStringLiteral("1") }, { QStringLiteral("comment"), QString() } },
                mover.token)),
            0);
        QVERIFY(!listed(shanghaiMiddle));
        // Hidden also means absent from a search without filters.
        QVERIFY(!listed({}));
    }
};

// Runs with a QCoreApplication, as the tests need an event loop but no display. The .moc include
// after it is required because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_GUILESS_MAIN(tst_ServicePeople)
#include "tst_ServicePeople.moc"

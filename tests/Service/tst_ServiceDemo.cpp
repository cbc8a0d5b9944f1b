/*
 * Starts a service with --demo and a position and checks the people it creates from two sides:
 * over HTTP as a newly registered user, and in the database once the service has stopped. A second
 * service on the same data folder must then leave their number unchanged. peek reads the whole
 * demo population in one pass and keeps extremes, so the test compares bounds and not single
 * people.
 */
#include "ServiceFixture.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <cmath>

// The demo world of --demo: enough people close by, with drawn pictures and preferences,
// made once per data folder.
class tst_ServiceDemo : public QObject {
    Q_OBJECT
private:
    // The point given to --demo, the newcomer's own position and the centre from which peek
    // measures.
    static constexpr double Lat = 31.2304;
    static constexpr double Lng = 121.4737;

    // Great-circle distance by the haversine formula, with 6371 km as the Earth's radius. One
    // degree of latitude comes out at about 111.2 km, the same point at 0.
    static double distanceKm(double lat1, double lng1, double lat2, double lng2)
    {
        const double p1 = qDegreesToRadians(lat1), p2 = qDegreesToRadians(lat2);
        const double dp = p2 - p1, dl = qDegreesToRadians(lng2 - lng1);
        const double a
            = std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
        return 6371.0 * 2 * std::atan2(std::sqrt(a), std::sqrt(1 - a));
    }

    // Minima start too high and maxima too low, so the first row replaces them. With no rows,
    // people stays 0 and the test fails on that.
    struct Peek {
        int people = 0;
        double farthestKm = 0;
        int minPhotos = 1000, maxPhotos = 0;
        int minAge = 1000, maxAge = 0;
        int minCredit = 1000, maxCredit = -1;
        int withoutPreferences = 0;
        QStringList avatars;
    };

    // If the database does not open, the result is an empty Peek, which the check on the number of
    // people catches.
    static Peek peek(const ZVServiceFixture &service)
    {
        Peek out;
        {
            QSqlDatabase db = service.openDatabase(QStringLiteral("demo"));
            if (db.isOpen()) {
                QSqlQuery q(db);
                // The inner joins count a demo person only if both a user and a profile exist.
                // Someone without photos gets 0, which then fails the lower bound.
                q.exec(QStringLiteral(
                    "SELECT u.lat, u.lng, u.age, u.credit, u.image, p.item_option, p.place_option, p.start_time, "
                    "p.price_option, (SELECT COUNT(*) FROM photos f WHERE f.uid = u.id) FROM demo_people d "
                    "JOIN users u ON u.id = d.uid JOIN profiles p ON p.uid = u.id"));
                while (q.next()) {
                    ++out.people;
                    out.farthestKm
                        = std::max(out.farthestKm, distanceKm(Lat, Lng, q.value(0).toDouble(), q.value(1).toDouble()));
                    out.minAge = std::min(out.minAge, q.value(2).toInt());
                    out.maxAge = std::max(out.maxAge, q.value(2).toInt());
                    out.minCredit = std::min(out.minCredit, q.value(3).toInt());
                    out.maxCredit = std::max(out.maxCredit, q.value(3).toInt());
                    out.avatars << q.value(4).toString();
                    // Columns 5 to 8 are the four preferences. The break counts a person once,
                    // however many are empty; NULL also reads as an empty string.
                    for (int i = 5; i <= 8; ++i) {
                        if (q.value(i).toString().isEmpty()) {
                            ++out.withoutPreferences;
                            break;
                        }
                    }
                    out.minPhotos = std::min(out.minPhotos, q.value(9).toInt());
                    out.maxPhotos = std::max(out.maxPhotos, q.value(9).toInt());
                }
                // The statement is ended before the connection closes, and the block ends before
                // removeDatabase, which must not find either still in use.
                q.finish();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("demo"));
        return out;
    }

private Q_SLOTS:
    void seededOnceAroundThePoint()
    {
        const QStringList demo { QStringLiteral("--demo"), QStringLiteral("%1,%2").arg(Lat).arg(Lng) };
        // Kept to the end: its temporary folder is the data folder under test.
        ZVServiceFixture service(true, demo);
        QString dataDir;
        QJsonArray firstPage;
        {
            QVERIFY(service.isRunning());
            dataDir = service.dataDir();
            const auto newcomer = service.registerUser(QStringLiteral("13900000001"));
            QVERIFY(newcomer.isValid());
            // QString::number keeps six significant digits, so 121.4737 is sent as 121.474, about
            // 30 m away, which makes no difference here.
            const QJsonObject reply = service.post(QStringLiteral("Api/user_near"),
                { { QStringLiteral("uid"), newcomer.uid }, { QStringLiteral("page"), QStringLiteral("1") },
                    { QStringLiteral("limit"), QStringLiteral("20") }, { QStringLiteral("lng"), QString::number(Lng) },
                    { QStringLiteral("lat"), QString::number(Lat) } },
                newcomer.token);
            firstPage = reply.value(QStringLiteral("data")).toArray();
            // A full page shows that the limit was reached, so at least 20 people are found near
            // the point.
            QCOMPARE(firstPage.size(), 20);

            // The pictures are real JPEGs served like uploads; the album holds two to five.
            const QJsonObject person = firstPage[0].toObject();
            const QString avatar = person.value(QStringLiteral("image")).toString();
            QVERIFY(avatar.startsWith(service.apiBase() + QStringLiteral("uploads/")));
            // The address is absolute; cutting off the base leaves the path relative to it that
            // request is given.
            const auto picture = service.request("GET", avatar.mid(service.apiBase().size()));
            QCOMPARE(picture.httpStatus, 200);
            // Naming the format makes data of another kind fail to load, even if it is a readable
            // image.
            QVERIFY(!QImage::fromData(picture.body, "JPEG").isNull());
            const QJsonArray photos
                = service
                      .post(QStringLiteral("Api/photo_load"),
                          { { QStringLiteral("uid"), person.value(QStringLiteral("uid")).toString() },
                              { QStringLiteral("limit"), QStringLiteral("80") } },
                          newcomer.token)
                      .value(QStringLiteral("data"))
                      .toArray();
            QVERIFY(photos.size() >= 2 && photos.size() <= 5);
            // Stopped before peek opens the same database; the fixture itself stays, and with it
            // the folder.
            QVERIFY(service.stop());
        }

        const Peek world = peek(service);
        QVERIFY(world.people >= 60);
        QVERIFY2(world.farthestKm < 20, qPrintable(QString::number(world.farthestKm)));
        QVERIFY(world.minAge >= 18 && world.maxAge <= 60);
        QVERIFY(world.minCredit >= 0 && world.maxCredit <= 10);
        QVERIFY(world.minPhotos >= 2 && world.maxPhotos <= 5);
        QCOMPARE(world.withoutPreferences, 0);
        // The users table holds bare file names, which must exist in the images folder, while the
        // replies turn them into addresses under uploads/.
        for (const QString &name : world.avatars)
            QVERIFY(QFile::exists(dataDir + QStringLiteral("/images/") + name));

        // The same folder again, even around another point: nobody new.
        {
            // This point is far from the first, so people created for it would show up as a higher
            // count below.
            ZVServiceFixture again(service, { QStringLiteral("--demo"), QStringLiteral("39.9,116.4") });
            QVERIFY(again.isRunning());
            QVERIFY(again.stop());
        }
        QCOMPARE(peek(service).people, world.people);
    }

    // A position that cannot be read must keep the service from starting at all, not make it fall
    // back on some other point.
    void badPositionRefused()
    {
        ZVServiceFixture service(true, { QStringLiteral("--demo"), QStringLiteral("somewhere") });
        QVERIFY(!service.isRunning());
    }
};

QTEST_MAIN(tst_ServiceDemo)
#include "tst_ServiceDemo.moc"

/*
 * Runs two service instances behind a real nginx and drives one user journey through it over HTTPS
 * and a secure WebSocket. The setup slot makes a certificate, picks the port, starts both
 * instances, writes the nginx configuration from their ports and only then starts nginx, so its
 * steps cannot be reordered freely. The journey sends its calls through the fixture `a`, whose
 * base address setup has pointed at nginx, and checks replies, push messages and final balances.
 * Missing prerequisites skip the test, while a failing service or a changed shipped configuration
 * fails it.
 */
#include "ServiceFixture.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QWebSocket>
#include <QtTest>

#include <memory>

// The deployment of deploy/: nginx (the shipped configuration, on loopback ports) ends TLS
// with a throw-away certificate the client here trusts, and spreads one user journey over two
// instances on one PostgreSQL database: sign-up, the people list, an appointment carried to
// its end, and the push channel through the WebSocket upgrade.
class tst_ServiceBehindNginx : public QObject {
    Q_OBJECT
private:
    using Account = ZVServiceFixture::Account;

    // Declared first and so destroyed last: nginx keeps its configuration, certificate, key, pid
    // file and log in here.
    QTemporaryDir dir;
    std::unique_ptr<ZVServiceFixture> a;
    std::unique_ptr<ZVServiceFixture> b;
    QProcess nginx;
    quint16 port = 0;

    // Ends with a slash because request paths such as "Api/user_login" have none in front. It is
    // meaningful only once `port` is set.
    QString base() const { return QStringLiteral("https://127.0.0.1:%1/").arg(port); }
    // A reply without a numeric status reads as -1, so an empty or malformed reply can never pass
    // for the success value 0.
    static int status(const QJsonObject &reply) { return reply.value(QStringLiteral("status")).toInt(-1); }

    // Listening on port 0 lets the system choose an unused port. The probe closes on return, which
    // frees the port for nginx to bind; 0 means that listening failed.
    static quint16 freePort()
    {
        QTcpServer probe;
        return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
    }
    static bool run(const QString &program, const QStringList &args)
    {
        QProcess p;
        p.start(program, args);
        // A program that cannot be started, runs longer than 30 seconds, crashes or exits with a
        // non-zero code gives false in each case.
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // The shipped configuration with this test's ports and certificate, inside a minimal main file.
    bool writeConfig(QString *why)
    {
        QFile shipped(QStringLiteral(ZV_SOURCE_DIR "/deploy/zelvo-nginx.conf"));
        if (!shipped.open(QIODevice::ReadOnly)) {
            *why = QStringLiteral("deploy/zelvo-nginx.conf is missing");
            return false;
        }
        QString site = QString::fromUtf8(shipped.readAll());
        const auto swap = [&](const QString &from, const QString &to) {
            if (!site.contains(from))
                *why = QStringLiteral("deploy/zelvo-nginx.conf has no \"%1\"").arg(from);
            site.replace(from, to);
        };
        swap(QStringLiteral("server 127.0.0.1:8481;"), QStringLiteral("server 127.0.0.1:%1;").arg(a->port()));
        swap(QStringLiteral("server 127.0.0.1:8482;"), QStringLiteral("server 127.0.0.1:%1;").arg(b->port()));
        swap(QStringLiteral("listen 443 ssl;"), QStringLiteral("listen 127.0.0.1:%1 ssl;").arg(port));
        swap(QStringLiteral("/etc/ssl/zelvo/fullchain.pem"), dir.filePath(QStringLiteral("cert.pem")));
        swap(QStringLiteral("/etc/ssl/zelvo/privkey.pem"), dir.filePath(QStringLiteral("key.pem")));
        if (!why->isEmpty())
            return false;
        // nginx gets its temporary paths below the test directory, so it needs no write access to
        // system directories.
        const QString temp = dir.filePath(QStringLiteral("tmp"));
        // With daemon and master process off, nginx stays the very process that QProcess started,
        // so state() and terminate() act on it directly. The three-argument arg() fills all places
        // in one pass, so a percent sign followed by a digit inside the site text is not taken for
        // a placeholder.
        const QString main = QStringLiteral(
            "daemon off;\nmaster_process off;\npid %1/nginx.pid;\nerror_log %1/error.log;\nevents {}\nhttp {\n"
            "access_log off;\nclient_body_temp_path %2/body;\nproxy_temp_path %2/proxy;\nfastcgi_temp_path %2/fcgi;\n"
            "uwsgi_temp_path %2/uwsgi;\nscgi_temp_path %2/scgi;\n%3\n}\n")
                                 .arg(dir.path(), temp, site);
        QFile out(dir.filePath(QStringLiteral("nginx.conf")));
        // The parent directory must exist before nginx starts, as nginx creates only the last
        // level of each temporary path itself.
        return QDir().mkpath(temp) && out.open(QIODevice::WriteOnly) && out.write(main.toUtf8()) > 0;
    }

    QJsonObject post(const QString &path, const ZVServiceFixture::Params &params, const QString &token = {})
    {
        return a->post(path, params, token);
    }

    // The date is taken in Shanghai time, not in that of the test machine. At 17:00 UTC on the 1st
    // it is already 01:00 on the 2nd there, so the result is the 3rd.
    QString shanghaiTomorrow() const
    {
        return QDateTime::currentDateTimeUtc()
            .toTimeZone(QTimeZone(QByteArrayLiteral("Asia/Shanghai")))
            .date()
            .addDays(1)
            .toString(QStringLiteral("yyyy-MM-dd"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!ZVServiceFixture::onPostgres())
            QSKIP("several instances behind nginx share a PostgreSQL database; SQLite serves one instance");
        // Given a path list, findExecutable searches that list and not PATH.
        const QString nginxBinary
            = QStandardPaths::findExecutable(QStringLiteral("nginx"), { QStringLiteral("/usr/sbin") });
        if (nginxBinary.isEmpty())
            QSKIP("nginx is not installed (Debian package nginx)");
        // The key is left without a passphrase so that nginx can load it unattended. The address
        // stands in subjectAltName because the client connects to an IP address and checks the
        // certificate against it.
        if (!run(QStringLiteral("openssl"),
                { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                    QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                    QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"),
                    dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                    dir.filePath(QStringLiteral("cert.pem")) }))
            QSKIP("openssl cannot make a test certificate");
        // The client trusts the throw-away certificate, as a device would trust the real one.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(QSslCertificate::fromPath(dir.filePath(QStringLiteral("cert.pem"))));
        QSslConfiguration::setDefaultConfiguration(tls);

        // The port is fixed before the instances start, because both receive the public address,
        // port included, on their command line.
        port = freePort();
        const QStringList behind { QStringLiteral("--public-base"), base() };
        a = std::make_unique<ZVServiceFixture>(true, behind);
        QVERIFY(a->isRunning());
        // Built from `a`, which therefore has to be running first.
        b = std::make_unique<ZVServiceFixture>(*a, behind);
        QVERIFY(b->isRunning());
        QString why;
        QVERIFY2(writeConfig(&why), qPrintable(why));

        nginx.setProcessChannelMode(QProcess::MergedChannels);
        nginx.start(nginxBinary,
            { QStringLiteral("-p"), dir.path(), QStringLiteral("-e"), dir.filePath(QStringLiteral("error.log")),
                QStringLiteral("-c"), dir.filePath(QStringLiteral("nginx.conf")) });
        nginx.waitForStarted(10000);
        // Ready means that a TCP connection to the port succeeds. The wait also ends as soon as
        // nginx has exited, to avoid sitting out the 10 seconds, which is why the state is checked
        // again afterwards.
        const bool up = QTest::qWaitFor(
            [&] {
                if (nginx.state() != QProcess::Running)
                    return true;
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, port);
                return probe.waitForConnected(100);
            },
            10000);
        if (!up || nginx.state() != QProcess::Running) {
            QFile log(dir.filePath(QStringLiteral("error.log")));
            if (!log.open(QIODevice::ReadOnly))
                QSKIP(qPrintable(QStringLiteral("nginx did not start: %1").arg(QString::fromUtf8(nginx.readAll()))));
            QSKIP(qPrintable(QStringLiteral("nginx did not start: %1 %2")
                                 .arg(QString::fromUtf8(nginx.readAll()), QString::fromUtf8(log.readAll()))));
        }
        // From here every helper request of `a` goes through nginx.
        a->setApiBase(base());
    }

    void cleanupTestCase()
    {
        // Also reached when setup skipped early: nginx is then not running and the resets act on
        // empty pointers. Otherwise nginx stops before the instances it forwards to, and `b` goes
        // before the `a` it was built from.
        if (nginx.state() != QProcess::NotRunning) {
            nginx.terminate();
            nginx.waitForFinished(10000);
        }
        b.reset();
        a.reset();
    }

    void journey()
    {
        // Alice's device holds its push channel through nginx's WebSocket upgrade.
        QWebSocket device;
        QString pushToken;
        QStringList alerts;
        // The handlers are connected before open(), so neither the connection nor the first
        // message can be missed. Registering is the device's first message, and the token comes
        // back as the answer.
        connect(&device, &QWebSocket::connected, this,
            [&] { device.sendTextMessage(QStringLiteral("{\"type\":\"register\",\"device\":\"nginx-test\"}")); });
        connect(&device, &QWebSocket::textMessageReceived, this, [&](const QString &text) {
            const QJsonObject m = QJsonDocument::fromJson(text.toUtf8()).object();
            // Whatever is not a token message counts as an alert. Text that is not a JSON object
            // adds an empty string, which the later filter does not match.
            if (m.value(QStringLiteral("type")).toString() == QLatin1String("token"))
                pushToken = m.value(QStringLiteral("token")).toString();
            else
                alerts << m.value(QStringLiteral("payload")).toObject().value(QStringLiteral("user_msg")).toString();
        });
        device.open(QUrl(QStringLiteral("wss://127.0.0.1:%1/push").arg(port)));
        QVERIFY(QTest::qWaitFor([&] { return !pushToken.isEmpty(); }, 10000));

        // Sign-up: check, code, code read back, account; the steps land on either instance.
        const Account alice = a->registerUser(QStringLiteral("13912340001"));
        const Account bob = a->registerUser(QStringLiteral("13912340002"));
        QVERIFY(alice.isValid() && bob.isValid());
        // Logging in again hands over the push token, which did not take part in registration.
        // Alice's later calls use the user token from this reply, not the one in `alice`.
        const QJsonObject login = post(QStringLiteral("Api/user_login"),
            { { QStringLiteral("username"), alice.username },
                { QStringLiteral("password"), QStringLiteral("secret123") }, { QStringLiteral("token"), pushToken } });
        QCOMPARE(status(login), 0);
        const QString aliceToken
            = login.value(QStringLiteral("data")).toObject().value(QStringLiteral("usertoken")).toString();
        QVERIFY(a->creditCoins(bob.uid, 300));
        QVERIFY(a->setPrice(alice.uid, QStringLiteral("100")));

        // The people list: Alice stands in Shanghai, Bob finds her nearby.
        const auto near = [&](const Account &who, const QString &lat, const QString &lng, const QString &token) {
            return post(QStringLiteral("Api/user_near"),
                { { QStringLiteral("uid"), who.uid }, { QStringLiteral("page"), QStringLiteral("1") },
                    { QStringLiteral("lat"), lat }, { QStringLiteral("lng"), lng } },
                token);
        };
        QCOMPARE(status(near(alice, QStringLiteral("31.2304"), QStringLiteral("121.4737"), aliceToken)), 0);
        const QJsonArray people = near(bob, QStringLiteral("31.2310"), QStringLiteral("121.4740"), bob.token)
                                      .value(QStringLiteral("data"))
                                      .toArray();
        QVERIFY(!people.isEmpty());
        QCOMPARE(people.first().toObject().value(QStringLiteral("uid")).toString(), alice.uid);

        // The appointment, from the ask to its end.
        const QString day = shanghaiTomorrow();
        const QJsonObject asked = post(QStringLiteral("Api/dating_event_ask"),
            { { QStringLiteral("uid_ask"), bob.uid }, { QStringLiteral("uid_recv"), alice.uid },
                { QStringLiteral("begindate"), day }, { QStringLiteral("enddate"), day },
                { QStringLiteral("coins"), QStringLiteral("100") },
                { QStringLiteral("content"), QStringLiteral("你好") },
                { QStringLiteral("address"), QStringLiteral("南京路1号") } },
            bob.token);
        QCOMPARE(status(asked), 0);
        // Read as a JSON string; a numeric id would come out empty here.
        const QString eid = asked.value(QStringLiteral("data")).toObject().value(QStringLiteral("id")).toString();
        QVERIFY(QTest::qWaitFor([&] { return !alerts.filter(QStringLiteral("向您发起了约会邀请")).isEmpty(); }, 10000));
        // `who` acts and `other` is the opposite party, so the two swap places with the step: the
        // invited Alice agrees, then Bob, who asked, starts and finishes.
        const auto act = [&](const QString &path, const Account &who, const Account &other, const QString &token) {
            return status(post(path,
                { { QStringLiteral("eid"), eid }, { QStringLiteral("uid"), who.uid },
                    { QStringLiteral("uid_recv"), other.uid } },
                token));
        };
        QCOMPARE(act(QStringLiteral("api/dating_agree"), alice, bob, aliceToken), 0);
        QCOMPARE(act(QStringLiteral("api/dating_start"), bob, alice, bob.token), 0);
        QCOMPARE(act(QStringLiteral("api/dating_finish"), bob, alice, bob.token), 0);
        // Going through QVariant accepts the balance as a JSON number or as a numeric string. A
        // missing value gives 0, which matches neither expected balance.
        const auto coins = [&](const Account &who, const QString &token) {
            return post(QStringLiteral("Api/coins_by_uid"), { { QStringLiteral("uid"), who.uid } }, token)
                .value(QStringLiteral("data"))
                .toObject()
                .value(QStringLiteral("coins"))
                .toVariant()
                .toLongLong();
        };
        // Bob pays the full price, 300 - 100 = 200, while Alice receives 85 of those 100; the
        // remaining 15 do not reach her balance.
        QCOMPARE(coins(bob, bob.token), 200);
        QCOMPARE(coins(alice, aliceToken), 85);
        // Checked at the end because the requests could succeed with a single instance left, so a
        // crash of the other might otherwise go unnoticed.
        QVERIFY(a->isRunning() && b->isRunning());
    }
};

// The macro supplies main() with the application object that the sockets and waits need. The moc
// include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_ServiceBehindNginx)
#include "tst_ServiceBehindNginx.moc"

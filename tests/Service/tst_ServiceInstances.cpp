#include "ServiceFixture.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimeZone>
#include <QUrl>
#include <QWebSocket>
#include <QtTest>

#include <memory>

// Two instances on one PostgreSQL database: a user's push channel on one and the actions of
// the other party on the other still meet, and killing one instance loses nothing it
// acknowledged while the other goes on serving. (SQLite is one instance by design.)
class tst_ServiceInstances : public QObject {
    Q_OBJECT
private:
    using Account = ZVServiceFixture::Account;
    using Params = ZVServiceFixture::Params;

    std::unique_ptr<ZVServiceFixture> a;
    std::unique_ptr<ZVServiceFixture> b;
    int nextNumber = 1;

    QString freshNumber() { return QStringLiteral("135%1").arg(nextNumber++, 8, 10, QLatin1Char('0')); }
    static int status(const QJsonObject &reply) { return reply.value(QStringLiteral("status")).toInt(-1); }

    static QString shanghaiTomorrow()
    {
        return QDateTime::currentDateTimeUtc()
            .toTimeZone(QTimeZone(QByteArrayLiteral("Asia/Shanghai")))
            .date()
            .addDays(1)
            .toString(QStringLiteral("yyyy-MM-dd"));
    }
    static Params askParams(const Account &asker, const Account &receiver, const QString &coins)
    {
        const QString day = shanghaiTomorrow();
        return { { QStringLiteral("uid_ask"), asker.uid }, { QStringLiteral("uid_recv"), receiver.uid },
            { QStringLiteral("begindate"), day }, { QStringLiteral("enddate"), day },
            { QStringLiteral("coins"), coins }, { QStringLiteral("content"), QStringLiteral("你好") },
            { QStringLiteral("address"), QStringLiteral("南京路1号") } };
    }

    // One device's end of the push channel.
    struct Device {
        QWebSocket socket;
        QStringList alerts;
        QString token;
        explicit Device(quint16 port)
        {
            QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
                const QJsonObject m = QJsonDocument::fromJson(text.toUtf8()).object();
                if (m.value(QStringLiteral("type")).toString() == QLatin1String("token"))
                    token = m.value(QStringLiteral("token")).toString();
                else if (m.value(QStringLiteral("type")).toString() == QLatin1String("push"))
                    alerts
                        << m.value(QStringLiteral("payload")).toObject().value(QStringLiteral("user_msg")).toString();
            });
            QObject::connect(&socket, &QWebSocket::connected, [this] {
                socket.sendTextMessage(
                    QStringLiteral("{\"type\":\"register\",\"device\":\"dev-%1\"}").arg(quintptr(this), 0, 16));
            });
            socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/push").arg(port)));
        }
        bool waitForAlert(const QString &part)
        {
            return QTest::qWaitFor(
                [&] {
                    for (const QString &alert : std::as_const(alerts)) {
                        if (alert.contains(part))
                            return true;
                    }
                    return false;
                },
                10000);
        }
    };

    // Registers on `s` and logs in, binding the push token of `device` (which may be held by
    // the other instance).
    Account signUp(ZVServiceFixture &s, Device *device, qint64 coins = 0)
    {
        const QString number = freshNumber();
        const Account registered = s.registerUser(number);
        if (!registered.isValid() || (coins > 0 && !s.creditCoins(registered.uid, coins))
            || !s.setPrice(registered.uid, QStringLiteral("100")))
            return {};
        if (!device)
            return registered;
        if (!QTest::qWaitFor([device] { return !device->token.isEmpty(); }, 10000))
            return {};
        const QJsonObject data = s.post(QStringLiteral("Api/user_login"),
                                      { { QStringLiteral("username"), number },
                                          { QStringLiteral("password"), QStringLiteral("secret123") },
                                          { QStringLiteral("token"), device->token } })
                                     .value(QStringLiteral("data"))
                                     .toObject();
        return { data.value(QStringLiteral("uid")).toString(), data.value(QStringLiteral("usertoken")).toString(),
            number };
    }

private Q_SLOTS:
    void init()
    {
        if (!ZVServiceFixture::onPostgres())
            QSKIP("several instances share a PostgreSQL database; SQLite serves one instance");
        a = std::make_unique<ZVServiceFixture>();
        QVERIFY(a->isRunning());
        b = std::make_unique<ZVServiceFixture>(*a, QStringList());
        QVERIFY(b->isRunning());
    }
    void cleanup()
    {
        b.reset();
        a.reset();
    }

    void pushesAndChatsCross()
    {
        // Alice's device is connected to A, Bob's to B; each logs in on the other instance.
        Device aliceDevice(a->port());
        Device bobDevice(b->port());
        const Account alice = signUp(*b, &aliceDevice);
        const Account bob = signUp(*a, &bobDevice, 500);
        QVERIFY(alice.isValid() && bob.isValid());

        const QJsonObject asked
            = b->post(QStringLiteral("Api/dating_event_ask"), askParams(bob, alice, QStringLiteral("100")), bob.token);
        QCOMPARE(status(asked), 0);
        const QString eid = asked.value(QStringLiteral("data")).toObject().value(QStringLiteral("id")).toString();
        QVERIFY(aliceDevice.waitForAlert(QStringLiteral("向您发起了约会邀请")));

        QCOMPARE(status(a->post(QStringLiteral("api/dating_agree"),
                     { { QStringLiteral("eid"), eid }, { QStringLiteral("uid"), alice.uid },
                         { QStringLiteral("uid_recv"), bob.uid } },
                     alice.token)),
            0);
        QVERIFY(bobDevice.waitForAlert(QStringLiteral("接受了您的约会邀请")));

        // A chat each way, each written on the instance the writer's device is not on.
        QCOMPARE(
            status(b->post(QStringLiteral("Api/chat"),
                { { QStringLiteral("eid"), eid }, { QStringLiteral("uid_to"), alice.uid },
                    { QStringLiteral("uid_from"), bob.uid }, { QStringLiteral("message"), QStringLiteral("几点到") } },
                alice.token)),
            0);
        QVERIFY(bobDevice.waitForAlert(QStringLiteral("几点到")));
        QCOMPARE(
            status(a->post(QStringLiteral("Api/chat"),
                { { QStringLiteral("eid"), eid }, { QStringLiteral("uid_to"), bob.uid },
                    { QStringLiteral("uid_from"), alice.uid }, { QStringLiteral("message"), QStringLiteral("两点") } },
                bob.token)),
            0);
        QVERIFY(aliceDevice.waitForAlert(QStringLiteral("两点")));
        const QJsonObject chats = b->post(QStringLiteral("Api/chat_info"),
            { { QStringLiteral("eid"), eid }, { QStringLiteral("uid"), alice.uid } }, alice.token);
        QCOMPARE(chats.value(QStringLiteral("chats")).toArray().size(), 2);

        // Each alert went to its device once, though two instances heard of it.
        QTest::qWait(300);
        QCOMPARE(aliceDevice.alerts.filter(QStringLiteral("两点")).size(), 1);
        QCOMPARE(bobDevice.alerts.filter(QStringLiteral("几点到")).size(), 1);
    }

    // The server ending every connection (a restart, say) costs each instance the one request
    // that found its connection gone, not its service.
    void survivesLostDatabaseConnections()
    {
        const Account alice = signUp(*a, nullptr);
        QVERIFY(alice.isValid());
        {
            QSqlDatabase db = a->openDatabase(QStringLiteral("terminate"));
            QVERIFY(db.isOpen());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE "
                                          "datname = current_database() AND application_name LIKE 'zelvo-service-%'")));
            QVERIFY(q.next() && q.value(0).toInt() >= 4); // two instances, each a connection and a listener
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("terminate"));
        for (ZVServiceFixture *s : { a.get(), b.get() }) {
            int failures = 0;
            QJsonObject reply;
            for (int i = 0; i < 3; ++i) {
                reply = s->post(QStringLiteral("Api/user_info"), { { QStringLiteral("uid"), alice.uid } }, alice.token);
                failures += status(reply) != 0;
            }
            QCOMPARE(status(reply), 0);
            QVERIFY(failures <= 1);
            QVERIFY(s->isRunning());
        }
    }

    // Two instances starting together with --demo on one database seed one demo world.
    void demoWorldSeededOnce()
    {
        QProcess first, second;
        for (QProcess *p : { &first, &second }) {
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QStringLiteral(ZV_SERVICE_BINARY),
                { QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--data-dir"), a->dataDir(),
                    QStringLiteral("--database"), a->databaseUrl(), QStringLiteral("--demo"),
                    QStringLiteral("31.2304,121.4737") });
        }
        QByteArray out1, out2;
        QVERIFY(QTest::qWaitFor(
            [&] {
                out1 += first.readAllStandardOutput();
                out2 += second.readAllStandardOutput();
                const bool up = out1.contains("listening") && out2.contains("listening");
                return up || first.state() == QProcess::NotRunning || second.state() == QProcess::NotRunning;
            },
            60000));
        QVERIFY(out1.contains("listening"));
        QVERIFY(out2.contains("listening"));
        for (QProcess *p : { &first, &second }) {
            p->terminate();
            QVERIFY(p->waitForFinished(10000));
            QCOMPARE(p->exitCode(), 0);
        }
        QSqlDatabase db = a->openDatabase(QStringLiteral("demo"), true);
        QVERIFY(db.isOpen());
        {
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM demo_people")) && q.next());
            QCOMPARE(q.value(0).toInt(), 72);
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("demo"));
    }

    // Asked for a code on both instances at once, a number still gets one code a minute.
    void oneSmsCodeAcrossInstances()
    {
        QNetworkAccessManager network;
        QStringList infos;
        int pending = 0;
        for (int i = 0; i < 8; ++i) {
            const QString number = QStringLiteral("1358800000%1").arg(i / 2);
            ZVServiceFixture &s = i % 2 ? *a : *b;
            QNetworkRequest request(QUrl(s.apiBase() + QStringLiteral("Api/user_sms?")
                + ZVServiceFixture::commonQuery(QString()) + QStringLiteral("&username=") + number));
            QNetworkReply *reply = network.get(request);
            ++pending;
            connect(reply, &QNetworkReply::finished, this, [&, reply] {
                --pending;
                infos << QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("info")).toString();
                reply->deleteLater();
            });
        }
        QVERIFY(QTest::qWaitFor([&] { return pending == 0; }, 20000));
        QCOMPARE(infos.count(QStringLiteral("验证码已发送")), 4);
        QCOMPARE(infos.count(QStringLiteral("验证码发送过于频繁，请60秒后再试")), 4);
    }

    void killedInstanceLosesNothingAcknowledged()
    {
        constexpr int Pairs = 12;
        QList<QPair<Account, Account>> pairs;
        qint64 credited = 0;
        for (int i = 0; i < Pairs; ++i) {
            ZVServiceFixture &s = i % 2 ? *a : *b;
            const Account asker = signUp(s, nullptr, 1000);
            const Account receiver = signUp(s, nullptr);
            QVERIFY(asker.isValid() && receiver.isValid());
            credited += 1000;
            pairs.append({ asker, receiver });
        }

        // Every asker asks several times, half of the requests to each instance; A is killed
        // while they are under way.
        QNetworkAccessManager network;
        struct Answer {
            int pair;
            QJsonObject reply;
        };
        QList<Answer> answers;
        int pending = 0;
        for (int round = 0; round < 4; ++round) {
            for (int i = 0; i < Pairs; ++i) {
                ZVServiceFixture &s = (i + round) % 2 ? *a : *b;
                const auto &[asker, receiver] = pairs[i];
                QByteArray body;
                for (const auto &[name, value] : askParams(asker, receiver, QStringLiteral("100")))
                    body += (body.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(name) + '='
                        + QUrl::toPercentEncoding(value);
                QNetworkRequest request(QUrl(s.apiBase() + QStringLiteral("Api/dating_event_ask?")
                    + ZVServiceFixture::commonQuery(asker.token)));
                request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
                request.setTransferTimeout(20000);
                QNetworkReply *reply = network.post(request, body);
                ++pending;
                connect(reply, &QNetworkReply::finished, this, [&, reply, i] {
                    --pending;
                    answers.append({ i, QJsonDocument::fromJson(reply->readAll()).object() });
                    reply->deleteLater();
                });
            }
        }
        QVERIFY(QTest::qWaitFor([&] { return answers.size() >= 8; }, 20000));
        a->kill();
        QVERIFY(QTest::qWaitFor([&] { return pending == 0; }, 30000));

        // Every acknowledged ask is stored, with its price in escrow.
        QSqlDatabase db = b->openDatabase(QStringLiteral("books"), true);
        QVERIFY(db.isOpen());
        const auto value = [&](const QString &sql, const QVariantList &binds = {}) {
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant &v : binds)
                q.addBindValue(v);
            return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
        };
        int acknowledged = 0;
        QString lastEid;
        for (const Answer &answer : std::as_const(answers)) {
            if (status(answer.reply) != 0)
                continue;
            ++acknowledged;
            lastEid = answer.reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("id")).toString();
            QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM appointments WHERE id = ? AND state = '0'"),
                         { lastEid.toLongLong() }),
                1);
            QCOMPARE(value(QStringLiteral("SELECT balance FROM coin_accounts WHERE account = ?"),
                         { QStringLiteral("escrow:") + lastEid }),
                100);
        }
        QVERIFY(acknowledged >= 8);
        QCOMPARE(value(QStringLiteral("SELECT SUM(balance) FROM coin_accounts")), credited);

        // B goes on serving, the appointments A made included.
        QVERIFY(b->isRunning());
        const qint64 receiverOfLast
            = value(QStringLiteral("SELECT uid_recv FROM appointments WHERE id = ?"), { lastEid.toLongLong() });
        Account receiver;
        for (const auto &[asker, r] : std::as_const(pairs)) {
            if (r.uid.toLongLong() == receiverOfLast)
                receiver = r;
        }
        QVERIFY(receiver.isValid());
        QCOMPARE(status(b->post(QStringLiteral("api/dating_agree"),
                     { { QStringLiteral("eid"), lastEid }, { QStringLiteral("uid"), receiver.uid } }, receiver.token)),
            0);
        QVERIFY(signUp(*b, nullptr).isValid());
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("books"));
    }
};

QTEST_MAIN(tst_ServiceInstances)
#include "tst_ServiceInstances.moc"

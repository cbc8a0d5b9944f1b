/*
 * Runs the service as a separate process, drives it over HTTP and compares replies, appointment
 * states and coin balances with worked-out expectations. Most tests share one running service, so
 * they register fresh accounts and compare shared totals as differences instead of absolute
 * values. A test usually takes a pair of users from `pairIn`, which walks a new appointment to a
 * wanted state, then sends one more step through `act` and reads the result back with `state`,
 * `coins` or `Books`. Tests that move the clock, upgrade a data folder or need extra start options
 * run a service of their own.
 */
#include "ServiceFixture.h"

#include <QDateTime>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimeZone>
#include <QUrl>
#include <QtTest>

// The appointment book and the coins over real HTTP: every action from every state by each
// party, the coins after each path, lapses, the price check, refunds, chat, the lists, the
// admin settlement, the payment page and a concurrent run that must keep the books balanced.
class tst_ServiceAppointments : public QObject {
    Q_OBJECT
private:
    using Account = ZVServiceFixture::Account;
    // The two parties and the appointment id as the service printed it. An empty `eid` means the
    // appointment could not be brought to the wanted state, so callers of `pairIn` check it before
    // going on.
    struct Pair {
        Account asker;
        Account receiver;
        QString eid;
    };

    // Owned by this class: made in `initTestCase`, deleted in `cleanupTestCase`. What one test
    // writes to its books is still there for the next.
    ZVServiceFixture *service = nullptr;
    // Not reset between tests, since two tests handing out the same number would clash in the
    // shared service.
    int nextNumber = 1;

    // Pads the counter to eight digits behind the prefix, giving eleven in total: counter 1
    // becomes 13700000001. The unknown account 13000000000 of the payment tests lies outside this
    // range.
    QString freshNumber() { return QStringLiteral("137%1").arg(nextNumber++, 8, 10, QLatin1Char('0')); }

    // A reply without a numeric `status` reads as -1, so a missing or broken answer cannot pass
    // for the success value 0.
    static int status(const QJsonObject &reply) { return reply.value(QStringLiteral("status")).toInt(-1); }
    static QString info(const QJsonObject &reply) { return reply.value(QStringLiteral("info")).toString(); }
    // Gives an empty object when `data` is missing or an array. The list calls answer with an
    // array and are therefore read with `toArray` where they are used.
    static QJsonObject data(const QJsonObject &reply) { return reply.value(QStringLiteral("data")).toObject(); }

    // The calendar day in Shanghai, `plus` days from today, in the form the service takes.
    // Invitations are judged by the Shanghai day, so the local date of the test machine would be
    // wrong for part of the day elsewhere: at 17:00 UTC it is already 01:00 of the next day there.
    static QString shanghaiDay(int plus = 0)
    {
        // Starts from UTC so that the time zone set on the machine has no influence on the result.
        return QDateTime::currentDateTimeUtc()
            .toTimeZone(QTimeZone(QByteArrayLiteral("Asia/Shanghai")))
            .date()
            .addDays(plus)
            .toString(QStringLiteral("yyyy-MM-dd"));
    }

    // Registers an account, gives it a balance and sets what others pay to ask it out. On failure
    // it returns an invalid account, and the request made with it then fails the calling test.
    Account user(ZVServiceFixture &s, qint64 coins, const QString &price = QStringLiteral("100"))
    {
        const Account a = s.registerUser(freshNumber());
        // With 0 coins no credit is made and the account keeps what registration gave it, which is
        // 500 on a service started with `--demo`. The price is set even when it is empty or "0":
        // empty means that nobody can ask, while "0" is a free appointment.
        if (!a.isValid() || (coins > 0 && !s.creditCoins(a.uid, coins)) || !s.setPrice(a.uid, price))
            return {};
        return a;
    }

    // A complete, acceptable invitation. Tests of bad input start from this and change one field,
    // so a refusal can be put down to that field. Both dates get the same day because the service
    // refuses an end day that differs from the begin day.
    static ZVServiceFixture::Params askParams(
        const Account &asker, const Account &receiver, const QString &coins, const QString &day = shanghaiDay(1))
    {
        return { { QStringLiteral("uid_ask"), asker.uid }, { QStringLiteral("uid_recv"), receiver.uid },
            { QStringLiteral("city"), QStringLiteral("上海") }, { QStringLiteral("item"), QStringLiteral("吃饭") },
            { QStringLiteral("place"), QStringLiteral("餐厅") },
            { QStringLiteral("begintime"), QStringLiteral("14:00:00") },
            { QStringLiteral("endtime"), QStringLiteral("18:00:00") }, { QStringLiteral("begindate"), day },
            { QStringLiteral("enddate"), day }, { QStringLiteral("coins"), coins },
            { QStringLiteral("content"), QStringLiteral("你好") },
            { QStringLiteral("address"), QStringLiteral("南京路1号") } };
    }

    // Sends the invitation with the asker's token. `coins` is the price the asker's client
    // believes in, not an offer: it has to match the receiver's current price or the request is
    // refused with status 1.
    static QJsonObject ask(ZVServiceFixture &s, const Account &asker, const Account &receiver,
        const QString &coins = QStringLiteral("100"), const QString &day = shanghaiDay(1))
    {
        return s.post(QStringLiteral("Api/dating_event_ask"), askParams(asker, receiver, coins, day), asker.token);
    }

    // One action of the state table by `who` on `p`'s appointment.
    static QJsonObject act(ZVServiceFixture &s, const QString &action, const Pair &p, const Account &who,
        const QString &refund = QStringLiteral("10"))
    {
        // The party opposite to `who`. For a stranger this comes out as the asker, so the request
        // is still well formed and is refused for who sent it.
        const QString other = who.uid == p.asker.uid ? p.receiver.uid : p.asker.uid;
        // `eventid` carries the reason as text and `back_coins` the refund asked for. The same
        // reason comes back as `back_content` in the lists. `uid_ask` is the sender even when that
        // is the receiver or a stranger, so the request agrees with its token and the role check
        // is what gets tested.
        if (action == QLatin1String("failAsk")) {
            return s.post(QStringLiteral("api/dating_failByAsk"),
                { { QStringLiteral("uid_ask"), who.uid }, { QStringLiteral("eid"), p.eid },
                    { QStringLiteral("fail_type"), QStringLiteral("0") },
                    { QStringLiteral("eventid"), QStringLiteral("对方没有来") },
                    { QStringLiteral("back_coins"), refund }, { QStringLiteral("uid_recv"), p.receiver.uid },
                    { QStringLiteral("is_deal"), QStringLiteral("0") } },
                who.token);
        }
        // Both answers to a reported failure use one address and differ in `status`: 1 accepts the
        // split, 2 disputes it. No user is named in the request, so the token alone says who is
        // answering.
        if (action == QLatin1String("failAccept") || action == QLatin1String("failDispute")) {
            return s.post(QStringLiteral("Api/dating_failByRecv"),
                { { QStringLiteral("eid"), p.eid }, { QStringLiteral("back_content"), QStringLiteral("理由") },
                    { QStringLiteral("status"),
                        action == QLatin1String("failAccept") ? QStringLiteral("1") : QStringLiteral("2") } },
                who.token);
        }
        // The remaining actions (agree, refuse, start, finish) carry their name in the path and
        // share one set of fields.
        const QString path = QStringLiteral("api/dating_") + action;
        return s.post(path,
            { { QStringLiteral("eid"), p.eid }, { QStringLiteral("uid"), who.uid },
                { QStringLiteral("uid_recv"), other } },
            who.token);
    }

    // Finds the appointment as its asker sees it. An unknown id gives an empty object, whose state
    // reads as an empty string and so equals none of the states 0 to 6.
    static QJsonObject appointment(ZVServiceFixture &s, const Pair &p)
    {
        // Asks for 100 entries, the largest page the list accepts; 101 is refused. An asker with
        // more than 100 newer appointments would no longer find an old one here, so keep the
        // askers fresh.
        const QJsonArray list
            = s.post(QStringLiteral("Api/user_my_dating"),
                   { { QStringLiteral("uid"), p.asker.uid }, { QStringLiteral("page"), QStringLiteral("1") },
                       { QStringLiteral("limit"), QStringLiteral("100") } },
                   p.asker.token)
                  .value(QStringLiteral("data"))
                  .toArray();
        for (const QJsonValue &v : list) {
            if (v.toObject().value(QStringLiteral("id")).toString() == p.eid)
                return v.toObject();
        }
        return {};
    }
    // Reads the state back from the service instead of trusting the reply to the action, so a step
    // that reports success without storing it is noticed.
    static QString state(ZVServiceFixture &s, const Pair &p)
    {
        return appointment(s, p).value(QStringLiteral("state")).toString();
    }

    // The balance as the owner sees it through the API, or -1 when the request fails or the number
    // is missing. No expected balance in these tests is negative, so a failure cannot match by
    // accident.
    static qint64 coins(ZVServiceFixture &s, const Account &a)
    {
        const QJsonObject r = s.post(QStringLiteral("Api/coins_by_uid"), { { QStringLiteral("uid"), a.uid } }, a.token);
        return status(r) == 0 ? data(r).value(QStringLiteral("coins")).toInteger(-1) : -1;
    }

    // A fresh asker (1000 coins) and receiver (price `price`) with an appointment in `target`.
    Pair pairIn(ZVServiceFixture &s, const QString &target, const QString &price = QStringLiteral("100"))
    {
        // The asker's 1000 coins cover the price and leave a known remainder: at the default price
        // 900 stay in the wallet while the appointment is open.
        Pair p { user(s, 1000), user(s, 0, price), {} };
        const QJsonObject asked = ask(s, p.asker, p.receiver, price);
        p.eid = data(asked).value(QStringLiteral("id")).toString();
        // Captures the pair by reference, so the steps use the `eid` read from the reply above.
        const auto run = [&](const QString &action, const Account &who, const QString &refund = QStringLiteral("10")) {
            return status(act(s, action, p, who, refund)) == 0;
        };
        // From here each step runs only if the ones before it succeeded, because `ok &&` stops the
        // chain. State 0 needs no step beyond the invitation itself.
        bool ok = status(asked) == 0;
        if (target == QLatin1String("4"))
            ok = ok && run(QStringLiteral("refuse"), p.receiver);
        // States 2, 3, 5 and 6 are reached through an accepted appointment. For "6" the whole path
        // is ask, agree, failAsk with a refund of 10, failDispute.
        if (QStringList { "1", "2", "3", "5", "6" }.contains(target))
            ok = ok && run(QStringLiteral("agree"), p.receiver);
        // The start is left out for 3 and 6: a failure can be reported from state 1 as well as
        // from 2, and the shorter path is used.
        if (target == QLatin1String("2") || target == QLatin1String("5"))
            ok = ok && run(QStringLiteral("start"), p.asker);
        if (target == QLatin1String("5"))
            ok = ok && run(QStringLiteral("finish"), p.asker);
        // The refund must be above 0 here. With 0 the appointment would close at once in state 4
        // and never wait for the receiver.
        if (target == QLatin1String("3") || target == QLatin1String("6"))
            ok = ok && run(QStringLiteral("failAsk"), p.asker);
        if (target == QLatin1String("6"))
            ok = ok && run(QStringLiteral("failDispute"), p.receiver);
        // Compares with the stored state too, so a table test never starts from a state it did not
        // mean. Clearing the id is the signal callers look for.
        if (!ok || state(s, p) != target)
            p.eid.clear();
        return p;
    }

    // The service's own books, read from its database file.
    struct Books {
        // Held for the life of the object under the connection name "books". Only one `Books` may
        // exist at a time, since a second one would take over the same name.
        QSqlDatabase db;
        explicit Books(const ZVServiceFixture &service) { db = service.openDatabase(QStringLiteral("books"), true); }
        // The handle has to be let go before the connection is removed, otherwise Qt warns that
        // the connection is still in use. Doing this in the destructor also covers a test that
        // leaves early through a failed `QCOMPARE`.
        ~Books()
        {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("books"));
        }
        // Runs a query and returns the first column of its first row as an integer. The binds fill
        // the question marks in order. An SQL error or an empty result gives -1.
        qint64 value(const QString &sql, const QVariantList &binds = {})
        {
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant &b : binds)
                q.addBindValue(b);
            if (!q.exec() || !q.next())
                return -1;
            return q.value(0).toLongLong();
        }
        // What the service has earned across its appointments so far. The sum is wrapped in
        // COALESCE so that 0 comes back before the first fee is booked.
        qint64 fee()
        {
            return value(QStringLiteral("SELECT COALESCE(SUM(balance), 0) FROM coin_accounts WHERE account = 'fee'"));
        }
        // Coins held for one appointment, in an account named after its id, such as "escrow:12"
        // for id 12. Reads 0 once they are paid out or when there was nothing to hold.
        qint64 escrow(const QString &eid)
        {
            return value(QStringLiteral("SELECT COALESCE(SUM(balance), 0) FROM coin_accounts WHERE account = ?"),
                { QStringLiteral("escrow:") + eid });
        }
    };

    // Runs the service binary as `admin` on the store the running service uses, so both processes
    // work on the same books. Returns the exit code; the tests expect 0 for done, 1 for refused
    // and 2 for an unknown command.
    int runAdmin(const QStringList &args, QByteArray *out = nullptr)
    {
        QProcess admin;
        // The store is given either as a data folder or, when the fixture runs on a database
        // server, as its URL. Passing the wrong one would make the command look at other books
        // than the test.
        QStringList store { QStringLiteral("--data-dir"), service->dataDir() };
        if (!service->databaseUrl().isEmpty())
            store = QStringList { QStringLiteral("--database"), service->databaseUrl() };
        admin.start(QStringLiteral(ZV_SERVICE_BINARY), QStringList { QStringLiteral("admin") } + store + args);
        // Also false when the binary could not be started. The result is then -1, like after a
        // crash, and no test takes that for a refusal.
        if (!admin.waitForFinished(20000))
            return -1;
        if (out)
            *out = admin.readAllStandardOutput();
        return admin.exitStatus() == QProcess::NormalExit ? admin.exitCode() : -1;
    }

private Q_SLOTS:
    // Qt Test runs this before the other slots and skips them if it fails, so they can use
    // `service` without testing the pointer.
    void initTestCase()
    {
        service = new ZVServiceFixture;
        QVERIFY(service->isRunning());
    }
    void cleanupTestCase()
    {
        // Stops the service explicitly before deleting it, so that a bad shutdown is reported as a
        // failed test.
        QVERIFY(service->stop());
        delete service;
    }

    // Builds the full product of 7 states, 7 actions and 3 callers, 147 rows in all. Eight of them
    // are legal; the rest must be refused.
    void transitions_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("by");
        QTest::addColumn<QString>("to"); // empty: refused, state unchanged

        // Keys read state/action/caller. States 4 and 5 have no entry as a starting point, so they
        // are final, and the stranger has none at all. A new legal step is added here and nowhere
        // else in this table.
        const QMap<QString, QString> legal {
            { QStringLiteral("0/agree/receiver"), QStringLiteral("1") },
            { QStringLiteral("0/refuse/receiver"), QStringLiteral("4") },
            { QStringLiteral("1/start/asker"), QStringLiteral("2") },
            { QStringLiteral("2/finish/asker"), QStringLiteral("5") },
            { QStringLiteral("1/failAsk/asker"), QStringLiteral("3") },
            { QStringLiteral("2/failAsk/asker"), QStringLiteral("3") },
            { QStringLiteral("3/failAccept/receiver"), QStringLiteral("4") },
            { QStringLiteral("3/failDispute/receiver"), QStringLiteral("6") },
        };
        // State numbers as the service stores them: 0 invited, 1 accepted, 2 started, 3 failure
        // reported, 4 closed without a finish, 5 finished, 6 disputed.
        for (const char *from : { "0", "1", "2", "3", "4", "5", "6" }) {
            for (const char *action :
                { "agree", "refuse", "start", "finish", "failAsk", "failAccept", "failDispute" }) {
                for (const char *by : { "asker", "receiver", "stranger" }) {
                    const QString key = QStringLiteral("%1/%2/%3").arg(from, action, by);
                    // A key that is missing from `legal` gives an empty `to`, which `transitions`
                    // reads as refused. "1/start/asker" expects 2, while "1/start/receiver"
                    // expects no change.
                    QTest::newRow(qPrintable(key)) << from << action << by << legal.value(key);
                }
            }
        }
    }
    void transitions()
    {
        QFETCH(QString, from);
        QFETCH(QString, action);
        QFETCH(QString, by);
        QFETCH(QString, to);
        const Pair p = pairIn(*service, from);
        QVERIFY(!p.eid.isEmpty());
        // Registered only for the rows that need it, which saves the extra requests in the other
        // two thirds of the table.
        const Account stranger = by == QLatin1String("stranger") ? user(*service, 0) : Account();
        const Account &who = by == QLatin1String("asker") ? p.asker
            : by == QLatin1String("receiver")             ? p.receiver
                                                          : stranger;
        // failAsk goes out with the default refund of 10, so its legal rows end in 3. A refund of
        // 0 would end in 4, which `refundBounds` covers.
        const QJsonObject reply = act(*service, action, p, who);
        if (to.isEmpty()) {
            // The message is checked as well because -1 also counts as "not 0" here: a reply with
            // no usable content has no `info` and still fails the test.
            QVERIFY2(status(reply) != 0, qPrintable(info(reply)));
            QVERIFY(!info(reply).isEmpty());
            QCOMPARE(state(*service, p), from);
        } else {
            QCOMPARE(status(reply), 0);
            QCOMPARE(state(*service, p), to);
            // The three failure actions also report the new state in `event_status`, as a number
            // where the lists use text. The other actions are not checked for it.
            if (action.startsWith(QLatin1String("fail")))
                QCOMPARE(reply.value(QStringLiteral("event_status")).toInt(), to.toInt());
        }
    }

    // In every row what the asker pays equals receiver share plus fee plus escrow, for example 70
    // = 60 + 10 + 0. Keep that balance when adding rows. A step may carry a refund after a colon,
    // as in "failAsk:30".
    void coinsAfterEachPath_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QStringList>("steps"); // after the ask
        QTest::addColumn<qint64>("askerPays");
        QTest::addColumn<qint64>("receiverGets");
        QTest::addColumn<qint64>("feeGets");
        QTest::addColumn<QString>("finalState");
        QTest::addColumn<qint64>("escrow");

        // The price leaves the wallet with the invitation and not with the acceptance: the asker
        // is already 100 short while the escrow holds 100.
        QTest::newRow("waiting") << "100" << QStringList {} << qint64(100) << qint64(0) << qint64(0) << "0"
                                 << qint64(100);
        QTest::newRow("refused") << "100" << QStringList { "refuse" } << qint64(0) << qint64(0) << qint64(0) << "4"
                                 << qint64(0);
        QTest::newRow("finished") << "100" << QStringList { "agree", "start", "finish" } << qint64(100) << qint64(85)
                                  << qint64(15) << "5" << qint64(0);
        // The receiver gets what their screen promised: price x 0.85 as "%.0f" prints it.
        QTest::newRow("finished, 5.95 pays 6") << "7" << QStringList { "agree", "start", "finish" } << qint64(7)
                                               << qint64(6) << qint64(1) << "5" << qint64(0);
        // 10 x 0.85 = 8.5 lies exactly between two whole numbers, and "%.0f" rounds that to the
        // even one, 8. The fee is the remainder, 10 - 8 = 2, and is not rounded on its own, so no
        // coin appears or gets lost.
        QTest::newRow("finished, 8.5 pays 8") << "10" << QStringList { "agree", "start", "finish" } << qint64(10)
                                              << qint64(8) << qint64(2) << "5" << qint64(0);
        QTest::newRow("finished, 9.35 pays 9") << "11" << QStringList { "agree", "start", "finish" } << qint64(11)
                                               << qint64(9) << qint64(2) << "5" << qint64(0);
        QTest::newRow("finished, free") << "0" << QStringList { "agree", "start", "finish" } << qint64(0) << qint64(0)
                                        << qint64(0) << "5" << qint64(0);
        // With no refund the receiver has nothing to lose by the report, so the appointment closes
        // directly and is shared out like a finished one. There is no failAccept step in this
        // path.
        QTest::newRow("failed, no refund") << "100" << QStringList { "agree", "failAsk:0" } << qint64(100) << qint64(85)
                                           << qint64(15) << "4" << qint64(0);
        // 100 - 30 = 70 is left to share: 70 x 0.85 = 59.5 rounds to the even 60, and the fee
        // takes the other 10.
        QTest::newRow("failed, partial refund accepted")
            << "100" << QStringList { "agree", "start", "failAsk:30", "failAccept" } << qint64(70) << qint64(60)
            << qint64(10) << "4" << qint64(0);
        // One coin left is no full refund: the receiver gets it.
        QTest::newRow("failed, one coin left accepted") << "7" << QStringList { "agree", "failAsk:6", "failAccept" }
                                                        << qint64(1) << qint64(1) << qint64(0) << "4" << qint64(0);
        // Nothing is left to share, so neither the receiver nor the fee gets a coin and the asker
        // is back at the starting balance.
        QTest::newRow("failed, full refund accepted") << "100" << QStringList { "agree", "failAsk:100", "failAccept" }
                                                      << qint64(0) << qint64(0) << qint64(0) << "4" << qint64(0);
        // A reported refund moves nothing yet. All 100 coins stay in escrow until the receiver
        // answers, and a dispute, as in the next row, keeps them there.
        QTest::newRow("failure waiting") << "100" << QStringList { "agree", "failAsk:30" } << qint64(100) << qint64(0)
                                         << qint64(0) << "3" << qint64(100);
        QTest::newRow("disputed") << "100" << QStringList { "agree", "failAsk:30", "failDispute" } << qint64(100)
                                  << qint64(0) << qint64(0) << "6" << qint64(100);
    }
    void coinsAfterEachPath()
    {
        QFETCH(QString, price);
        QFETCH(QStringList, steps);
        QFETCH(qint64, askerPays);
        QFETCH(qint64, receiverGets);
        QFETCH(qint64, feeGets);
        QFETCH(QString, finalState);
        QFETCH(qint64, escrow);

        // Stays open for the whole test, next to the running service, and is closed by its
        // destructor.
        Books books(*service);
        // The fee account is shared by all appointments of this service, including those of
        // earlier tests, so only the growth during this test can be compared.
        const qint64 feeBefore = books.fee();
        // Built by hand and not with `pairIn`, since the rows need their own steps. The receiver
        // starts at 0, so the final balance is exactly the share earned.
        Pair p { user(*service, 500), user(*service, 0, price), {} };
        const QJsonObject asked = ask(*service, p.asker, p.receiver, price);
        QCOMPARE(status(asked), 0);
        p.eid = data(asked).value(QStringLiteral("id")).toString();
        for (const QString &step : steps) {
            // "failAsk:30" becomes the action and its refund. A step without a colon falls back to
            // "10", which the other actions do not send.
            const QStringList parts = step.split(QLatin1Char(':'));
            // The receiver makes the four answering steps; start, finish and failAsk belong to the
            // asker. A new receiver action has to be added to this list or it goes out under the
            // wrong token.
            const Account &who = QStringList { "agree", "refuse", "failAccept", "failDispute" }.contains(parts.at(0))
                ? p.receiver
                : p.asker;
            QCOMPARE(status(act(*service, parts.at(0), p, who, parts.value(1, QStringLiteral("10")))), 0);
        }
        QCOMPARE(state(*service, p), finalState);
        QCOMPARE(coins(*service, p.asker), 500 - askerPays);
        QCOMPARE(coins(*service, p.receiver), receiverGets);
        QCOMPARE(books.fee() - feeBefore, feeGets);
        QCOMPARE(books.escrow(p.eid), escrow);
    }

    // The split is fixed when the failure is reported, and the acceptance pays out exactly those
    // figures. For a price of 100 and a refund of 30 that is 30 back, 60 to the receiver and 10 as
    // fee.
    void failureCarriesTheSplit()
    {
        const Pair p = pairIn(*service, QStringLiteral("1"));
        QVERIFY(!p.eid.isEmpty());
        QCOMPARE(status(act(*service, QStringLiteral("failAsk"), p, p.asker, QStringLiteral("30"))), 0);
        // The receiver reads the split in their own list.
        const QJsonArray mine = service
                                    ->post(QStringLiteral("Api/user_dating_me"),
                                        { { QStringLiteral("uid"), p.receiver.uid } }, p.receiver.token)
                                    .value(QStringLiteral("data"))
                                    .toArray();
        // The receiver is a fresh account, so the single entry must be this appointment and no
        // search by id is needed.
        QCOMPARE(mine.size(), 1);
        const QJsonObject a = mine.at(0).toObject();
        QCOMPARE(a.value(QStringLiteral("state")).toString(), QStringLiteral("3"));
        // `toInt` gives 0 for a JSON string, so these checks also hold the amounts to being
        // numbers. `state` above is text in the same object.
        QCOMPARE(a.value(QStringLiteral("back_coins")).toInt(), 30);
        QCOMPARE(a.value(QStringLiteral("recv_user_coins")).toInt(), 60);
        QCOMPARE(a.value(QStringLiteral("zelvo_coins")).toInt(), 10);
        QCOMPARE(a.value(QStringLiteral("back_content")).toString(), QStringLiteral("对方没有来"));

        // The direct answer of the detail screen names the appointment as `id`.
        const QJsonObject answer = service->post(QStringLiteral("Api/dating_failByRecv"),
            { { QStringLiteral("id"), p.eid }, { QStringLiteral("back_content"), QString() },
                { QStringLiteral("status"), QStringLiteral("1") } },
            p.receiver.token);
        QCOMPARE(status(answer), 0);
        QCOMPARE(answer.value(QStringLiteral("event_status")).toInt(), 4);
        // Wallet after paying 100 and getting 30 back: 930. The fee of 10 is not paid on top; it
        // comes out of the 70 that were not returned.
        QCOMPARE(coins(*service, p.asker), 1000 - 100 + 30);
        QCOMPARE(coins(*service, p.receiver), 60);
    }

    // Open failures keep their stored split, so a data folder with old figures has to be corrected
    // by the upgrade, before the receiver answers. The test makes such a folder from a current
    // one, starts the service on it and follows the coins to the end.
    void openFailuresFromBeforeTakeTheShownSplit()
    {
        if (ZVServiceFixture::onPostgres())
            QSKIP("an upgrade of a SQLite data folder");
        // A data folder as the version before left it: one coin of 11 left to the receiver,
        // split with the share rounded down (0 to the receiver, 1 to the fee), which the answer
        // screen reads as a full refund.
        ZVServiceFixture before;
        QVERIFY(before.isRunning());
        // Price 11 with the default refund of 10 leaves one coin, the case where rounding down and
        // rounding to the nearest differ: 0.85 gives 0 or 1.
        const Pair p = pairIn(before, QStringLiteral("3"), QStringLiteral("11"));
        QVERIFY(!p.eid.isEmpty());
        // The service must have let go of the file before it is edited from here.
        QVERIFY(before.stop());
        {
            // The inner block ends the life of the query and the handle before the connection is
            // removed below.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
            db.setDatabaseName(before.dataDir() + QStringLiteral("/zelvo.sqlite"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            // Back to the version before the split (6), undoing the steps that came with and after it.
            for (const char *sql : { "UPDATE appointments SET recv_user_coins = 0, zelvo_coins = 1 WHERE state = '3'",
                     "DROP TABLE push_channels", "ALTER TABLE sms_codes DROP COLUMN dev_code",
                     "DROP TABLE store_credits", "DROP TABLE store_transactions", "DROP INDEX users_city_filter",
                     "DROP INDEX users_sex_filter", "DROP INDEX users_age_filter",
                     "DELETE FROM schema_version WHERE version >= 6" })
                QVERIFY2(q.exec(QLatin1String(sql)), sql);
            // Closed before the next service opens the same file.
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("older"));

        // The version rows from 6 on are gone, so this start runs those upgrade steps again. They
        // would meet their own tables, indexes and columns if these had not been dropped above. An
        // upgrade step added later that creates something needs its undo in that list too.
        ZVServiceFixture after(true, { QStringLiteral("--data-dir"), before.dataDir() });
        QVERIFY(after.isRunning());
        const QJsonObject a = appointment(after, p);
        // The refund the asker named stays as it was; only the division of the remaining coin
        // changes, from 0 and 1 to 1 and 0.
        QCOMPARE(a.value(QStringLiteral("back_coins")).toInt(), 10);
        QCOMPARE(a.value(QStringLiteral("recv_user_coins")).toInt(), 1);
        QCOMPARE(a.value(QStringLiteral("zelvo_coins")).toInt(), 0);
        // Uses the receiver's token from before the restart, so logins must outlive both the
        // restart and the upgrade. The refund argument is not sent for this action.
        QCOMPARE(status(act(after, QStringLiteral("failAccept"), p, p.receiver, {})), 0);
        QCOMPARE(coins(after, p.receiver), 1);
        QCOMPARE(coins(after, p.asker), 1000 - 1);
    }

    // Valid refunds are whole numbers from 0 to the price. 0 closes the appointment at once, while
    // 1 and even the full 100 wait in state 3 for the receiver's answer.
    void refundBounds_data()
    {
        QTest::addColumn<QString>("refund");
        QTest::addColumn<QString>("to"); // empty: refused
        QTest::newRow("none") << "0"
                              << "4";
        QTest::newRow("one") << "1"
                             << "3";
        QTest::newRow("all") << "100"
                             << "3";
        QTest::newRow("above the price") << "101"
                                         << "";
        QTest::newRow("negative") << "-1"
                                  << "";
        QTest::newRow("fraction") << "10.5"
                                  << "";
        QTest::newRow("text") << "abc"
                              << "";
        QTest::newRow("empty") << ""
                               << "";
        // Not trimmed here, although the paging numbers of the lists accept spaces around them.
        QTest::newRow("padded") << " 5"
                                << "";
        // Twenty digits do not fit a 64-bit integer, so the value must be refused and not wrapped
        // or cut into the valid range.
        QTest::newRow("huge") << "99999999999999999999"
                              << "";
    }
    void refundBounds()
    {
        QFETCH(QString, refund);
        QFETCH(QString, to);
        const Pair p = pairIn(*service, QStringLiteral("2"));
        QVERIFY(!p.eid.isEmpty());
        const QJsonObject reply = act(*service, QStringLiteral("failAsk"), p, p.asker, refund);
        if (to.isEmpty()) {
            // A refused refund leaves the appointment under way and its 100 coins held, hence 900
            // in the wallet. The asker can report again with a valid number.
            QCOMPARE(status(reply), 2);
            QCOMPARE(info(reply), QStringLiteral("退款数量须为0到100之间的整数"));
            QCOMPARE(state(*service, p), QStringLiteral("2"));
            QCOMPARE(coins(*service, p.asker), 900);
        } else {
            QCOMPARE(status(reply), 0);
            QCOMPARE(state(*service, p), to);
        }
    }

    // Sends the report by hand with one thing wrong at a time and ends by checking that none of
    // the attempts moved the appointment out of state 1.
    void failureNeedsAReasonAndAFault()
    {
        const Pair p = pairIn(*service, QStringLiteral("1"));
        QVERIFY(!p.eid.isEmpty());
        // The changes below go by position: index 2 is `fail_type`, 3 the reason and 5 the
        // receiver. Adding or moving a field here means adjusting those indexes.
        auto params = ZVServiceFixture::Params { { QStringLiteral("uid_ask"), p.asker.uid },
            { QStringLiteral("eid"), p.eid }, { QStringLiteral("fail_type"), QStringLiteral("0") },
            { QStringLiteral("eventid"), QStringLiteral("  ") }, { QStringLiteral("back_coins"), QStringLiteral("5") },
            { QStringLiteral("uid_recv"), p.receiver.uid } };
        QJsonObject reply = service->post(QStringLiteral("api/dating_failByAsk"), params, p.asker.token);
        QCOMPARE(info(reply), QStringLiteral("请输入失败原因"));
        // Repairs the blank reason first, so that the next refusal must come from the unknown
        // `fail_type` 7.
        params[3].second = QStringLiteral("原因");
        params[2].second = QStringLiteral("7");
        reply = service->post(QStringLiteral("api/dating_failByAsk"), params, p.asker.token);
        QCOMPARE(status(reply), 2);
        // Someone else's appointment named as the other party.
        params[2].second = QStringLiteral("1");
        params[5].second = p.asker.uid;
        reply = service->post(QStringLiteral("api/dating_failByAsk"), params, p.asker.token);
        QCOMPARE(status(reply), 2);
        QCOMPARE(state(*service, p), QStringLiteral("1"));
    }

    // An empty `expectedInfo` means that the message is not compared, not that it has to be empty.
    // Status 1 stands for a price that does not match, 2 for a bad value, 3 for a receiver that
    // does not exist and 11 for a token of another user.
    void askChecksItsInput_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expectedStatus");
        QTest::addColumn<QString>("expectedInfo");
        // The day may be today, tomorrow or the day after in Shanghai. One day before and one day
        // after that window are tried as well.
        QTest::newRow("today") << "begindate" << shanghaiDay(0) << 0 << QString();
        QTest::newRow("day after tomorrow") << "begindate" << shanghaiDay(2) << 0 << QString();
        QTest::newRow("yesterday") << "begindate" << shanghaiDay(-1) << 2 << QString();
        QTest::newRow("in three days") << "begindate" << shanghaiDay(3) << 2 << QString();
        QTest::newRow("malformed day") << "begindate"
                                       << "2026-1-1" << 2 << QString();
        // Changes the end alone: it becomes the day after tomorrow while the begin day stays
        // tomorrow.
        QTest::newRow("other end day") << "enddate" << shanghaiDay(2) << 2 << QString();
        QTest::newRow("empty address") << "address"
                                       << " " << 2 << QStringLiteral("请输入详细约会地址");
        QTest::newRow("long address") << "address" << QString(201, QChar(0x8def)) << 2 << QString();
        QTest::newRow("long message") << "content" << QString(301, QLatin1Char('a')) << 2 << QString();
        QTest::newRow("empty message") << "content"
                                       << "" << 0 << QString();
        QTest::newRow("unknown receiver") << "uid_recv"
                                          << "999999" << 3 << QString();
        // Text that is no number is answered like an unknown user, with 3 and not 2.
        QTest::newRow("malformed receiver") << "uid_recv"
                                            << "abc" << 3 << QString();
        // Plain decimal notation equal to the price is accepted. The exponent and hexadecimal rows
        // below also amount to 100 but are refused, so a lenient number parser would break them.
        QTest::newRow("price as decimal text") << "coins"
                                               << "100.0" << 0 << QString();
        QTest::newRow("stale price") << "coins"
                                     << "90" << 1 << QStringLiteral("对方的约会价格已变更，请刷新后重新发起约会");
        QTest::newRow("price in exponent form")
            << "coins"
            << "1e2" << 1 << QStringLiteral("对方的约会价格已变更，请刷新后重新发起约会");
        QTest::newRow("price in hexadecimal")
            << "coins"
            << "0x64" << 1 << QStringLiteral("对方的约会价格已变更，请刷新后重新发起约会");
        QTest::newRow("no price") << "coins"
                                  << "" << 1 << QStringLiteral("对方的约会价格已变更，请刷新后重新发起约会");
        QTest::newRow("someone else as asker") << "uid_ask"
                                               << "1" << 11 << QString();
    }
    // The asker has 300 coins and the price is 100, so 200 left proves that the invitation was
    // charged once and 300 that a refusal cost nothing.
    void askChecksItsInput()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, expectedStatus);
        QFETCH(QString, expectedInfo);
        const Account asker = user(*service, 300);
        const Account receiver = user(*service, 0);
        auto params = askParams(asker, receiver, QStringLiteral("100"));
        // The binding is a reference, so the assignment changes `params` itself.
        for (auto &[name, v] : params) {
            // A new day moves both ends, as the client sends them.
            if (name == field || (field == QLatin1String("begindate") && name == QLatin1String("enddate")))
                v = value;
        }
        const QJsonObject reply = service->post(QStringLiteral("Api/dating_event_ask"), params, asker.token);
        QCOMPARE(status(reply), expectedStatus);
        if (!expectedInfo.isEmpty())
            QCOMPARE(info(reply), expectedInfo);
        QCOMPARE(coins(*service, asker), expectedStatus == 0 ? 200 : 300);
    }

    // Covers refusals that depend on the accounts and not on the form of the request. Both the
    // balance and the list are looked at, as a refused invitation may leave neither a charge nor
    // an entry.
    void askRefusesSelfShortCoinsAndStrangers()
    {
        // One coin below the default price of 100, the closest balance that must still fail.
        const Account poor = user(*service, 99);
        const Account receiver = user(*service, 0);
        QJsonObject reply = ask(*service, poor, receiver);
        QCOMPARE(status(reply), 1);
        QCOMPARE(info(reply), QStringLiteral("您的Zelvo币余额不足，请充值"));
        QCOMPARE(coins(*service, poor), 99);
        QCOMPARE(
            service->post(QStringLiteral("Api/user_my_dating"), { { QStringLiteral("uid"), poor.uid } }, poor.token)
                .value(QStringLiteral("data"))
                .toArray()
                .size(),
            0);

        // This account is also one coin short, yet the answer is 2 and not 1: asking oneself is
        // refused before the balance is looked at.
        QCOMPARE(status(ask(*service, poor, poor, QStringLiteral("100"))), 2);
        // No token is passed, which gives 10. A valid token of the wrong user would give 11.
        QCOMPARE(status(service->post(QStringLiteral("Api/dating_event_ask"), askParams(poor, receiver, "100"))), 10);

        // The price changed after the asker's client read it: the new one is charged only when shown.
        const Account rich = user(*service, 1000);
        QVERIFY(service->setPrice(receiver.uid, QStringLiteral("120")));
        QCOMPARE(status(ask(*service, rich, receiver, QStringLiteral("100"))), 1);
        QCOMPARE(coins(*service, rich), 1000);
        QCOMPARE(status(ask(*service, rich, receiver, QStringLiteral("120"))), 0);
        QCOMPARE(coins(*service, rich), 880);
        // A receiver who has not set a price cannot be asked.
        QVERIFY(service->setPrice(receiver.uid, QString()));
        // The empty price sent here equals the empty price stored, so comparing the two texts is
        // not enough; a missing price has to be refused by itself.
        QCOMPARE(status(ask(*service, rich, receiver, QString())), 1);
    }

    // Separates four refusals of one action: 11 for a token that is not the named user's, 10 for
    // no token, 2 for an id that is no number and 3 for an id that does not exist. The state is
    // read at the end to show that none of them accepted the invitation.
    void actionsCheckTheNamedUser()
    {
        const Pair p = pairIn(*service, QStringLiteral("0"));
        QVERIFY(!p.eid.isEmpty());
        // A token of one party naming the other in `uid`.
        QCOMPARE(status(service->post(QStringLiteral("api/dating_agree"),
                     { { QStringLiteral("eid"), p.eid }, { QStringLiteral("uid"), p.receiver.uid },
                         { QStringLiteral("uid_recv"), p.asker.uid } },
                     p.asker.token)),
            11);
        QCOMPARE(status(service->post(QStringLiteral("api/dating_agree"),
                     { { QStringLiteral("eid"), p.eid }, { QStringLiteral("uid"), p.receiver.uid } })),
            10);
        QCOMPARE(status(service->post(QStringLiteral("api/dating_agree"),
                     { { QStringLiteral("eid"), QStringLiteral("abc") }, { QStringLiteral("uid"), p.receiver.uid } },
                     p.receiver.token)),
            2);
        QCOMPARE(status(service->post(QStringLiteral("api/dating_agree"),
                     { { QStringLiteral("eid"), QStringLiteral("999999") }, { QStringLiteral("uid"), p.receiver.uid } },
                     p.receiver.token)),
            3);
        QCOMPARE(state(*service, p), QStringLiteral("0"));
    }

    // Three invitations at 10 coins and a page size of 2 give pages of 2, 1 and 0 entries. The
    // rest checks the form of an entry, which parts of the other user it shows, and the limits of
    // the paging fields.
    void listsArePagedNewestFirstWithThePublicUser()
    {
        const Account asker = user(*service, 1000);
        const Account receiver = user(*service, 0, QStringLiteral("10"));
        QStringList ids;
        for (int i = 0; i < 3; ++i)
            ids.prepend(
                data(ask(*service, asker, receiver, QStringLiteral("10"))).value(QStringLiteral("id")).toString());

        const auto page = [&](const QString &path, const Account &a, int n) {
            return service
                ->post(path,
                    { { QStringLiteral("uid"), a.uid }, { QStringLiteral("page"), QString::number(n) },
                        { QStringLiteral("limit"), QStringLiteral("2") } },
                    a.token)
                .value(QStringLiteral("data"))
                .toArray();
        };
        const QJsonArray first = page(QStringLiteral("Api/user_my_dating"), asker, 1);
        const QJsonArray second = page(QStringLiteral("Api/user_my_dating"), asker, 2);
        QCOMPARE(first.size(), 2);
        QCOMPARE(second.size(), 1);
        QCOMPARE(first.at(0).toObject().value(QStringLiteral("id")).toString(), ids.at(0));
        QCOMPARE(first.at(1).toObject().value(QStringLiteral("id")).toString(), ids.at(1));
        QCOMPARE(second.at(0).toObject().value(QStringLiteral("id")).toString(), ids.at(2));
        // A page past the end is an empty list, not an error.
        QCOMPARE(page(QStringLiteral("Api/user_my_dating"), asker, 3).size(), 0);

        const QJsonObject mine = first.at(0).toObject();
        // `toString` gives an empty text for a JSON number, so this also holds `coins` and `state`
        // to being strings.
        QCOMPARE(mine.value(QStringLiteral("coins")).toString(), QStringLiteral("10"));
        QCOMPARE(mine.value(QStringLiteral("state")).toString(), QStringLiteral("0"));
        QCOMPARE(mine.value(QStringLiteral("begindate")).toString(), mine.value(QStringLiteral("enddate")).toString());
        QCOMPARE(mine.value(QStringLiteral("address")).toString(), QStringLiteral("南京路1号"));
        // An entry describes only the opposite party: the asker's list has `recv_user_info`, the
        // receiver's list `ask_user_info`.
        QVERIFY(!mine.contains(QStringLiteral("ask_user_info")));
        const QJsonObject recvInfo = mine.value(QStringLiteral("recv_user_info")).toObject();
        QCOMPARE(recvInfo.value(QStringLiteral("uid")).toString(), receiver.uid);
        // These fields must not show a value to the other party. The credentials in the next loop
        // are held to a stricter rule, as not even their names may appear.
        for (const char *hidden : { "username", "reg_ip", "lng", "lat" })
            QCOMPARE(recvInfo.value(QLatin1String(hidden)).toString(), QString());
        for (const char *secret : { "password", "password_hash", "password_salt", "sms_code" })
            QVERIFY(!recvInfo.contains(QLatin1String(secret)));

        const QJsonArray theirs = page(QStringLiteral("Api/user_dating_me"), receiver, 1);
        QCOMPARE(theirs.size(), 2);
        QCOMPARE(theirs.at(0)
                     .toObject()
                     .value(QStringLiteral("ask_user_info"))
                     .toObject()
                     .value(QStringLiteral("uid"))
                     .toString(),
            asker.uid);
        // The two lists are divided by role: someone who has only asked finds nothing in the list
        // of invitations received.
        QCOMPARE(page(QStringLiteral("Api/user_dating_me"), asker, 1).size(), 0);

        // Someone else's list, and malformed paging.
        QCOMPARE(status(service->post(
                     QStringLiteral("Api/user_my_dating"), { { QStringLiteral("uid"), asker.uid } }, receiver.token)),
            11);
        QCOMPARE(status(service->post(QStringLiteral("Api/user_my_dating"),
                     { { QStringLiteral("uid"), asker.uid }, { QStringLiteral("page"), QStringLiteral("0") } },
                     asker.token)),
            2);
        QCOMPARE(status(service->post(QStringLiteral("Api/user_my_dating"),
                     { { QStringLiteral("uid"), asker.uid }, { QStringLiteral("limit"), QStringLiteral("x") } },
                     asker.token)),
            2);
        // A limit above 100 is refused here, not cut to the maximum as the people list does.
        QCOMPARE(status(service->post(QStringLiteral("Api/user_my_dating"),
                     { { QStringLiteral("uid"), asker.uid }, { QStringLiteral("limit"), QStringLiteral("101") } },
                     asker.token)),
            2);
        // Spaces around the numbers are ignored, as in every paged list.
        const QJsonObject padded = service->post(QStringLiteral("Api/user_my_dating"),
            { { QStringLiteral("uid"), asker.uid }, { QStringLiteral("page"), QStringLiteral(" 2") },
                { QStringLiteral("limit"), QStringLiteral("2 ") } },
            asker.token);
        QCOMPARE(status(padded), 0);
        QCOMPARE(padded.value(QStringLiteral("data")).toArray().size(), 1);
    }

    void chatBetweenThePartiesOnly()
    {
        const Pair p = pairIn(*service, QStringLiteral("1"));
        QVERIFY(!p.eid.isEmpty());
        const Account stranger = user(*service, 0);
        // `token` is the account whose token is sent, apart from the two user ids, so a test can
        // claim to be someone else.
        const auto send = [&](const Account &token, const QString &to, const QString &from, const QString &message) {
            return service->post(QStringLiteral("Api/chat"),
                { { QStringLiteral("eid"), p.eid }, { QStringLiteral("uid_to"), to },
                    { QStringLiteral("uid_from"), from }, { QStringLiteral("message"), message } },
                token.token);
        };
        // The writer travels in uid_to and must be the token's user.
        QCOMPARE(status(send(p.asker, p.receiver.uid, p.asker.uid, QStringLiteral("冒充"))), 11);
        QCOMPARE(status(send(stranger, stranger.uid, p.asker.uid, QStringLiteral("你好"))), 11);
        // The writer is correct here, but the addressee is no party to the appointment. That is a
        // bad value (2), while a writer who is no party gets 11.
        QCOMPARE(status(send(p.asker, p.asker.uid, stranger.uid, QStringLiteral("你好"))), 2);
        QCOMPARE(status(send(p.asker, p.asker.uid, p.receiver.uid, QString())), 2);
        QCOMPARE(status(send(p.asker, p.asker.uid, p.receiver.uid, QString(501, QLatin1Char('x')))), 2);
        QCOMPARE(status(service->post(QStringLiteral("Api/chat"),
                     { { QStringLiteral("eid"), p.eid }, { QStringLiteral("uid_from"), p.receiver.uid },
                         { QStringLiteral("message"), QStringLiteral("无名") } },
                     p.asker.token)),
            2);

        // Even numbers come from the asker and odd ones from the receiver, so messages 0 and 24
        // are both the asker's.
        for (int i = 0; i < 25; ++i) {
            const bool fromAsker = i % 2 == 0;
            const Account &writer = fromAsker ? p.asker : p.receiver;
            const Account &reader = fromAsker ? p.receiver : p.asker;
            QCOMPARE(status(send(writer, writer.uid, reader.uid, QStringLiteral("消息%1").arg(i))), 0);
        }
        // A message of spaces is accepted and must be kept as it is, although an empty one is
        // refused above. It is the 26th message and the newest.
        QCOMPARE(send(p.receiver, p.receiver.uid, p.asker.uid, QStringLiteral("   "))
                     .value(QStringLiteral("status"))
                     .toInt(),
            0);

        const auto history = [&](const Account &a, int page) {
            return service->post(QStringLiteral("Api/chat_info"),
                { { QStringLiteral("eid"), p.eid }, { QStringLiteral("uid"), a.uid },
                    { QStringLiteral("page"), QString::number(page) },
                    { QStringLiteral("limit"), QStringLiteral("20") } },
                a.token);
        };
        // 26 messages at 20 per page make 20 and 6. One page is read by each party, which shows
        // that both see the same history.
        const QJsonArray first = history(p.receiver, 1).value(QStringLiteral("chats")).toArray();
        const QJsonArray second = history(p.asker, 2).value(QStringLiteral("chats")).toArray();
        QCOMPARE(first.size(), 20);
        QCOMPARE(second.size(), 6);
        const QJsonObject newest = first.at(0).toObject();
        QCOMPARE(newest.value(QStringLiteral("message")).toString(), QStringLiteral("   "));
        QCOMPARE(newest.value(QStringLiteral("uid_to")).toString(), p.receiver.uid);
        QCOMPARE(newest.value(QStringLiteral("uid_from")).toString(), p.asker.uid);
        // Newest first: the spaces, then message 24, down to message 0 as the last entry of the
        // second page.
        QCOMPARE(first.at(1).toObject().value(QStringLiteral("message")).toString(), QStringLiteral("消息24"));
        QCOMPARE(second.last().toObject().value(QStringLiteral("message")).toString(), QStringLiteral("消息0"));
        QCOMPARE(second.last().toObject().value(QStringLiteral("uid_to")).toString(), p.asker.uid);
        static const QRegularExpression dateForm(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"));
        const QString chatDate = newest.value(QStringLiteral("chat_date")).toString();
        QVERIFY2(dateForm.match(chatDate).hasMatch(), qPrintable(chatDate));
        // The service writes Shanghai wall time without a zone, and it is parsed here as local
        // time. The current Shanghai time is rebuilt from its date and time in the same way below,
        // so both sides carry the same wrong zone and the difference stays right. Two minutes
        // leave room for a slow run.
        const QDateTime written = QDateTime::fromString(chatDate, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QDateTime shanghaiNow
            = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone(QByteArrayLiteral("Asia/Shanghai")));
        QVERIFY(qAbs(written.secsTo(QDateTime(shanghaiNow.date(), shanghaiNow.time()))) < 120);

        QCOMPARE(status(history(stranger, 1)), 11);
        QCOMPARE(status(service->post(QStringLiteral("Api/chat_info"),
                     { { QStringLiteral("eid"), p.eid }, { QStringLiteral("uid"), stranger.uid } }, stranger.token)),
            11);
    }

    // The client offers chat and complaints while an appointment is under way or in dispute.
    void chatAndComplaintOnlyWhileOffered_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("offered");
        for (const char *state : { "0", "1", "2", "3", "4", "5", "6" }) {
            // Offered in 1, 2, 3 and 6; refused before the acceptance (0) and after the end (4 and
            // 5).
            const bool offered = QByteArray("1236").contains(state);
            QTest::newRow(state) << QString::fromLatin1(state) << offered;
        }
    }
    // Tries both parties in the given state. The local `state` hides the helper of that name, so
    // the helper cannot be called in here.
    void chatAndComplaintOnlyWhileOffered()
    {
        QFETCH(QString, state);
        QFETCH(bool, offered);
        const Pair p = pairIn(*service, state);
        QVERIFY(!p.eid.isEmpty());
        for (const Account *writer : { &p.asker, &p.receiver }) {
            const Account &other = writer == &p.asker ? p.receiver : p.asker;
            const QJsonObject chat = service->post(QStringLiteral("Api/chat"),
                { { QStringLiteral("eid"), p.eid }, { QStringLiteral("uid_to"), writer->uid },
                    { QStringLiteral("uid_from"), other.uid }, { QStringLiteral("message"), QStringLiteral("你好") } },
                writer->token);
            // The complaint text travels in `back_coins` and the user complained about in
            // `complainer`, whatever the names suggest.
            const QJsonObject complaint = service->post(QStringLiteral("Api/complain_user"),
                { { QStringLiteral("eid"), p.eid }, { QStringLiteral("uid"), writer->uid },
                    { QStringLiteral("back_coins"), QStringLiteral("迟到") },
                    { QStringLiteral("complainer"), other.uid } },
                writer->token);
            QCOMPARE(status(chat), offered ? 0 : 1);
            QCOMPARE(status(complaint), offered ? 0 : 1);
            if (!offered) {
                QCOMPARE(info(chat), QStringLiteral("当前约会状态不能聊天"));
                QCOMPARE(info(complaint), QStringLiteral("当前约会状态不能投诉"));
            }
        }
        const QJsonArray chats
            = service
                  ->post(QStringLiteral("Api/chat_info"),
                      { { QStringLiteral("eid"), p.eid }, { QStringLiteral("uid"), p.asker.uid } }, p.asker.token)
                  .value(QStringLiteral("chats"))
                  .toArray();
        // One message from each party, or none: a refused message must not be stored either.
        QCOMPARE(chats.size(), offered ? 2 : 0);
    }

    // Follows one appointment to a dispute and reads the notices after each step. The party who
    // acted gets none, which the two empty results check.
    void everyEventNoticesTheOtherParty()
    {
        const Pair p = pairIn(*service, QStringLiteral("0"));
        QVERIFY(!p.eid.isEmpty());
        // Takes one notice per call, and a notice already read does not come back: the receiver's
        // second call yields the start and not the invitation again. An empty text means that
        // nothing is waiting.
        const auto nextNotice = [&](const Account &a) {
            return service->post(QStringLiteral("api/message_push"), { { QStringLiteral("uid"), a.uid } }, a.token)
                .value(QStringLiteral("user_msg"))
                .toString();
        };
        QVERIFY(nextNotice(p.receiver).contains(QStringLiteral("约会邀请")));
        QCOMPARE(nextNotice(p.asker), QString());
        QCOMPARE(status(act(*service, QStringLiteral("agree"), p, p.receiver)), 0);
        QVERIFY(nextNotice(p.asker).contains(QStringLiteral("接受")));
        QCOMPARE(status(act(*service, QStringLiteral("start"), p, p.asker)), 0);
        QVERIFY(nextNotice(p.receiver).contains(QStringLiteral("开始")));
        QCOMPARE(status(act(*service, QStringLiteral("failAsk"), p, p.asker, QStringLiteral("40"))), 0);
        // The notice has to name the refund, as that figure is what the receiver must decide on.
        QVERIFY(nextNotice(p.receiver).contains(QStringLiteral("40")));
        QCOMPARE(status(act(*service, QStringLiteral("failDispute"), p, p.receiver)), 0);
        QVERIFY(nextNotice(p.asker).contains(QStringLiteral("客服")));
        QCOMPARE(nextNotice(p.receiver), QString());
    }

    // Runs the admin command beside the live service and checks through the API that its changes
    // arrive there. The settlement sets its own refund, 30 here, in place of the 10 the asker had
    // claimed.
    void adminListsAndSettlesDisputes()
    {
        const Pair p = pairIn(*service, QStringLiteral("6"));
        QVERIFY(!p.eid.isEmpty());
        QCOMPARE(status(service->post(QStringLiteral("Api/complain_user"),
                     { { QStringLiteral("eid"), p.eid }, { QStringLiteral("uid"), p.asker.uid },
                         { QStringLiteral("back_coins"), QStringLiteral("他没来还不退款") },
                         { QStringLiteral("complainer"), p.receiver.uid } },
                     p.asker.token)),
            0);
        QCOMPARE(status(service->post(QStringLiteral("Api/complain_user"),
                     { { QStringLiteral("eid"), p.eid }, { QStringLiteral("uid"), p.asker.uid },
                         { QStringLiteral("back_coins"), QStringLiteral("投诉自己") },
                         { QStringLiteral("complainer"), p.asker.uid } },
                     p.asker.token)),
            2);

        QByteArray out;
        QCOMPARE(runAdmin({ QStringLiteral("disputes") }, &out), 0);
        // Columns are separated by tabs: id, asker, receiver, price and claimed refund. The
        // leading line break ties the match to the start of a line, so an id that merely ends in
        // the same digits does not match.
        QVERIFY(
            out.contains(QStringLiteral("\n%1\t%2\t%3\t100\t10\t").arg(p.eid, p.asker.uid, p.receiver.uid).toUtf8()));
        QCOMPARE(runAdmin({ QStringLiteral("complaints") }, &out), 0);
        QVERIFY(out.contains(QStringLiteral("他没来还不退款").toUtf8()));
        QCOMPARE(runAdmin({ QStringLiteral("reports") }, &out), 0);

        // The settlement obeys the same bounds as the asker's claim, and a refused one leaves the
        // dispute open.
        QCOMPARE(runAdmin({ QStringLiteral("settle"), p.eid, QStringLiteral("101") }), 1);
        QCOMPARE(runAdmin({ QStringLiteral("settle"), p.eid, QStringLiteral("x") }), 1);
        QCOMPARE(state(*service, p), QStringLiteral("6"));
        QCOMPARE(runAdmin({ QStringLiteral("settle"), p.eid, QStringLiteral("30") }), 0);
        QCOMPARE(state(*service, p), QStringLiteral("4"));
        // 100 paid and 30 returned leaves 930.
        QCOMPARE(coins(*service, p.asker), 1000 - 70);
        // 70 x 0.85 = 59.5, which the screens print as 60.
        QCOMPARE(coins(*service, p.receiver), 60);
        QCOMPARE(appointment(*service, p).value(QStringLiteral("zelvo_coins")).toInt(), 10);
        // Settled once only, and nothing else settles.
        QCOMPARE(runAdmin({ QStringLiteral("settle"), p.eid, QStringLiteral("0") }), 1);
        // A failure the receiver has not answered yet is no dispute, so the admin cannot take the
        // decision away from them.
        const Pair waiting = pairIn(*service, QStringLiteral("3"));
        QCOMPARE(runAdmin({ QStringLiteral("settle"), waiting.eid, QStringLiteral("0") }), 1);
        QCOMPARE(state(*service, waiting), QStringLiteral("3"));
        QCOMPARE(runAdmin({ QStringLiteral("frobnicate") }), 2);
    }

    // Three invitations between the same two users show which ones a passing day closes: only
    // those still unanswered. It needs its own service, because moving the clock would make the
    // invitations of other tests lapse.
    void waitingInvitationsLapseAfterTheirDay()
    {
        ZVServiceFixture own;
        QVERIFY(own.isRunning());
        Pair today { user(own, 1000), user(own, 0), {} };
        today.eid = data(ask(own, today.asker, today.receiver, QStringLiteral("100"), shanghaiDay(0)))
                        .value(QStringLiteral("id"))
                        .toString();
        Pair later { today.asker, today.receiver, {} };
        later.eid = data(ask(own, later.asker, later.receiver, QStringLiteral("100"), shanghaiDay(2)))
                        .value(QStringLiteral("id"))
                        .toString();
        Pair accepted { today.asker, today.receiver, {} };
        accepted.eid = data(ask(own, accepted.asker, accepted.receiver, QStringLiteral("100"), shanghaiDay(0)))
                           .value(QStringLiteral("id"))
                           .toString();
        QCOMPARE(status(act(own, QStringLiteral("agree"), accepted, accepted.receiver)), 0);
        // Three invitations at 100 each are held, the accepted one included.
        QCOMPARE(coins(own, today.asker), 700);

        // Past the end of today in Shanghai, wherever in the day we are now.
        QVERIFY(own.shiftClock(24 * 3600 + 60));
        QCOMPARE(state(own, today), QStringLiteral("4"));
        // A lapse returns the full price and records it like a refund, so the asker goes from 700
        // to 800 and the receiver gets nothing.
        QCOMPARE(appointment(own, today).value(QStringLiteral("back_coins")).toInt(), 100);
        QCOMPARE(state(own, later), QStringLiteral("0"));
        QCOMPARE(state(own, accepted), QStringLiteral("1"));
        QCOMPARE(coins(own, today.asker), 800);
        QCOMPARE(coins(own, today.receiver), 0);
        // Too late to accept the lapsed one.
        QVERIFY(status(act(own, QStringLiteral("agree"), today, today.receiver)) != 0);

        // Relies on shifts adding up: three days and a minute in total are past the day after
        // tomorrow, while two days alone would not be.
        QVERIFY(own.shiftClock(2 * 24 * 3600));
        QCOMPARE(state(own, later), QStringLiteral("4"));
        // The accepted appointment still holds its 100, although its day is long over. Lapsing
        // applies to state 0 alone.
        QCOMPARE(coins(own, today.asker), 900);
        QStringList notices;
        // The "?" only gets the loop started; it ends at the first empty notice. That last empty
        // text lands in the list too and does not disturb the filter below.
        for (QString msg = QStringLiteral("?"); !msg.isEmpty();) {
            msg = own.post(QStringLiteral("api/message_push"), { { QStringLiteral("uid"), today.asker.uid } },
                         today.asker.token)
                      .value(QStringLiteral("user_msg"))
                      .toString();
            notices << msg;
        }
        QCOMPARE(notices.filter(QStringLiteral("已过期")).size(), 2);
    }

    // Accounts entered in `demo_people` act on their own: they accept an invitation, answer a
    // message and accept a reported failure. The invitation and the failure are answered only
    // after some seconds, which the clock shifts skip.
    void demoPeopleAnswer()
    {
        ZVServiceFixture demo(true, { QStringLiteral("--demo"), QStringLiteral("31.2304,121.4737") });
        QVERIFY(demo.isRunning());
        const Account newcomer = demo.registerUser(freshNumber());
        QCOMPARE(coins(demo, newcomer), 500); // welcome coins, through the ledger
        // Gets the same 500 welcome coins as the newcomer, which is why the last line starts from
        // 500.
        const Account person = user(demo, 0);
        {
            // Makes the registered account a demo person by writing to the table directly, while
            // the service is running.
            QSqlDatabase db = demo.openDatabase(QStringLiteral("seed"));
            QVERIFY(db.isOpen());
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO demo_people (uid) VALUES (?)"));
            q.addBindValue(person.uid);
            QVERIFY(q.exec());
            // The statement is finished before closing, and the block ends before the connection
            // is removed, so nothing still holds it.
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("seed"));

        Pair p { newcomer, person, {} };
        p.eid = data(ask(demo, newcomer, person)).value(QStringLiteral("id")).toString();
        QVERIFY(!p.eid.isEmpty());
        // Still unanswered at this point, so the acceptance seen after the shift is the delayed
        // one.
        QCOMPARE(state(demo, p), QStringLiteral("0"));
        QVERIFY(demo.shiftClock(6));
        QCOMPARE(state(demo, p), QStringLiteral("1"));

        QCOMPARE(status(demo.post(QStringLiteral("Api/chat"),
                     { { QStringLiteral("eid"), p.eid }, { QStringLiteral("uid_to"), newcomer.uid },
                         { QStringLiteral("uid_from"), person.uid },
                         { QStringLiteral("message"), QStringLiteral("我到了") } },
                     newcomer.token)),
            0);
        const QJsonArray chats
            = demo.post(QStringLiteral("Api/chat_info"),
                      { { QStringLiteral("eid"), p.eid }, { QStringLiteral("uid"), newcomer.uid } }, newcomer.token)
                  .value(QStringLiteral("chats"))
                  .toArray();
        // The newcomer's message and the automatic answer, newest first. The answer needs no clock
        // shift.
        QCOMPARE(chats.size(), 2);
        QCOMPARE(chats.at(0).toObject().value(QStringLiteral("uid_to")).toString(), person.uid);
        QVERIFY(!chats.at(0).toObject().value(QStringLiteral("message")).toString().isEmpty());

        QCOMPARE(status(act(demo, QStringLiteral("start"), p, newcomer)), 0);
        QCOMPARE(status(act(demo, QStringLiteral("failAsk"), p, newcomer, QStringLiteral("40"))), 0);
        QCOMPARE(state(demo, p), QStringLiteral("3"));
        QVERIFY(demo.shiftClock(6));
        QCOMPARE(state(demo, p), QStringLiteral("4"));
        // 40 of 100 come back. 60 x 0.85 = 51 goes to the demo person and 9 to the fee.
        QCOMPARE(coins(demo, newcomer), 500 - 100 + 40);
        QCOMPARE(coins(demo, person), 500 + 51);
    }

    // Status 11 means a valid token that belongs to someone else, and 10 a call without a token
    // the service accepts.
    void walletBalanceIsOwnOnly()
    {
        const Account a = user(*service, 42);
        const Account b = user(*service, 0);
        QCOMPARE(coins(*service, a), 42);
        QCOMPARE(
            status(service->post(QStringLiteral("Api/coins_by_uid"), { { QStringLiteral("uid"), a.uid } }, b.token)),
            11);
        QCOMPARE(status(service->post(QStringLiteral("Api/coins_by_uid"), { { QStringLiteral("uid"), a.uid } })), 10);
        QCOMPARE(status(service->post(QStringLiteral("Api/coins_by_uid"), { { QStringLiteral("uid"), a.uid } },
                     QString(64, QLatin1Char('0')))),
            10);
    }

    // Opening the page creates an order and charges nothing; sending its form back credits the
    // coins. The form carries only the order id, so amount and account come from what the service
    // stored and cannot be changed on the way.
    void payPageCreditsOncePerOrder()
    {
        const Account payer = user(*service, 0);
        const Account target = user(*service, 5);
        const QString query
            = QStringLiteral("Api/pay?uid=%1&coins=25&username=%2&type=zhifubao").arg(payer.uid, target.username);
        const auto shown = service->request("GET", query);
        QCOMPARE(shown.httpStatus, 200);
        QVERIFY(shown.header("Content-Type").startsWith("text/html"));
        QVERIFY(shown.header("Content-Type").contains("utf-8"));
        const QString html = QString::fromUtf8(shown.body);
        QVERIFY(html.contains(QStringLiteral("25个Zelvo币")));
        // Ten coins cost one yuan, so 25 coins are shown as 2.5.
        QVERIFY(html.contains(QStringLiteral("2.5元")));
        QVERIFY(html.contains(target.username));
        QVERIFY(html.contains(QStringLiteral("<form class=\"box\" method=\"post\" action=\"pay\">")));
        QVERIFY(!html.contains(QStringLiteral("<script")));
        // The hidden field holds 32 lowercase hexadecimal digits. If the page puts these
        // attributes in another order, the match is empty and the next check fails.
        static const QRegularExpression orderField(QStringLiteral("name=\"order\" value=\"([0-9a-f]{32})\""));
        const QString order = orderField.match(html).captured(1);
        QVERIFY(!order.isEmpty());
        // Taken between page and confirmation to prove that the GET alone credits nothing. The
        // coins go to the account in `username`, not to the payer in `uid`.
        QCOMPARE(coins(*service, target), 5);

        const QByteArray confirm = "order=" + order.toLatin1();
        const auto paid
            = service->request("POST", QStringLiteral("Api/pay"), confirm, "application/x-www-form-urlencoded");
        QCOMPARE(paid.httpStatus, 200);
        QVERIFY(QString::fromUtf8(paid.body).contains(QStringLiteral("支付成功")));
        QCOMPARE(coins(*service, target), 30);
        QVERIFY(
            service->post(QStringLiteral("api/message_push"), { { QStringLiteral("uid"), target.uid } }, target.token)
                .value(QStringLiteral("user_msg"))
                .toString()
                .contains(QStringLiteral("25")));

        // A repeated confirmation, as after a reload, is a conflict (409) and must not credit a
        // second time: 5 + 25 stays 30.
        const auto again
            = service->request("POST", QStringLiteral("Api/pay"), confirm, "application/x-www-form-urlencoded");
        QCOMPARE(again.httpStatus, 409);
        QCOMPARE(coins(*service, target), 30);
        // Has the right length and alphabet, so the 404 stands for an unknown order and not for a
        // malformed one.
        const auto unknownOrder = service->request(
            "POST", QStringLiteral("Api/pay"), "order=" + QByteArray(32, 'a'), "application/x-www-form-urlencoded");
        QCOMPARE(unknownOrder.httpStatus, 404);
        // A second page for the same purchase is a new order.
        const QString order2 = orderField.match(QString::fromUtf8(service->request("GET", query).body)).captured(1);
        QVERIFY(!order2.isEmpty() && order2 != order);
    }

    // Each page view stores an order, so the service keeps no more than 20 unpaid ones per account
    // and drops the oldest. Of 30 pages the first 10 (indexes 0 to 9) are gone and 10 to 29 can
    // still be paid.
    void payPagesFloodLapsesTheOldestOrders()
    {
        const Account target = user(*service, 0);
        static const QRegularExpression orderField(QStringLiteral("name=\"order\" value=\"([0-9a-f]{32})\""));
        const QString query = QStringLiteral("Api/pay?coins=10&username=%1&type=zhifubao").arg(target.username);
        QStringList orders;
        for (int i = 0; i < 30; ++i)
            orders.append(orderField.match(QString::fromUtf8(service->request("GET", query).body)).captured(1));
        QSqlDatabase db = service->openDatabase(QStringLiteral("orders"));
        QVERIFY(db.isOpen());
        {
            // The block destroys the query before its connection is closed and removed.
            QSqlQuery open(db);
            QVERIFY(
                open.prepare(QStringLiteral("SELECT COUNT(*) FROM pay_orders WHERE uid = ? AND paid_time IS NULL")));
            open.addBindValue(target.uid.toLongLong());
            QVERIFY(open.exec() && open.next());
            QCOMPARE(open.value(0).toInt(), 20);
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("orders"));
        const auto confirm = [&](const QString &order) {
            return service
                ->request(
                    "POST", QStringLiteral("Api/pay"), "order=" + order.toLatin1(), "application/x-www-form-urlencoded")
                .httpStatus;
        };
        // Checks both sides of the cut: 9 is the newest dropped order and 10 the oldest one kept.
        QCOMPARE(confirm(orders.first()), 404);
        QCOMPARE(confirm(orders[9]), 404);
        QCOMPARE(confirm(orders[10]), 200);
        QCOMPARE(confirm(orders.last()), 200);
    }

    // Amounts from 1 to 100000 are accepted, with the nearest value outside tried at both ends. A
    // bad amount or a missing account is 400, an account that does not exist 404.
    void payPageRefusesBadOrders_data()
    {
        QTest::addColumn<QString>("coins");
        QTest::addColumn<QString>("account"); // "*" is a registered account
        QTest::addColumn<int>("httpStatus");
        QTest::newRow("most") << "100000"
                              << "*" << 200;
        QTest::newRow("one") << "1"
                             << "*" << 200;
        QTest::newRow("too many") << "100001"
                                  << "*" << 400;
        QTest::newRow("zero") << "0"
                              << "*" << 400;
        QTest::newRow("negative") << "-5"
                                  << "*" << 400;
        QTest::newRow("text") << "abc"
                              << "*" << 400;
        QTest::newRow("fraction") << "2.5"
                                  << "*" << 400;
        QTest::newRow("missing") << ""
                                 << "*" << 400;
        QTest::newRow("unknown account") << "25"
                                         << "13000000000" << 404;
        QTest::newRow("no account") << "25"
                                    << "" << 400;
        QTest::newRow("markup as account") << "25"
                                           << "<b>x</b>" << 404;
    }
    // Besides the status it checks that text from the address is escaped before it reaches the
    // page, and that the order field appears on accepted pages only.
    void payPageRefusesBadOrders()
    {
        QFETCH(QString, coins);
        QFETCH(QString, account);
        QFETCH(int, httpStatus);
        // The function runs once per row, so a static keeps the one registered account for all of
        // them. The column `coins` hides the balance helper in here.
        static Account target;
        if (!target.isValid())
            target = user(*service, 0);
        const QString username = account == QLatin1String("*") ? target.username : account;
        // The values are percent-encoded so that markup and odd amounts arrive as they are and do
        // not break the query itself.
        const auto reply = service->request("GET",
            QStringLiteral("Api/pay?uid=%1&coins=%2&username=%3&type=%4")
                .arg(target.uid, QString::fromLatin1(QUrl::toPercentEncoding(coins)),
                    QString::fromLatin1(QUrl::toPercentEncoding(username)),
                    QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("<i>zfb</i>")))));
        QCOMPARE(reply.httpStatus, httpStatus);
        QVERIFY(reply.header("Content-Type").startsWith("text/html"));
        const QString html = QString::fromUtf8(reply.body);
        QVERIFY(!html.contains(QStringLiteral("<b>")) && !html.contains(QStringLiteral("<i>")));
        QCOMPARE(html.contains(QStringLiteral("name=\"order\"")), httpStatus == 200);
        // Finding the escaped label shows that it was really printed; without this the check above
        // would also pass on a page that left it out.
        if (httpStatus == 200)
            QVERIFY(html.contains(QStringLiteral("&lt;i&gt;zfb&lt;/i&gt;")));
    }
};

// Runs the tests with an event loop but no GUI, so no display is needed. The include below is
// required because the `Q_OBJECT` class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_ServiceAppointments)
#include "tst_ServiceAppointments.moc"

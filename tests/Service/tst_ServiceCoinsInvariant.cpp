/*
 * Plays many appointment flows against a running service at once over HTTP, then compares its
 * database with what the replies said. startFlow sends the ask; the last reply of each round calls
 * step, which draws the next move or racing pair, posts it and returns, so each flow drives itself
 * from the event loop. The flows and the counters finished, doubleWins and unexpected are shared
 * by the reply handlers without locks, since the handlers run on the test's own thread. The books
 * are read once finished shows that no flow is left.
 */
#include "ServiceFixture.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimeZone>
#include <QUrl>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

using Account = ZVServiceFixture::Account;
using Params = ZVServiceFixture::Params;
using Done = std::function<void(const QJsonObject &)>;

// Many requests in flight at once over several connections, answered on the event loop.
class AsyncClient {
public:
    // Requests go to the addresses in turn, so racing moves reach different instances.
    explicit AsyncClient(const QStringList &bases)
        : m_bases(bases)
    {
        // One manager runs at most six HTTP/1.1 requests in parallel per host and port and queues
        // the rest, so ten of them are needed for real concurrency.
        for (int i = 0; i < 10; ++i)
            m_network.push_back(std::make_unique<QNetworkAccessManager>());
    }
    int inFlight() const { return m_inFlight; }

    // Returns at once; done runs later from the event loop, once per request. A failed request
    // also ends in finished: its body parses to an empty object, which statusOf turns into -1.
    void post(const QString &path, const Params &params, const QString &token, Done done)
    {
        QByteArray body;
        // Names and values are percent-encoded one by one, so an '&' or '=' inside a value cannot
        // be taken for a separator.
        for (const auto &[name, value] : params)
            body += (body.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
        // The same m_next picks address and manager and is advanced below. With two addresses,
        // request 13 goes to address 1 through manager 3; as ten is even, a manager stays with one
        // address.
        const QString base = m_bases.at(int(m_next % size_t(m_bases.size())));
        QNetworkRequest request(QUrl(base + path + QLatin1Char('?') + ZVServiceFixture::commonQuery(token)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        // A stalled transfer is aborted after 30 s, which still emits finished, so its flow goes
        // on instead of hanging.
        request.setTransferTimeout(30000);
        QNetworkReply *reply = m_network[m_next++ % m_network.size()]->post(request, body);
        ++m_inFlight;
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, done = std::move(done)] {
            // Counted down before done runs, so inFlight() is already 0 when the last reply marks
            // the last flow as finished.
            --m_inFlight;
            const QJsonObject json = QJsonDocument::fromJson(reply->readAll()).object();
            // The reply is still emitting its signal here, so it may only be deleted once control
            // is back in the event loop.
            reply->deleteLater();
            done(json);
        });
    }

private:
    QStringList m_bases;
    std::vector<std::unique_ptr<QNetworkAccessManager>> m_network;
    size_t m_next = 0;
    int m_inFlight = 0;
};

// 0 means accepted. A missing or non-numeric status gives -1, so a broken reply counts as a
// refusal and not as a success.
int statusOf(const QJsonObject &reply)
{
    return reply.value(QStringLiteral("status")).toInt(-1);
}

} // namespace

// 200 appointment flows between 50 users at the same time, with refused, racing and failing
// actions mixed in: afterwards every coin is accounted for. On PostgreSQL the requests are
// spread over two instances on one database, so the races are between processes.
class tst_ServiceCoinsInvariant : public QObject {
    Q_OBJECT
private:
    struct Flow {
        int asker = 0;
        int receiver = 0;
        qint64 price = 0;
        QString eid;
        QString state; // what the replies said; empty when the ask was refused
        // Rounds begun by step, including the last one that finds nothing to do.
        int moves = 0;
    };

    ZVServiceFixture *service = nullptr;
    ZVServiceFixture *second = nullptr; // PostgreSQL: another instance on the same database
    AsyncClient *client = nullptr;
    QList<Account> users;
    QList<qint64> prices;
    std::vector<Flow> flows;
    // Flows that came to an end in whatever way; the test waits for this to reach the number of
    // flows.
    int finished = 0;
    // Races in which more than one move was accepted.
    int doubleWins = 0;
    // Replies that contradict the expected outcome: a wrong move accepted, a right one refused, or
    // a race without a winner.
    int unexpected = 0;
    // The fixed seed makes users, prices and asks the same in each run, as they are drawn before
    // any reply is handled. Later draws depend on the order in which replies arrive.
    QRandomGenerator random { 20261218 };

    int pick(int n) { return int(random.bounded(n)); }

    // `who` is the index of the user who acts, which for a deliberately wrong move is the party
    // not entitled to it. The caller must send that same user's token.
    Params actionParams(const Flow &f, const QString &action, int who, const QString &refund = {})
    {
        const Account &a = users[who];
        const QString other = who == f.asker ? users[f.receiver].uid : users[f.asker].uid;
        if (action == QLatin1String("failAsk"))
            return { { QStringLiteral("uid_ask"), a.uid }, { QStringLiteral("eid"), f.eid },
                { QStringLiteral("fail_type"), QString::number(pick(2)) },
                { QStringLiteral("eventid"), QStringLiteral("没来") }, { QStringLiteral("back_coins"), refund },
                { QStringLiteral("uid_recv"), users[f.receiver].uid },
                { QStringLiteral("is_deal"), QStringLiteral("0") } };
        // The last character of the action is the answer sent as status: failRecv1 sends "1",
        // failRecv2 sends "2". No uid is among these fields, so the acting user shows only in the
        // token.
        if (action.startsWith(QLatin1String("failRecv")))
            return { { QStringLiteral("eid"), f.eid }, { QStringLiteral("back_content"), QStringLiteral("好") },
                { QStringLiteral("status"), action.right(1) } };
        // Here uid_recv is the other party as seen from the actor: when the receiver agrees, it
        // holds the asker's uid.
        return { { QStringLiteral("eid"), f.eid }, { QStringLiteral("uid"), a.uid },
            { QStringLiteral("uid_recv"), other } };
    }

    static QString pathOf(const QString &action)
    {
        if (action == QLatin1String("failAsk"))
            return QStringLiteral("api/dating_failByAsk");
        if (action.startsWith(QLatin1String("failRecv")))
            return QStringLiteral("Api/dating_failByRecv");
        return QStringLiteral("api/dating_") + action;
    }

    // The state an accepted action leads to.
    static QString target(const QString &action, const QString &refund)
    {
        if (action == QLatin1String("agree"))
            return QStringLiteral("1");
        if (action == QLatin1String("refuse") || action == QLatin1String("failRecv1"))
            return QStringLiteral("4");
        if (action == QLatin1String("start"))
            return QStringLiteral("2");
        if (action == QLatin1String("finish"))
            return QStringLiteral("5");
        // The escrow check at the end counts state 6 among those that still hold the price; only 4
        // and 5 have released it.
        if (action == QLatin1String("failRecv2"))
            return QStringLiteral("6");
        // What is left is failAsk: a refund of "0" closes the appointment at once, while any other
        // amount leads to state 3, where the receiver answers with failRecv1 or failRecv2.
        return refund == QLatin1String("0") ? QStringLiteral("4") : QStringLiteral("3");
    }

    struct Move {
        QString action;
        int who;
        QString refund;
        // Whether the service has to accept the move when it is sent alone. Both moves of a race
        // are legal, yet one of them must lose.
        bool legal;
    };

    // One or two moves for the flow's present state; two race each other and only one of them
    // may win, since each shuts the other out.
    QList<Move> nextMoves(const Flow &f)
    {
        const int asker = f.asker;
        const int recv = f.receiver;
        // From 0 up to and including the price: 0 to 50 for a price of 50, and just 0 for a free
        // appointment.
        const QString anyRefund = QString::number(random.bounded(f.price + 1));
        // One to five coins more than the price, so 51 to 55 for a price of 50.
        const QString badRefund = QString::number(f.price + 1 + pick(5));
        const int roll = pick(10);
        // Rolls 0 to 2 race agree against refuse, 3 lets the asker agree to his own request, 4
        // refuses, 5 ends the flow here and 6 to 9 agree.
        if (f.state == QLatin1String("0")) {
            if (roll < 3)
                return { { QStringLiteral("agree"), recv, {}, true }, { QStringLiteral("refuse"), recv, {}, true } };
            if (roll < 4)
                return { { QStringLiteral("agree"), asker, {}, false } };
            if (roll < 5)
                return { { QStringLiteral("refuse"), recv, {}, true } };
            if (roll < 6)
                return {}; // left waiting
            return { { QStringLiteral("agree"), recv, {}, true } };
        }
        // Rolls 0 to 2 send the same start twice, where the second must find the state already
        // changed. Rolls 3 to 5 are refused moves: the wrong party, an excessive refund and a
        // finish before the start.
        if (f.state == QLatin1String("1")) {
            if (roll < 3)
                return { { QStringLiteral("start"), asker, {}, true }, { QStringLiteral("start"), asker, {}, true } };
            if (roll < 4)
                return { { QStringLiteral("start"), recv, {}, false } };
            if (roll < 5)
                return { { QStringLiteral("failAsk"), asker, badRefund, false } };
            if (roll < 6)
                return { { QStringLiteral("finish"), asker, {}, false } };
            return { { QStringLiteral("start"), asker, {}, true } };
        }
        // Rolls 0 to 2 race finish against failAsk, which would send the same escrowed coins
        // different ways. Roll 3 is the receiver trying to finish.
        if (f.state == QLatin1String("2")) {
            if (roll < 3)
                return { { QStringLiteral("finish"), asker, {}, true },
                    { QStringLiteral("failAsk"), asker, anyRefund, true } };
            if (roll < 4)
                return { { QStringLiteral("finish"), recv, {}, false } };
            if (roll < 6)
                return { { QStringLiteral("failAsk"), asker, anyRefund, true } };
            return { { QStringLiteral("finish"), asker, {}, true } };
        }
        // Rolls 0 to 2 race both answers of the receiver, and roll 3 has the asker answer in the
        // receiver's place.
        if (f.state == QLatin1String("3")) {
            if (roll < 3)
                return { { QStringLiteral("failRecv1"), recv, {}, true },
                    { QStringLiteral("failRecv2"), recv, {}, true } };
            if (roll < 4)
                return { { QStringLiteral("failRecv1"), asker, {}, false } };
            if (roll < 7)
                return { { QStringLiteral("failRecv1"), recv, {}, true } };
            return { { QStringLiteral("failRecv2"), recv, {}, true } };
        }
        return {}; // "4", "5", "6": done here
    }

    void step(int index)
    {
        // The reference holds because flows gets its full size before the first flow starts and is
        // not resized afterwards.
        Flow &f = flows[size_t(index)];
        // Refused moves leave the state as it was; a bound keeps a flow from going on forever.
        const QList<Move> moves = ++f.moves > 40 ? QList<Move>() : nextMoves(f);
        // No moves means a closed state, a request left waiting or the bound reached: 40 rounds
        // may post, the 41st ends the flow.
        if (moves.isEmpty()) {
            ++finished;
            return;
        }
        // Shared by the handlers of this round, because the local list would be gone by the time
        // the replies arrive.
        auto answers = std::make_shared<QList<QPair<Move, int>>>();
        for (const Move &m : moves) {
            client->post(pathOf(m.action), actionParams(f, m.action, m.who, m.refund), users[m.who].token,
                [this, index, m, answers, count = moves.size()](const QJsonObject &reply) {
                    answers->append({ m, statusOf(reply) });
                    // The first reply of a race is just recorded. The last one judges the round,
                    // so no new move is sent while an old one is open.
                    if (answers->size() < count)
                        return;
                    Flow &flow = flows[size_t(index)];
                    int wins = 0;
                    for (const auto &[move, status] : *answers) {
                        if (status == 0) {
                            ++wins;
                            if (!move.legal)
                                ++unexpected;
                            // The state is taken from the accepted move, not asked of the service.
                            // If agree gets 0 and refuse gets another status, the flow is in "1".
                            flow.state = target(move.action, move.refund);
                        } else if (move.legal && count == 1) {
                            // A legal move sent alone has no rival to blame for its refusal. In a
                            // race the loser's refusal is expected.
                            ++unexpected;
                        }
                    }
                    if (wins > 1)
                        ++doubleWins;
                    if (count > 1 && wins == 0)
                        ++unexpected;
                    // This does not nest: step posts and returns, and the next call comes from a
                    // later reply.
                    step(index);
                });
        }
    }

    void startFlow(int index)
    {
        Flow &f = flows[size_t(index)];
        f.asker = pick(users.size());
        // Drawn again until the two differ, as nobody can ask himself out here.
        do
            f.receiver = pick(users.size());
        while (f.receiver == f.asker);
        f.price = prices[f.receiver];
        // Now and then the asker's client shows an old price.
        const bool stale = pick(10) == 0;
        // Tomorrow or the day after by the calendar of Shanghai, whatever zone the machine is in.
        // At 20:00 UTC on 5 March it is already the 6th there, so the 7th or 8th is sent.
        const QString day = QDateTime::currentDateTimeUtc()
                                .toTimeZone(QTimeZone(QByteArrayLiteral("Asia/Shanghai")))
                                .date()
                                .addDays(1 + pick(2))
                                .toString(QStringLiteral("yyyy-MM-dd"));
        const Params params { { QStringLiteral("uid_ask"), users[f.asker].uid },
            { QStringLiteral("uid_recv"), users[f.receiver].uid }, { QStringLiteral("begindate"), day },
            { QStringLiteral("enddate"), day },
            { QStringLiteral("coins"), QString::number(stale ? f.price + 1 : f.price) },
            { QStringLiteral("content"), QString() }, { QStringLiteral("address"), QStringLiteral("人民广场") } };
        client->post(QStringLiteral("Api/dating_event_ask"), params, users[f.asker].token,
            [this, index, stale](const QJsonObject &reply) {
                Flow &flow = flows[size_t(index)];
                if (statusOf(reply) != 0) {
                    // Two refusals are expected: the one for a stale price and the one saying that
                    // the balance is too low. With 200 to 599 coins and prices up to 400, an asker
                    // can run out after a few requests.
                    if (!stale
                        && reply.value(QStringLiteral("info")).toString()
                            != QStringLiteral("您的Zelvo币余额不足，请充值"))
                        ++unexpected;
                    // The eid stays empty, by which the final comparison knows to skip this flow.
                    ++finished;
                    return;
                }
                if (stale)
                    ++unexpected;
                flow.eid = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("id")).toString();
                flow.state = QStringLiteral("0");
                step(index);
            });
    }

private Q_SLOTS:
    void initTestCase()
    {
        service = new ZVServiceFixture;
        QVERIFY(service->isRunning());
        QStringList bases { service->apiBase() };
        if (ZVServiceFixture::onPostgres()) {
            second = new ZVServiceFixture(*service, {});
            QVERIFY(second->isRunning());
            bases << second->apiBase();
        }
        client = new AsyncClient(bases);
    }
    void cleanupTestCase()
    {
        // The client goes first so that no connection is open when the services stop. The second
        // instance works on the first one's database and therefore goes before it.
        delete client;
        if (second) {
            QVERIFY(second->stop());
            delete second;
        }
        QVERIFY(service->stop());
        delete service;
    }

    void concurrentFlowsKeepTheBooks()
    {
        // Includes 0, where no coins need to move, and 400, which is more than some users own.
        static const qint64 priceChoices[] = { 0, 7, 10, 33, 50, 99, 150, 400 };
        qint64 credited = 0;
        for (int i = 0; i < 50; ++i) {
            // Eight digits padded with zeros after the prefix give each user a number of his own:
            // i = 7 becomes 13600000007.
            const Account a = service->registerUser(QStringLiteral("136%1").arg(i, 8, 10, QLatin1Char('0')));
            QVERIFY(a.isValid());
            const qint64 coins = 200 + pick(400);
            const qint64 price = priceChoices[pick(8)];
            QVERIFY(service->creditCoins(a.uid, coins));
            QVERIFY(service->setPrice(a.uid, QString::number(price)));
            credited += coins;
            users << a;
            prices << price;
        }

        flows.resize(200);
        for (int i = 0; i < 200; ++i)
            startFlow(i);
        // The replies are handled while this waits, since it runs the event loop; until here the
        // requests were merely queued.
        QTRY_COMPARE_WITH_TIMEOUT(finished, 200, 120000);
        QVERIFY2(service->isRunning(), service->errorOutput().constData());
        if (second)
            QVERIFY2(second->isRunning(), second->errorOutput().constData());
        QCOMPARE(client->inFlight(), 0);
        QCOMPARE(doubleWins, 0);
        QCOMPARE(unexpected, 0);

        QSqlDatabase db = service->openDatabase(QStringLiteral("books"), true);
        QVERIFY(db.isOpen());
        // Yields the first column of the first row, or -1 when the statement fails, so a broken
        // query cannot pass for a count of 0.
        const auto value = [&](const QString &sql, const QVariantList &binds = {}) {
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant &b : binds)
                q.addBindValue(b);
            return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
        };
        // Rows without a from_account bring coins into the system. They must add up to what the
        // test credited, and the balances, escrow included, to the same sum.
        QCOMPARE(value(QStringLiteral("SELECT SUM(amount) FROM ledger WHERE from_account IS NULL")), credited);
        QCOMPARE(value(QStringLiteral("SELECT SUM(balance) FROM coin_accounts")), credited);
        QVERIFY(value(QStringLiteral("SELECT MIN(balance) FROM coin_accounts")) >= 0);
        // Each balance must equal what came in less what went out: 300 credited and 50 paid leaves
        // 250. COALESCE is needed because SUM over no rows is NULL.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM coin_accounts c WHERE c.balance != "
                                      "COALESCE((SELECT SUM(amount) FROM ledger WHERE to_account = c.account), 0) - "
                                      "COALESCE((SELECT SUM(amount) FROM ledger WHERE from_account = c.account), 0)")),
            0);
        // Open appointments hold their price in escrow, closed ones nothing.
        QCOMPARE(value(QStringLiteral(
                     "SELECT COUNT(*) FROM appointments a LEFT JOIN coin_accounts c ON c.account = 'escrow:' || a.id "
                     "WHERE a.state NOT IN ('0','1','2','3','4','5','6') OR COALESCE(c.balance, 0) != "
                     "CASE WHEN a.state IN ('4','5') THEN 0 ELSE a.coins END")),
            0);
        int asked = 0;
        for (const Flow &f : flows) {
            if (f.eid.isEmpty())
                continue;
            ++asked;
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT state FROM appointments WHERE id = ?"));
            q.addBindValue(f.eid);
            QVERIFY(q.exec() && q.next());
            QCOMPARE(q.value(0).toString(), f.state);
        }
        // Guards against an empty success: if most asks were refused, the checks above would have
        // had little to compare.
        QVERIFY2(asked > 100, qPrintable(QString::number(asked)));
        db.close();
        // removeDatabase wants no handle left on the connection, so the local one is replaced by
        // an empty one first.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("books"));

        for (const Account &a : users) {
            const QJsonObject r
                = service->post(QStringLiteral("Api/coins_by_uid"), { { QStringLiteral("uid"), a.uid } }, a.token);
            // A reply without the field yields -1 and fails as well.
            QVERIFY(r.value(QStringLiteral("data")).toObject().value(QStringLiteral("coins")).toInteger(-1) >= 0);
        }
    }
};

QTEST_GUILESS_MAIN(tst_ServiceCoinsInvariant)
#include "tst_ServiceCoinsInvariant.moc"

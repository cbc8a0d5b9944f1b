/*
 * Drives a running service over its request interface with Qt Test. Small helpers send a purchase
 * or a notification and hand back the JSON reply, and the tests then read the balance and the
 * notices through separate requests, so a credit is judged by its effect as well as by the reply.
 * The service instance and its two accounts are shared by the whole run, so coins and used
 * purchase ids carry over from one test to the next. Tests therefore compare with a balance taken
 * at their start, and a few checks lean on Qt Test running the slots in declaration order.
 */
#include "ServiceFixture.h"

#include <QJsonArray>
#include <QUrlQuery>
#include <QtTest>

// The in-app purchase as the store stand-in and the service see it: a purchase by a live
// session is recorded and credited once through the ledger with a notice; a replayed or forged
// notification, a purchase sent again, an unknown product or a caller without a session
// credits nothing.
class tst_ServiceAppStore : public QObject {
    Q_OBJECT
private:
    // Set in initTestCase and dereferenced unchecked by the request helpers, so none of them may
    // run before it or after cleanupTestCase.
    std::unique_ptr<ZVServiceFixture> service;
    ZVServiceFixture::Account buyer;
    ZVServiceFixture::Account other;

    // A reply without a numeric status gives -1, which matches no status expected here, so a
    // missing field can't pass for success (0).
    static int status(const QJsonObject &reply) { return reply.value(QStringLiteral("status")).toInt(-1); }

    // As the desktop store's dialog sends it: the session in the body, nothing in the query.
    QJsonObject purchase(const ZVServiceFixture::Params &params)
    {
        QUrlQuery form;
        // Values are percent-encoded before they are added because QUrlQuery leaves a bare plus
        // sign alone, which a form decoder would read as a space. The odd id "x'; --" goes in as
        // x%27%3B%20--.
        for (const auto &[key, value] : params)
            form.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        return service
            ->request("POST", QStringLiteral("appstore/purchase"), form.toString(QUrl::FullyEncoded).toLatin1(),
                "application/x-www-form-urlencoded")
            .json;
    }
    QJsonObject buy(const ZVServiceFixture::Account &who, const QString &purchaseId,
        const QString &product = QStringLiteral("60ZLB"))
    {
        return purchase(
            { { QStringLiteral("product_id"), product }, { QStringLiteral("quantity"), QStringLiteral("1") },
                { QStringLiteral("usertoken"), who.token }, { QStringLiteral("purchase_id"), purchaseId } });
    }
    // Carries the transaction id alone: unlike coins() and notices(), it passes no token, and
    // nothing in it names a buyer or an amount.
    QJsonObject notify(const QString &transactionId)
    {
        return service->post(
            QStringLiteral("Api/appstore_notify"), { { QStringLiteral("transaction_id"), transactionId } });
    }
    int coins(const ZVServiceFixture::Account &who)
    {
        // The fallback of -1 keeps a failed lookup apart from a real balance of 0.
        return service->post(QStringLiteral("Api/coins_by_uid"), { { QStringLiteral("uid"), who.uid } }, who.token)
            .value(QStringLiteral("data"))
            .toObject()
            .value(QStringLiteral("coins"))
            .toInt(-1);
    }
    QStringList notices(const ZVServiceFixture::Account &who)
    {
        QStringList out;
        // Asks for the first page of 20 only, so comparing counts shows a new notice only while
        // the account has fewer than 20.
        const QJsonObject reply = service->post(QStringLiteral("Api/get_message"),
            { { QStringLiteral("uid"), who.uid }, { QStringLiteral("page"), QStringLiteral("1") },
                { QStringLiteral("limit"), QStringLiteral("20") } },
            who.token);
        for (const QJsonValue &v : reply.value(QStringLiteral("message")).toArray())
            out << v.toObject().value(QStringLiteral("object_msg")).toString()
                    + v.toObject().value(QStringLiteral("msg")).toString();
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        service = std::make_unique<ZVServiceFixture>();
        // Must come before the registrations, which need the service. A failed QVERIFY here makes
        // Qt Test skip the test functions.
        QVERIFY(service->isRunning());
        buyer = service->registerUser(QStringLiteral("13866660001"));
        other = service->registerUser(QStringLiteral("13866660002"));
        QVERIFY(buyer.isValid() && other.isValid());
    }
    void cleanupTestCase() { service.reset(); }

    void aPurchaseIsCreditedOnce()
    {
        const int before = coins(buyer);
        const QJsonObject bought = buy(buyer, QStringLiteral("0123456789abcdef0123456789abcdef"));
        QCOMPARE(status(bought), 0);
        const QJsonObject data = bought.value(QStringLiteral("data")).toObject();
        const QString transaction = data.value(QStringLiteral("transaction_id")).toString();
        QCOMPARE(transaction.size(), 32);
        QCOMPARE(data.value(QStringLiteral("product_id")).toString(), QStringLiteral("60ZLB"));
        QCOMPARE(data.value(QStringLiteral("coins")).toInt(), 60);
        QCOMPARE(coins(buyer), before + 60);
        // Holds only while the other account has bought nothing, so this test has to stay ahead of
        // anotherUsersPurchaseIdIsTheirOwn.
        QCOMPARE(coins(other), 0);
        QCOMPARE(notices(buyer).filter(QStringLiteral("您已成功充值60个Zelvo币")).size(), 1);

        // The store's notification again, or one naming no transaction of the store: nothing.
        const QJsonObject replay = notify(transaction);
        // The balance had already risen when buy() returned, so even the first notify() from here
        // is a repeat and gets 1. An unknown or empty id gets 3.
        QCOMPARE(status(replay), 1);
        QCOMPARE(status(notify(QStringLiteral("ffffffffffffffffffffffffffffffff"))), 3);
        QCOMPARE(status(notify(QString())), 3);
        // The same payment sent again (a dropped connection) is the same transaction.
        const QJsonObject again = buy(buyer, QStringLiteral("0123456789abcdef0123456789abcdef"));
        QCOMPARE(status(again), 0);
        QCOMPARE(again.value(QStringLiteral("data")).toObject().value(QStringLiteral("transaction_id")).toString(),
            transaction);
        // Checked after the replay, the two unknown ids and the resent payment, so an extra credit
        // from any of them would show here.
        QCOMPARE(coins(buyer), before + 60);
        QCOMPARE(notices(buyer).filter(QStringLiteral("您已成功充值60个Zelvo币")).size(), 1);

        // A new payment is a new purchase.
        const QJsonObject second = buy(buyer, QStringLiteral("fedcba9876543210fedcba9876543210"));
        QCOMPARE(status(second), 0);
        QVERIFY(second.value(QStringLiteral("data")).toObject().value(QStringLiteral("transaction_id")).toString()
            != transaction);
        QCOMPARE(coins(buyer), before + 120);
    }

    void refusedPurchasesCreditNothing_data()
    {
        QTest::addColumn<ZVServiceFixture::Params>("params");
        QTest::addColumn<int>("status");
        const QString id = QStringLiteral("aaaaaaaaaaaaaaaabbbbbbbbbbbbbbbb");
        const auto with
            = [&](const QString &token, const QString &product, const QString &quantity, const QString &purchaseId) {
                  ZVServiceFixture::Params p { { QStringLiteral("product_id"), product },
                      { QStringLiteral("usertoken"), token }, { QStringLiteral("purchase_id"), purchaseId } };
                  // A null quantity, written {} in the rows, leaves the field out altogether,
                  // whereas an empty token, product or purchase id is still sent as a field
                  // without a value.
                  if (!quantity.isNull())
                      p.append({ QStringLiteral("quantity"), quantity });
                  return p;
              };
        // Placeholder that the test function swaps for the buyer's real token before sending.
        const QString token = QStringLiteral("<buyer>");
        // Each row spoils one field and keeps the others usable, so the expected status points at
        // that field: 10 for the session, 2 for product, quantity or purchase id.
        QTest::newRow("no session") << with(QString(), QStringLiteral("60ZLB"), {}, id) << 10;
        QTest::newRow("unknown session") << with(QString(64, QLatin1Char('a')), QStringLiteral("60ZLB"), {}, id) << 10;
        QTest::newRow("unknown product") << with(token, QStringLiteral("1000ZLB"), {}, id) << 2;
        QTest::newRow("no product") << with(token, QString(), {}, id) << 2;
        QTest::newRow("quantity 0") << with(token, QStringLiteral("60ZLB"), QStringLiteral("0"), id) << 2;
        QTest::newRow("quantity 11") << with(token, QStringLiteral("60ZLB"), QStringLiteral("11"), id) << 2;
        QTest::newRow("quantity -1") << with(token, QStringLiteral("60ZLB"), QStringLiteral("-1"), id) << 2;
        QTest::newRow("no purchase id") << with(token, QStringLiteral("60ZLB"), {}, QString()) << 2;
        QTest::newRow("odd purchase id") << with(token, QStringLiteral("60ZLB"), {}, QStringLiteral("x'; --")) << 2;
    }
    void refusedPurchasesCreditNothing()
    {
        QFETCH(ZVServiceFixture::Params, params);
        QFETCH(int, status);
        // Changes the local copy made by QFETCH, matching on the value, so rows with an empty or
        // made-up token go out as they are.
        for (auto &[key, value] : params) {
            if (value == QLatin1String("<buyer>"))
                value = buyer.token;
        }
        const int before = coins(buyer);
        const int noticesBefore = notices(buyer).size();
        // The class name is needed because the fetched int status hides the helper of the same
        // name.
        QCOMPARE(tst_ServiceAppStore::status(purchase(params)), status);
        QCOMPARE(coins(buyer), before);
        // Counts notices of every kind, so a message about the refusal would fail this too.
        QCOMPARE(notices(buyer).size(), noticesBefore);
    }

    void anotherUsersPurchaseIdIsTheirOwn()
    {
        // Purchase ids are the buyer's: the same id from someone else is their own purchase.
        const int before = coins(other);
        // The buyer used this id in aPurchaseIsCreditedOnce, and the clash between accounts is
        // exercised only when that test ran first.
        const QJsonObject bought = buy(other, QStringLiteral("0123456789abcdef0123456789abcdef"));
        QCOMPARE(status(bought), 0);
        QCOMPARE(coins(other), before + 60);
    }

    void onlyAPostBuys()
    {
        const int before = coins(buyer);
        // The purchase id is one no other test uses, so the refusal can't be put down to a
        // repeated payment.
        const auto reply = service->request("GET",
            QStringLiteral("appstore/purchase?product_id=60ZLB&purchase_id=cccccccccccccccccccccccccccccccc&usertoken=")
                + buyer.token);
        QVERIFY(reply.status() != 0);
        QCOMPARE(coins(buyer), before);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it,
// where the full definition is visible.
QTEST_MAIN(tst_ServiceAppStore)
#include "tst_ServiceAppStore.moc"

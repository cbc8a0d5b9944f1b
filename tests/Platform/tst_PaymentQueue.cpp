/*
 * Runs the payment queue first on a scripted store and then on the app's own dialog store, and
 * checks the transactions its observers are told of. A payment is reported as Purchasing, the
 * store's answer moves it to a final state, and it stays in the queue until an observer finishes
 * it. The queue is one object shared by all tests, so init() gives it a new store and cleanup()
 * checks that it was left empty. Answers arrive as the virtual clock is advanced, so each check on
 * them follows a ZVTest::advance().
 */
#include "Application.h"
#include "DialogPaymentStore.h"
#include "PaymentQueue.h"
#include "ScriptedPaymentStore.h"
#include "ScriptedPeer.h"
#include "SystemAlert.h"
#include "TestEnvironment.h"
#include "WindowShell.h"

#include <QPushButton>
#include <QtTest>

using namespace Platform;

namespace {
// Notes every update and finishes what is no longer purchasing, as the top-up screen does.
struct Observer : QObject, PaymentTransactionObserver {
    // A log of updates, not of payments: one payment normally adds two entries with the same
    // identifier, Purchasing and then its final state.
    QList<PaymentTransaction> seen;
    // Set to false to act like a screen that leaves its transactions unfinished in the queue.
    bool finish = true;
    void paymentQueueUpdatedTransactions(PaymentQueue *queue, const QList<PaymentTransaction> &transactions) override
    {
        for (const PaymentTransaction &t : transactions) {
            seen << t;
            // A Purchasing transaction still waits for the store's answer and has to stay in the
            // queue for it. Finishing happens inside the queue's own callback, so the queue must
            // bear a removal while it is still reporting.
            if (finish && t.transactionState != PaymentTransaction::Purchasing)
                queue->finishTransaction(t);
        }
    }
    QList<int> states() const
    {
        QList<int> out;
        for (const auto &t : seen)
            out << t.transactionState;
        return out;
    }
};

struct ProductsListener : QObject, ProductsRequestDelegate {
    QList<ProductsResponse> responses;
    QList<Error> errors;
    void productsRequestDidReceiveResponse(ProductsRequest *, const ProductsResponse &response) override
    {
        responses << response;
    }
    void requestDidFailWithError(ProductsRequest *, const Error &error) override { errors << error; }
};
} // namespace

class tst_PaymentQueue : public QObject {
    Q_OBJECT
private:
    // Shared with the queue; the test keeps its own reference so that it can script answers and
    // read counts after setStore().
    std::shared_ptr<ScriptedPaymentStore> store;
    PaymentQueue *queue() { return PaymentQueue::defaultQueue(); }

private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }
    // Runs before every data row too, so counts such as purchaseCount() start from zero for each
    // row.
    void init()
    {
        store = std::make_shared<ScriptedPaymentStore>();
        PaymentQueue::setStore(store);
    }
    void cleanup()
    {
        // The scripted store goes first, then the clock moves on so that pending work can run out,
        // and only then is the queue looked at. A transaction left over would be delivered to the
        // next test's observer.
        PaymentQueue::setStore(nullptr);
        ZVTest::advance(1);
        QVERIFY(queue()->transactions().isEmpty());
    }

    void productsOfTheStore()
    {
        ProductsListener listener;
        // One identifier the store sells and one it doesn't: the answer has to sort them into
        // products and invalid identifiers, and the unknown one is no error.
        ProductsRequest request({ QStringLiteral("60ZLB"), QStringLiteral("999ZLB") });
        request.setDelegate(&listener);
        request.start();
        QVERIFY(listener.responses.isEmpty()); // answered later, as the store does
        ZVTest::advance(0.1);
        QCOMPARE(listener.responses.size(), 1);
        QCOMPARE(listener.responses[0].products.size(), 1);
        QCOMPARE(listener.responses[0].products[0].productIdentifier, QStringLiteral("60ZLB"));
        QCOMPARE(listener.responses[0].invalidProductIdentifiers, QStringList { QStringLiteral("999ZLB") });

        // No products at all, a failed request, and a cancelled one that never answers.
        store->setProducts({});
        // The same request object is started again each time, so a finished, failed or cancelled
        // run must not block the next start.
        request.start();
        ZVTest::advance(0.1);
        QVERIFY(listener.responses.last().products.isEmpty());
        store->setProductsError(Error { -1009, QStringLiteral("NSURLErrorDomain"), QStringLiteral("offline") });
        request.start();
        ZVTest::advance(0.1);
        QCOMPARE(listener.errors.size(), 1);
        QCOMPARE(listener.errors[0].code, -1009);
        request.start();
        request.cancel();
        ZVTest::advance(0.1);
        // Two responses and one error make three. The cancelled start adds nothing here, although
        // the store has seen all four requests.
        QCOMPARE(listener.responses.size() + listener.errors.size(), 3);
        QCOMPARE(store->productRequests().size(), 4);
    }

    void transactionStates_data()
    {
        // Selects the store's answer in the switch of the test: 0 purchased, 1 failed, 2
        // cancelled, 3 restored.
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("finalState");
        QTest::addColumn<int>("errorCode");
        QTest::newRow("purchased") << 0 << int(PaymentTransaction::Purchased) << 0;
        QTest::newRow("failed") << 1 << int(PaymentTransaction::Failed) << int(StoreErrorUnknown);
        // Cancelling has no state of its own. It ends as Failed, and only the error code tells it
        // from a real failure.
        QTest::newRow("cancelled") << 2 << int(PaymentTransaction::Failed) << int(StoreErrorPaymentCancelled);
        QTest::newRow("restored") << 3 << int(PaymentTransaction::Restored) << 0;
    }
    void transactionStates()
    {
        QFETCH(int, outcome);
        QFETCH(int, finalState);
        QFETCH(int, errorCode);
        Observer observer;
        queue()->addTransactionObserver(&observer);
        queue()->addPayment({ QStringLiteral("60ZLB"), 1 });
        ZVTest::advance(0.1);
        // Nothing answered yet: the payment waits in the purchasing state.
        QCOMPARE(observer.states(), QList<int> { PaymentTransaction::Purchasing });
        QCOMPARE(queue()->transactions().size(), 1);
        QCOMPARE(store->purchaseCount(), 1);
        QCOMPARE(store->purchases()[0].productIdentifier, QStringLiteral("60ZLB"));
        switch (outcome) {
        case 0:
            store->answerPurchased();
            break;
        case 1:
            store->answerFailed();
            break;
        case 2:
            store->answerCancelled();
            break;
        default:
            store->answerRestored();
        }
        ZVTest::advance(0.1);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(observer.states(), (QList<int> { PaymentTransaction::Purchasing, finalState }));
        const PaymentTransaction last = observer.seen.last();
        // Both updates belong to one transaction, so the identifier given at the start must still
        // be there at the end.
        QCOMPARE(last.transactionIdentifier, observer.seen.first().transactionIdentifier);
        QCOMPARE(last.payment.productIdentifier, QStringLiteral("60ZLB"));
        QCOMPARE(last.error.code, errorCode);
        // A transaction that did not fail carries an empty error: code 0 and no domain.
        QCOMPARE(last.error.domain, finalState == PaymentTransaction::Failed ? kStoreErrorDomain : QString());
        QVERIFY(queue()->transactions().isEmpty()); // finished
        queue()->removeTransactionObserver(&observer);
    }

    void unfinishedTransactionsReachTheNextObserver()
    {
        auto first = std::make_unique<Observer>();
        first->finish = false;
        queue()->addTransactionObserver(first.get());
        // The answer is queued before the payment is added, so a single advance brings both the
        // Purchasing and the Purchased update.
        store->answerPurchased();
        queue()->addPayment({ QStringLiteral("60ZLB"), 1 });
        ZVTest::advance(0.1);
        QCOMPARE(first->states(), (QList<int> { PaymentTransaction::Purchasing, PaymentTransaction::Purchased }));
        QCOMPARE(queue()->transactions().size(), 1);
        // The screen went away without finishing; a destroyed observer is never called.
        first.reset();
        Observer second;
        queue()->addTransactionObserver(&second);
        ZVTest::advance(0.1);
        // A late observer gets the transaction as it stands now, not its history: Purchased alone,
        // without the earlier Purchasing.
        QCOMPARE(second.states(), QList<int> { PaymentTransaction::Purchased });
        QVERIFY(queue()->transactions().isEmpty());
        queue()->removeTransactionObserver(&second);
    }

    void restoreCompleted()
    {
        Observer observer;
        queue()->addTransactionObserver(&observer);
        store->setRestorablePayments({ { QStringLiteral("60ZLB"), 1 } });
        queue()->restoreCompletedTransactions();
        ZVTest::advance(0.1);
        // A restored payment was never bought in this run, so it appears as Restored at once, with
        // no Purchasing update before it.
        QCOMPARE(observer.states(), QList<int> { PaymentTransaction::Restored });
        queue()->removeTransactionObserver(&observer);
    }

    void canMakePayments()
    {
        QVERIFY(PaymentQueue::canMakePayments());
        // The answer is taken from the store on each call; a value remembered from the first call
        // would fail the next check.
        store->setCanMakePayments(false);
        QVERIFY(!PaymentQueue::canMakePayments());
    }

    void dialogStoreAsksOverTheWindow_data()
    {
        // Index into the alert's buttons, in the order checked by the test: 0 is 取消 and 1 is 购买.
        QTest::addColumn<int>("button");
        QTest::addColumn<ZVTest::ScriptedReply>("storeReply"); // the store side's answer to "购买"
        QTest::addColumn<int>("finalState");
        QTest::addColumn<int>("errorCode");
        QTest::addColumn<QString>("transactionId"); // empty: the queue's own
        const auto json = [](const char *body) { return ZVTest::ScriptedReply::json(body); };
        // The only row that ends in Purchased: status 0 together with a transaction_id, which then
        // replaces the queue's own identifier.
        QTest::newRow("购买") << 1 << json(R"({"status":0,"data":{"transaction_id":"a1b2c3","coins":60}})")
                              << int(PaymentTransaction::Purchased) << 0 << "a1b2c3";
        QTest::newRow("购买, refused") << 1 << json(R"({"status":10,"info":"请先登录"})")
                                       << int(PaymentTransaction::Failed) << int(StoreErrorUnknown) << "";
        // Status 0 is not enough by itself; without a transaction_id the payment counts as failed.
        QTest::newRow("购买, no id") << 1 << json(R"({"status":0,"data":{}})") << int(PaymentTransaction::Failed)
                                     << int(StoreErrorUnknown) << "";
        QTest::newRow("购买, html") << 1 << ZVTest::ScriptedReply::text("<html>", "text/html")
                                    << int(PaymentTransaction::Failed) << int(StoreErrorUnknown) << "";
        QTest::newRow("购买, reset") << 1 << ZVTest::ScriptedReply::reset() << int(PaymentTransaction::Failed)
                                     << int(StoreErrorUnknown) << "";
        // The empty reply only fills the column, as 取消 must not send a request.
        QTest::newRow("取消") << 0 << ZVTest::ScriptedReply() << int(PaymentTransaction::Failed)
                              << int(StoreErrorPaymentCancelled) << "";
    }
    void dialogStoreAsksOverTheWindow()
    {
        QFETCH(int, button);
        QFETCH(ZVTest::ScriptedReply, storeReply);
        QFETCH(int, finalState);
        QFETCH(int, errorCode);
        QFETCH(QString, transactionId);
        ZVTest::ScriptedPeer storeSide;
        storeSide.enqueue(storeReply);
        // The last part of the path is added to this base as it stands, which gives the
        // /appstore/purchase checked below.
        DialogPaymentStore::setStoreBaseUrl(storeSide.url(QStringLiteral("appstore/")));
        DialogPaymentStore::setAccountToken(QStringLiteral("feedbeef"));
        // Replaces the scripted store from init(), which would otherwise answer the payment
        // without any dialog.
        PaymentQueue::setStore(nullptr); // the app's own store
        WindowShell *window = Application::shared()->keyWindow();
        window->show();
        Observer observer;
        queue()->addTransactionObserver(&observer);
        queue()->addPayment({ QStringLiteral("60ZLB"), 1 });
        ZVTest::advance(0.5);
        SystemAlert *alert = DialogPaymentStore::confirmation();
        QVERIFY(alert);
        // The alert sits inside the app's own window instead of opening one of its own.
        QCOMPARE(alert->window(), window->window());
        QCOMPARE(alert->title(), QStringLiteral("确认购买"));
        QVERIFY(alert->message().contains(QStringLiteral("60 Zelvo币")));
        QCOMPARE(alert->buttonTitles(), (QStringList { QStringLiteral("取消"), QStringLiteral("购买") }));
        QCOMPARE(observer.states(), QList<int> { PaymentTransaction::Purchasing });
        // Read before the click, because the final update may carry the store's identifier
        // instead. In the first row it changes to a1b2c3; in the others it has to be this one
        // still.
        const QString queueId = observer.seen.first().transactionIdentifier;
        alert->buttonAtIndex(button)->click();
        // The request's time-out runs on the virtual clock: let the request reach the store's
        // side in real time before moving that clock, or a busy machine times it out first.
        if (button == 1)
            QVERIFY(storeSide.waitForRequests(1));
        // Each round moves the virtual clock by 0.1 while waitFor() lets real time pass for the
        // socket; the answer can depend on both.
        QVERIFY(ZVTest::waitFor([&] {
            ZVTest::advance(0.1);
            return observer.seen.size() == 2;
        }));
        QVERIFY(!DialogPaymentStore::confirmation());
        QCOMPARE(observer.states(), (QList<int> { PaymentTransaction::Purchasing, finalState }));
        QCOMPARE(observer.seen.last().error.code, errorCode);
        QCOMPARE(observer.seen.last().transactionIdentifier, transactionId.isEmpty() ? queueId : transactionId);
        // Only "购买" reaches the store's side: the product, the buyer's session and one id for
        // the payment, in the body. A request sent again after a reset carries the same id.
        QCOMPARE(storeSide.requestCount() > 0, button == 1);
        QStringList purchaseIds;
        for (const ZVTest::RecordedRequest &sent : storeSide.requests()) {
            QCOMPARE(sent.method, QByteArray("POST"));
            QCOMPARE(sent.path, QByteArray("/appstore/purchase"));
            QVERIFY(sent.query.isEmpty());
            const auto form = sent.formItems();
            // Compared by position, so the order of the form fields is checked along with their
            // values.
            QCOMPARE(form.mid(0, 3),
                (QList<QPair<QString, QString>> { { QStringLiteral("product_id"), QStringLiteral("60ZLB") },
                    { QStringLiteral("quantity"), QStringLiteral("1") },
                    { QStringLiteral("usertoken"), QStringLiteral("feedbeef") } }));
            // value(3) yields an empty pair when the field is absent, so a short form fails the
            // check instead of reading past the end of the list.
            QCOMPARE(form.value(3).first, QStringLiteral("purchase_id"));
            QCOMPARE(form.value(3).second.size(), 32);
            purchaseIds << form.value(3).second;
        }
        purchaseIds.removeDuplicates();
        // However often the request was sent, one identifier is left after the duplicates are
        // dropped. For 取消 the list was empty from the start.
        QCOMPARE(purchaseIds.size(), button == 1 ? 1 : 0);
        QVERIFY(queue()->transactions().isEmpty());
        queue()->removeTransactionObserver(&observer);
    }

    // With no base address the question is still asked; the payment fails only after 购买 is
    // clicked, with the same error code as a refused purchase.
    void dialogStoreWithoutItsSideFails()
    {
        DialogPaymentStore::setStoreBaseUrl(QString());
        PaymentQueue::setStore(nullptr);
        Application::shared()->keyWindow()->show();
        Observer observer;
        queue()->addTransactionObserver(&observer);
        queue()->addPayment({ QStringLiteral("60ZLB"), 1 });
        ZVTest::advance(0.5);
        QVERIFY(DialogPaymentStore::confirmation());
        DialogPaymentStore::confirmation()->buttonAtIndex(1)->click();
        ZVTest::advance(0.5);
        QCOMPARE(observer.states(), (QList<int> { PaymentTransaction::Purchasing, PaymentTransaction::Failed }));
        QCOMPARE(observer.seen.last().error.code, int(StoreErrorUnknown));
        queue()->removeTransactionObserver(&observer);
    }

    // An unknown product is turned down before the buyer is asked anything. It has its own code,
    // StoreErrorPaymentInvalid, and the observer still sees Purchasing first.
    void dialogStoreSellsOnlyItsProduct()
    {
        PaymentQueue::setStore(nullptr);
        Observer observer;
        queue()->addTransactionObserver(&observer);
        queue()->addPayment({ QStringLiteral("1000ZLB"), 1 });
        ZVTest::advance(0.5);
        QVERIFY(!DialogPaymentStore::confirmation());
        QCOMPARE(observer.states(), (QList<int> { PaymentTransaction::Purchasing, PaymentTransaction::Failed }));
        QCOMPARE(observer.seen.last().error.code, int(StoreErrorPaymentInvalid));
        queue()->removeTransactionObserver(&observer);
    }
};

QTEST_MAIN(tst_PaymentQueue)
#include "tst_PaymentQueue.moc"

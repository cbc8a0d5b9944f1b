/*
 * Runs product requests and payments against one exchangeable store and reports the results to
 * weakly held observers. A payment enters the list as purchasing, is announced on a later clock
 * tick, and then goes to the store; the store's answer moves it on through setState. It stays
 * listed until finishTransaction removes it, and observers added before then are told about it.
 * Store answers find their transaction by identifier, not by pointer, since the list can change in
 * between.
 */
#include "PaymentQueue.h"

#include "Clock.h"
#include "DialogPaymentStore.h"

#include <QPointer>

namespace Platform {

namespace {
std::shared_ptr<PaymentStore> &currentStore()
{
    static std::shared_ptr<PaymentStore> store = std::make_shared<DialogPaymentStore>();
    return store;
}
} // namespace

ProductsRequest::ProductsRequest(const QStringList &productIdentifiers, QObject *parent)
    : QObject(parent)
    , m_identifiers(productIdentifiers)
{
}

void ProductsRequest::start()
{
    // Marks this run. If start() is called twice, the first answer carries 1 while m_generation is
    // 2, so it is dropped; cancel() works the same way.
    const quint64 generation = ++m_generation;
    QPointer<ProductsRequest> self(this);
    std::shared_ptr<PaymentStore> store = currentStore();
    // The lambda holds the store, so a setStore call before the answer does not destroy it. The
    // QPointer covers a request deleted meanwhile.
    store->requestProducts(
        m_identifiers, [self, generation, store](const ProductsResponse &response, const Error &error) {
            if (!self || self->m_generation != generation)
                return;
            ProductsRequestDelegate *d = self->m_delegate.get();
            if (!d)
                return;
            if (error.code != 0)
                d->requestDidFailWithError(self, error);
            else
                d->productsRequestDidReceiveResponse(self, response);
        });
}

void ProductsRequest::cancel()
{
    ++m_generation;
}

PaymentQueue *PaymentQueue::defaultQueue()
{
    // Never deleted, so the store answers that capture `this` cannot outlive the queue.
    static PaymentQueue *queue = new PaymentQueue;
    return queue;
}

bool PaymentQueue::canMakePayments()
{
    return store().canMakePayments();
}

PaymentStore &PaymentQueue::store()
{
    return *currentStore();
}

void PaymentQueue::setStore(std::shared_ptr<PaymentStore> store)
{
    // Passing null puts a new dialog store back.
    currentStore() = store ? std::move(store) : std::make_shared<DialogPaymentStore>();
}

void PaymentQueue::addTransactionObserver(PaymentTransactionObserver *observer)
{
    if (!observer)
        return;
    for (const auto &o : m_observers) {
        if (o.get() == observer)
            return;
    }
    m_observers.append(WeakDelegate<PaymentTransactionObserver>(observer));
    // As the store does on launch: whatever is still unfinished goes to the newcomer.
    QList<PaymentTransaction> pending;
    for (const PaymentTransaction &t : m_transactions) {
        // Purchasing transactions are left out: the newcomer hears of those when they change.
        if (t.transactionState != PaymentTransaction::Purchasing)
            pending << t;
    }
    if (!pending.isEmpty()) {
        WeakDelegate<PaymentTransactionObserver> weak(observer);
        Clock::instance().schedule(
            0,
            [this, weak, pending] {
                // The observer may be gone by the time the timer fires, so the weak pointer is
                // checked again.
                if (PaymentTransactionObserver *o = weak.get())
                    update(pending, o);
            },
            this);
    }
}

void PaymentQueue::removeTransactionObserver(PaymentTransactionObserver *observer)
{
    // Also sweeps out entries whose observer has been destroyed.
    m_observers.removeIf(
        [observer](const WeakDelegate<PaymentTransactionObserver> &o) { return !o.get() || o.get() == observer; });
}

QString PaymentQueue::nextIdentifier()
{
    // Milliseconds followed by a counter padded to four digits: time 1000 and counter 7 give
    // "10000007". The counter keeps identifiers made in the same millisecond apart.
    return QStringLiteral("%1%2")
        .arg(Clock::instance().now().toMSecsSinceEpoch())
        .arg(++m_counter, 4, 10, QLatin1Char('0'));
}

void PaymentQueue::update(const QList<PaymentTransaction> &changed, PaymentTransactionObserver *only)
{
    if (only) {
        only->paymentQueueUpdatedTransactions(this, changed);
        return;
    }
    // Observers may add or remove observers while they hear it.
    const auto observers = m_observers;
    for (const auto &o : observers) {
        // An observer called earlier in this loop may have destroyed this one.
        if (PaymentTransactionObserver *observer = o.get())
            observer->paymentQueueUpdatedTransactions(this, changed);
    }
}

void PaymentQueue::addPayment(const Payment &payment)
{
    PaymentTransaction transaction;
    transaction.transactionIdentifier = nextIdentifier();
    transaction.payment = payment;
    m_transactions.append(transaction);
    const QString id = transaction.transactionIdentifier;
    Clock::instance().schedule(
        0,
        [this, transaction, id] {
            // Observers hear of the purchasing state before the store is asked, so a result cannot
            // overtake it. The store is looked up here, so one installed after addPayment still
            // gets the payment.
            update({ transaction });
            currentStore()->purchase(
                transaction.payment, [this, id](const PaymentStore::PurchaseResult &result) { setState(id, result); });
        },
        this);
}

void PaymentQueue::setState(const QString &id, const PaymentStore::PurchaseResult &result)
{
    for (PaymentTransaction &t : m_transactions) {
        // Once the state has left purchasing, a second answer for the same payment finds no match
        // and is ignored.
        if (t.transactionIdentifier != id || t.transactionState != PaymentTransaction::Purchasing)
            continue;
        t.transactionState = result.state;
        t.error = result.state == PaymentTransaction::Failed ? result.error : Error();
        // From here on the transaction goes by the store's id, so finishTransaction needs the
        // transaction as reported last, not the one announced as purchasing.
        if (!result.transactionIdentifier.isEmpty())
            t.transactionIdentifier = result.transactionIdentifier;
        // An observer may finish the transaction during update, which removes the element t refers
        // to. Hence the copy, and the return that leaves the loop.
        const PaymentTransaction changed = t;
        update({ changed });
        return;
    }
}

void PaymentQueue::finishTransaction(const PaymentTransaction &transaction)
{
    m_transactions.removeIf([&transaction](const PaymentTransaction &t) {
        // A purchasing transaction stays even if asked for, because its store answer still has to
        // find it.
        return t.transactionIdentifier == transaction.transactionIdentifier
            && t.transactionState != PaymentTransaction::Purchasing;
    });
}

void PaymentQueue::restoreCompletedTransactions()
{
    currentStore()->restoreCompletedTransactions([this](const QList<Payment> &payments) {
        QList<PaymentTransaction> restored;
        for (const Payment &p : payments) {
            PaymentTransaction t;
            t.transactionIdentifier = nextIdentifier();
            t.payment = p;
            t.transactionState = PaymentTransaction::Restored;
            m_transactions.append(t);
            restored << t;
        }
        if (!restored.isEmpty())
            update(restored);
        // Copied after update, so observers added or removed during that call are taken into
        // account. This notice goes out even when nothing was restored.
        const auto observers = m_observers;
        for (const auto &o : observers) {
            if (PaymentTransactionObserver *observer = o.get())
                observer->paymentQueueRestoreCompletedTransactionsFinished(this);
        }
    });
}

} // namespace Platform

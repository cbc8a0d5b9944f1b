#pragma once

#include "PaymentQueue.h"

namespace Platform {

// A store for tests: product requests answer with the products set here (others are invalid)
// or a failure; each purchase takes the next queued outcome, or waits until one is queued.
// Every answer comes on the clock, a moment later.
//
//   auto store = std::make_shared<ScriptedPaymentStore>();
//   PaymentQueue::setStore(store);
//   store->answerCancelled();   // the next purchase fails with code 2
class ScriptedPaymentStore : public PaymentStore {
public:
    ScriptedPaymentStore();

    void setCanMakePayments(bool can) { m_canMakePayments = can; }
    void setProducts(const QList<Product> &products) { m_products = products; }
    // Product requests fail with `error` until cleared with a zero code.
    void setProductsError(const Error &error) { m_productsError = error; }
    void setRestorablePayments(const QList<Payment> &payments) { m_restorable = payments; }

    void answerPurchased();
    void answerFailed(int code = StoreErrorUnknown, const QString &text = QStringLiteral("购买失败"));
    void answerCancelled();
    void answerRestored();

    int purchaseCount() const { return int(m_purchases.size()); }
    QList<Payment> purchases() const { return m_purchases; }
    QList<QStringList> productRequests() const { return m_productRequests; }

    bool canMakePayments() const override { return m_canMakePayments; }
    void requestProducts(const QStringList &identifiers, ProductsAnswer answer) override;
    void purchase(const Payment &payment, PurchaseAnswer answer) override;
    void restoreCompletedTransactions(RestoreAnswer answer) override;

private:
    void queue(const PurchaseResult &result);
    void deliver();

    bool m_canMakePayments = true;
    QList<Product> m_products;
    Error m_productsError;
    QList<Payment> m_restorable;
    QList<PurchaseResult> m_outcomes;
    QList<PurchaseAnswer> m_waiting;
    QList<Payment> m_purchases;
    QList<QStringList> m_productRequests;
};

} // namespace Platform

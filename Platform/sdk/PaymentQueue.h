#pragma once

#include "Error.h"
#include "WeakDelegate.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Platform {

class PaymentQueue;
class ProductsRequest;

// The phone's in-app purchase, as the store offers it: products by identifier, a queue of
// payments whose transactions move from purchasing to purchased, failed or restored, and
// observers that hear every change and finish each transaction they have dealt with.
// What stands behind the queue is a PaymentStore: the app's confirmation dialog
// (DialogPaymentStore) or a scripted store in tests (ScriptedPaymentStore).

inline const QString kStoreErrorDomain = QStringLiteral("SKErrorDomain");
enum StoreErrorCode {
    StoreErrorUnknown = 0,
    StoreErrorClientInvalid = 1,
    StoreErrorPaymentCancelled = 2,
    StoreErrorPaymentInvalid = 3,
    StoreErrorPaymentNotAllowed = 4,
};

struct Product {
    QString productIdentifier;
    QString localizedTitle;
    QString localizedDescription;
    QString priceText; // as the store shows it, "¥6.00"
};

struct Payment {
    QString productIdentifier;
    int quantity = 1;
};

struct PaymentTransaction {
    enum State { Purchasing = 0, Purchased = 1, Failed = 2, Restored = 3 };
    QString transactionIdentifier;
    Payment payment;
    State transactionState = Purchasing;
    Error error; // for Failed
};

struct ProductsResponse {
    QList<Product> products;
    QStringList invalidProductIdentifiers;
};

class PaymentTransactionObserver {
public:
    virtual ~PaymentTransactionObserver() = default;
    virtual void paymentQueueUpdatedTransactions(PaymentQueue *, const QList<PaymentTransaction> &) { }
    virtual void paymentQueueRestoreCompletedTransactionsFinished(PaymentQueue *) { }
};

class ProductsRequestDelegate {
public:
    virtual ~ProductsRequestDelegate() = default;
    virtual void productsRequestDidReceiveResponse(ProductsRequest *, const ProductsResponse &) { }
    virtual void requestDidFailWithError(ProductsRequest *, const Error &) { }
};

// What answers the queue. Answers run once, later, on the UI thread.
class PaymentStore {
public:
    struct PurchaseResult {
        PaymentTransaction::State state = PaymentTransaction::Failed;
        Error error;
        // The store's own id of a completed purchase; the transaction takes it when set.
        QString transactionIdentifier = {};
    };
    using ProductsAnswer = std::function<void(const ProductsResponse &, const Error &)>;
    using PurchaseAnswer = std::function<void(const PurchaseResult &)>;
    using RestoreAnswer = std::function<void(const QList<Payment> &)>;

    virtual ~PaymentStore() = default;
    virtual bool canMakePayments() const = 0;
    // A non-zero error code in the answer means the request failed.
    virtual void requestProducts(const QStringList &identifiers, ProductsAnswer answer) = 0;
    virtual void purchase(const Payment &payment, PurchaseAnswer answer) = 0;
    virtual void restoreCompletedTransactions(RestoreAnswer answer) = 0;
};

// Asks the store about products; tells its delegate once.
class ProductsRequest : public QObject {
    Q_OBJECT
public:
    explicit ProductsRequest(const QStringList &productIdentifiers, QObject *parent = nullptr);

    void setDelegate(ProductsRequestDelegate *delegate) { m_delegate = delegate; }
    QStringList productIdentifiers() const { return m_identifiers; }
    void start();
    // No answer reaches the delegate after this.
    void cancel();

private:
    QStringList m_identifiers;
    WeakDelegate<ProductsRequestDelegate> m_delegate;
    quint64 m_generation = 0;
};

class PaymentQueue : public QObject {
    Q_OBJECT
public:
    static PaymentQueue *defaultQueue();
    // Whether the device lets this user pay (parental controls and the like).
    static bool canMakePayments();

    // The store every queue and request uses; DialogPaymentStore unless a test installs one.
    static PaymentStore &store();
    static void setStore(std::shared_ptr<PaymentStore> store);

    // Observers are held weakly. A new observer hears about unfinished transactions at once.
    void addTransactionObserver(PaymentTransactionObserver *observer);
    void removeTransactionObserver(PaymentTransactionObserver *observer);

    void addPayment(const Payment &payment);
    // Takes a transaction that is no longer purchasing off the queue.
    void finishTransaction(const PaymentTransaction &transaction);
    void restoreCompletedTransactions();

    QList<PaymentTransaction> transactions() const { return m_transactions; }

private:
    PaymentQueue() = default;
    void update(const QList<PaymentTransaction> &changed, PaymentTransactionObserver *only = nullptr);
    void setState(const QString &id, const PaymentStore::PurchaseResult &result);
    QString nextIdentifier();

    QList<WeakDelegate<PaymentTransactionObserver>> m_observers;
    QList<PaymentTransaction> m_transactions;
    quint64 m_counter = 0;
};

} // namespace Platform

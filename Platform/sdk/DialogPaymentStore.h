#pragma once

#include "PaymentQueue.h"

#include <QPointer>

namespace Platform {

class SystemAlert;

// The store of the desktop build: it sells the one coin pack, "60ZLB", and a payment asks in a
// system alert over the window whether to buy it. "取消" fails it with the payment-cancelled
// error (code 2), as the phone's store does. "购买" goes to the store's side of the purchase (the
// stand-in under the service, `<store base>purchase`) for the buyer's account; that side records
// the transaction and notifies the service, which credits the coins. The purchase completes with
// the transaction id the store made, or fails (code 0) when the store does not confirm it.
class DialogPaymentStore : public PaymentStore {
public:
    static inline const QString kCoinPackIdentifier = QStringLiteral("60ZLB");

    // The products on sale.
    static QList<Product> catalogue();

    // Where the store's side lives (ending in a slash), and the buyer's session there. Without
    // them a purchase fails.
    static void setStoreBaseUrl(const QString &url);
    static void setAccountToken(const QString &usertoken);

    bool canMakePayments() const override { return true; }
    void requestProducts(const QStringList &identifiers, ProductsAnswer answer) override;
    void purchase(const Payment &payment, PurchaseAnswer answer) override;
    void restoreCompletedTransactions(RestoreAnswer answer) override;

    // The confirmation on screen, if any (tests and the gallery press its buttons).
    static SystemAlert *confirmation();
};

} // namespace Platform

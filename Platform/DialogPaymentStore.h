#pragma once

#include "PaymentQueue.h"

#include <QPointer>

namespace Platform {

class SystemAlert;

// The store of the desktop build: it sells the one coin pack, "60ZLB", and a payment asks in a
// system alert over the window whether to buy it. "购买" completes the purchase; "取消" fails it
// with the payment-cancelled error (code 2), as the phone's store does.
class DialogPaymentStore : public PaymentStore {
public:
    static inline const QString kCoinPackIdentifier = QStringLiteral("60ZLB");

    // The products on sale.
    static QList<Product> catalogue();

    bool canMakePayments() const override { return true; }
    void requestProducts(const QStringList &identifiers, ProductsAnswer answer) override;
    void purchase(const Payment &payment, PurchaseAnswer answer) override;
    void restoreCompletedTransactions(RestoreAnswer answer) override;

    // The confirmation on screen, if any (tests and the gallery press its buttons).
    static SystemAlert *confirmation();
};

} // namespace Platform

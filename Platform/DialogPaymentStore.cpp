/*
 * Sells from a fixed catalogue and lets the user settle each purchase in an alert. purchase()
 * looks the product up, shows a SystemAlert and hands the answer callback to a
 * ConfirmationListener, which calls it when a button is clicked. Answers that need no user are
 * scheduled on the clock with zero delay instead of being called directly. The latest alert is
 * held in one weak pointer, which confirmation() reads.
 */
#include "DialogPaymentStore.h"

#include "Application.h"
#include "Clock.h"
#include "SystemAlert.h"
#include "WindowShell.h"

namespace Platform {

namespace {

// The QPointer turns null by itself when the alert is deleted, so nobody has to reset it.
QPointer<SystemAlert> &current()
{
    static QPointer<SystemAlert> alert;
    return alert;
}

// Hears the confirmation's button and answers the purchase once.
class ConfirmationListener : public QObject, public SystemAlertDelegate {
public:
    // The alert is the listener's parent, so the listener lives exactly as long as the alert can
    // report to it.
    ConfirmationListener(SystemAlert *alert, PaymentStore::PurchaseAnswer answer)
        : QObject(alert)
        , m_answer(std::move(answer))
    {
    }
    void alertViewClickedButtonAtIndex(SystemAlert *, int buttonIndex) override
    {
        if (!m_answer)
            return;
        PaymentStore::PurchaseResult result;
        // Index 1 is the "购买" button; any other index counts as a cancelled purchase.
        if (buttonIndex == 1) {
            result.state = PaymentTransaction::Purchased;
        } else {
            result.state = PaymentTransaction::Failed;
            result.error = Error { StoreErrorPaymentCancelled, kStoreErrorDomain, QStringLiteral("用户取消了购买") };
        }
        // The answer is moved out and cleared before it runs, because it may click again or delete
        // this listener. A moved-from std::function has no specified content, hence the explicit
        // null that the check at the top relies on.
        auto answer = std::move(m_answer);
        m_answer = nullptr;
        answer(result);
    }

private:
    PaymentStore::PurchaseAnswer m_answer;
};

void later(std::function<void()> fn)
{
    Clock::instance().schedule(0, std::move(fn));
}

} // namespace

QList<Product> DialogPaymentStore::catalogue()
{
    return { Product {
        kCoinPackIdentifier, QStringLiteral("60 Zelvo币"), QStringLiteral("Zelvo币60个"), QStringLiteral("¥6.00") } };
}

void DialogPaymentStore::requestProducts(const QStringList &identifiers, ProductsAnswer answer)
{
    ProductsResponse response;
    const QList<Product> products = catalogue();
    for (const QString &id : identifiers) {
        // Each identifier lands in one of the two lists, in request order: "60ZLB" and "X" give
        // one product and one invalid identifier.
        const auto found = std::find_if(
            products.begin(), products.end(), [&id](const Product &p) { return p.productIdentifier == id; });
        if (found != products.end())
            response.products << *found;
        else
            response.invalidProductIdentifiers << id;
    }
    later([answer = std::move(answer), response] { answer(response, Error()); });
}

void DialogPaymentStore::purchase(const Payment &payment, PurchaseAnswer answer)
{
    const QList<Product> products = catalogue();
    const auto found = std::find_if(products.begin(), products.end(),
        [&payment](const Product &p) { return p.productIdentifier == payment.productIdentifier; });
    if (found == products.end()) {
        later([answer = std::move(answer)] {
            answer({ PaymentTransaction::Failed,
                Error { StoreErrorPaymentInvalid, kStoreErrorDomain, QStringLiteral("无效的商品") } });
        });
        return;
    }
    // A quantity of 0 or less is shown as 1. Title and price go in through one arg() call, so a
    // "%3" inside the title would not be replaced.
    const QString message = QStringLiteral("购买%1个“%2”，价格%3")
                                .arg(qMax(1, payment.quantity))
                                .arg(found->localizedTitle, found->priceText);
    auto *alert = new SystemAlert(
        QStringLiteral("确认购买"), message, nullptr, QStringLiteral("取消"), { QStringLiteral("购买") });
    alert->setObjectName(QStringLiteral("PaymentConfirmation"));
    alert->setDelegate(new ConfirmationListener(alert, std::move(answer)));
    current() = alert;
    alert->show(Application::shared()->keyWindow());
}

void DialogPaymentStore::restoreCompletedTransactions(RestoreAnswer answer)
{
    // Coin packs are used up when bought: there is nothing to restore.
    later([answer = std::move(answer)] { answer({}); });
}

SystemAlert *DialogPaymentStore::confirmation()
{
    SystemAlert *alert = current();
    return alert && !alert->isDismissing() ? alert : nullptr;
}

} // namespace Platform

/*
 * Serves product, purchase and restore requests from data set by the test, handing each answer to
 * a zero-delay clock timer. Purchases and outcomes wait in two lists that are paired oldest first,
 * so a test may queue the outcome before or after the purchase. Product and restore requests need
 * no queued outcome.
 */
#include "ScriptedPaymentStore.h"

#include "Clock.h"
#include "DialogPaymentStore.h"

namespace Platform {

ScriptedPaymentStore::ScriptedPaymentStore()
    : m_products(DialogPaymentStore::catalogue())
{
}

void ScriptedPaymentStore::answerPurchased()
{
    queue({ PaymentTransaction::Purchased, Error() });
}

void ScriptedPaymentStore::answerFailed(int code, const QString &text)
{
    queue({ PaymentTransaction::Failed, Error { code, kStoreErrorDomain, text } });
}

void ScriptedPaymentStore::answerCancelled()
{
    answerFailed(StoreErrorPaymentCancelled, QStringLiteral("用户取消了购买"));
}

void ScriptedPaymentStore::answerRestored()
{
    queue({ PaymentTransaction::Restored, Error() });
}

void ScriptedPaymentStore::queue(const PurchaseResult &result)
{
    m_outcomes.append(result);
    deliver();
}

void ScriptedPaymentStore::deliver()
{
    // With outcomes purchased and cancelled queued, the first purchase takes purchased and the
    // second cancelled; a third stays in m_waiting.
    while (!m_outcomes.isEmpty() && !m_waiting.isEmpty()) {
        PurchaseAnswer answer = m_waiting.takeFirst();
        const PurchaseResult result = m_outcomes.takeFirst();
        Clock::instance().schedule(0, [answer = std::move(answer), result] { answer(result); });
    }
}

void ScriptedPaymentStore::requestProducts(const QStringList &identifiers, ProductsAnswer answer)
{
    m_productRequests.append(identifiers);
    ProductsResponse response;
    // With an error set, both lists in the response stay empty.
    if (m_productsError.code == 0) {
        // Results keep the request's order: asking for A and X when only A is set gives A as a
        // product and X as invalid.
        for (const QString &id : identifiers) {
            const auto found = std::find_if(
                m_products.begin(), m_products.end(), [&id](const Product &p) { return p.productIdentifier == id; });
            if (found != m_products.end())
                response.products << *found;
            else
                response.invalidProductIdentifiers << id;
        }
    }
    // Copied now, so changing the error before the timer fires does not alter this answer.
    const Error error = m_productsError;
    Clock::instance().schedule(0, [answer = std::move(answer), response, error] { answer(response, error); });
}

void ScriptedPaymentStore::purchase(const Payment &payment, PurchaseAnswer answer)
{
    // Recorded before any outcome exists, so purchaseCount() includes purchases still waiting.
    m_purchases.append(payment);
    m_waiting.append(std::move(answer));
    deliver();
}

void ScriptedPaymentStore::restoreCompletedTransactions(RestoreAnswer answer)
{
    const QList<Payment> payments = m_restorable;
    Clock::instance().schedule(0, [answer = std::move(answer), payments] { answer(payments); });
}

} // namespace Platform

/*
 * Sells a fixed catalogue by asking the user in a system alert and then posting the confirmed
 * purchase over HTTP. purchase() shows the alert, ConfirmationListener takes the button press,
 * sendPurchase posts the form, and readPurchaseReply turns the reply into the result. The answer
 * callback is moved along this path and emptied where it is used, so it runs at most once. The
 * base address and account token are shared by the whole process and must be set before the user
 * confirms, or the purchase fails.
 */
#include "DialogPaymentStore.h"

#include "Application.h"
#include "Clock.h"
#include "HttpClient.h"
#include "HttpTransfer.h"
#include "SystemAlert.h"
#include "WindowShell.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <memory>
#include <utility>

namespace Platform {

namespace {

QPointer<SystemAlert> &current()
{
    // Goes null by itself when the alert is deleted, so confirmation() does not return a dangling
    // pointer.
    static QPointer<SystemAlert> alert;
    return alert;
}

struct StoreSide {
    QString baseUrl;
    QString accountToken;
};

// Static because the setters in DialogPaymentStore are static; sendPurchase reads the values at
// the moment of confirmation, not when the alert opens.
StoreSide &storeSide()
{
    static StoreSide side;
    return side;
}

PaymentStore::PurchaseResult failedPurchase(const QString &text)
{
    return { PaymentTransaction::Failed, Error { StoreErrorUnknown, kStoreErrorDomain, text } };
}

// What the store's side answered: the transaction id of a recorded purchase, or a failure.
PaymentStore::PurchaseResult readPurchaseReply(const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonObject reply = doc.object();
    const QJsonValue status = reply.value(QStringLiteral("status"));
    // The status must be the JSON number 0; the string "0" or a missing status is a failure. If
    // the body is not an object, reply is empty and the default text is used.
    if (!doc.isObject() || !status.isDouble() || status.toDouble() != 0)
        return failedPurchase(reply.value(QStringLiteral("info")).toString(QStringLiteral("购买失败")));
    const QString id
        = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("transaction_id")).toString();
    // A numeric transaction_id reads as an empty string and fails here too; accepted ids have 1 to
    // 64 characters.
    if (id.isEmpty() || id.size() > 64)
        return failedPurchase(QStringLiteral("购买失败"));
    return { PaymentTransaction::Purchased, Error(), id };
}

// Sends the confirmed purchase to the store's side and answers once with what came back.
void sendPurchase(const Payment &payment, PaymentStore::PurchaseAnswer answer)
{
    const StoreSide &side = storeSide();
    // The name is appended as plain text, so the base must end in a slash.
    const QUrl url(side.baseUrl + QStringLiteral("purchase"));
    if (side.baseUrl.isEmpty() || !url.isValid() || side.accountToken.isEmpty()) {
        answer(failedPurchase(QStringLiteral("无法连接商店")));
        return;
    }
    auto *transfer = HttpClient::shared().transferWithURL(url);
    transfer->addPostValue(QStringLiteral("product_id"), payment.productIdentifier);
    transfer->addPostValue(QStringLiteral("quantity"), QString::number(qMax(1, payment.quantity)));
    transfer->addPostValue(QStringLiteral("usertoken"), side.accountToken);
    // One id per confirmed payment: should the request reach the store twice (the network layer
    // sends it again after a dropped connection), it is still one purchase.
    transfer->addPostValue(QStringLiteral("purchase_id"), QUuid::createUuid().toString(QUuid::Id128));
    // Both signal handlers share this one holder. Whichever runs first takes the answer out before
    // calling it, so a second signal finds it empty.
    auto pending = std::make_shared<PaymentStore::PurchaseAnswer>(std::move(answer));
    const auto done = [pending](HttpTransfer *t, const PaymentStore::PurchaseResult &result) {
        // Deletion is deferred because the transfer is still emitting the signal that led here.
        t->deleteLater();
        if (auto a = std::exchange(*pending, nullptr))
            a(result);
    };
    QObject::connect(transfer, &HttpTransfer::finished, transfer,
        [done](HttpTransfer *t) { done(t, readPurchaseReply(t->responseData())); });
    QObject::connect(transfer, &HttpTransfer::failed, transfer,
        [done](HttpTransfer *t) { done(t, failedPurchase(QStringLiteral("无法连接商店"))); });
    transfer->start();
}

// Hears the confirmation's button and answers the purchase once.
class ConfirmationListener : public QObject, public SystemAlertDelegate {
public:
    ConfirmationListener(SystemAlert *alert, const Payment &payment, PaymentStore::PurchaseAnswer answer)
        : QObject(alert)
        , m_payment(payment)
        , m_answer(std::move(answer))
    {
    }
    void alertViewClickedButtonAtIndex(SystemAlert *, int buttonIndex) override
    {
        if (!m_answer)
            return;
        // Emptied before use, so a second click on the same alert does nothing.
        auto answer = std::exchange(m_answer, nullptr);
        // Index 1 is the buy button; any other index counts as a cancel.
        if (buttonIndex == 1) {
            sendPurchase(m_payment, std::move(answer));
            return;
        }
        answer({ PaymentTransaction::Failed,
            Error { StoreErrorPaymentCancelled, kStoreErrorDomain, QStringLiteral("用户取消了购买") } });
    }

private:
    Payment m_payment;
    PaymentStore::PurchaseAnswer m_answer;
};

// Puts the answer on the clock with no delay, so that callers get it after their own call has
// returned, as PaymentStore promises.
void later(std::function<void()> fn)
{
    Clock::instance().schedule(0, std::move(fn));
}

} // namespace

void DialogPaymentStore::setStoreBaseUrl(const QString &url)
{
    storeSide().baseUrl = url;
}

void DialogPaymentStore::setAccountToken(const QString &usertoken)
{
    storeSide().accountToken = usertoken;
}

QList<Product> DialogPaymentStore::catalogue()
{
    return { Product {
        kCoinPackIdentifier, QStringLiteral("60 Zelvo币"), QStringLiteral("Zelvo币60个"), QStringLiteral("¥6.00") } };
}

void DialogPaymentStore::requestProducts(const QStringList &identifiers, ProductsAnswer answer)
{
    ProductsResponse response;
    const QList<Product> products = catalogue();
    // Products come back in the order asked for, and a repeated identifier is answered twice.
    // Asking for "60ZLB" and "X" gives one product and "X" as invalid.
    for (const QString &id : identifiers) {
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
    // An unknown product fails before an alert is shown.
    if (found == products.end()) {
        later([answer = std::move(answer)] {
            answer({ PaymentTransaction::Failed,
                Error { StoreErrorPaymentInvalid, kStoreErrorDomain, QStringLiteral("无效的商品") } });
        });
        return;
    }
    // A quantity below 1 is shown as 1, the same value sendPurchase posts. Title and price go in
    // through one arg call, so a % sign in the title is not taken for a place marker.
    const QString message = QStringLiteral("购买%1个“%2”，价格%3")
                                .arg(qMax(1, payment.quantity))
                                .arg(found->localizedTitle, found->priceText);
    auto *alert = new SystemAlert(
        QStringLiteral("确认购买"), message, nullptr, QStringLiteral("取消"), { QStringLiteral("购买") });
    alert->setObjectName(QStringLiteral("PaymentConfirmation"));
    // The listener is in place before the alert is shown, so no button press can be missed.
    alert->setDelegate(new ConfirmationListener(alert, payment, std::move(answer)));
    current() = alert;
    alert->show(Application::shared()->keyWindow());
}

// The empty answer still matters: the queue tells its observers that restoring has finished when
// it arrives.
void DialogPaymentStore::restoreCompletedTransactions(RestoreAnswer answer)
{
    // Coin packs are used up when bought: there is nothing to restore.
    later([answer = std::move(answer)] { answer({}); });
}

SystemAlert *DialogPaymentStore::confirmation()
{
    SystemAlert *alert = current();
    // An alert that is already closing counts as gone, so a caller cannot press its buttons again.
    return alert && !alert->isDismissing() ? alert : nullptr;
}

} // namespace Platform

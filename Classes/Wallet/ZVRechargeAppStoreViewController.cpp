/*
 * Buys one product in two asynchronous steps: a products request asks the store for the product,
 * and its answer puts a payment on the shared queue. The queue reports back through
 * paymentQueueUpdatedTransactions, which ends the loading state that doBuy began and finishes the
 * transaction. Observing starts in viewDidLoad and ends in the destructor.
 */
#include "ZVRechargeAppStoreViewController.h"

#include "DialogPaymentStore.h"
#include "ScrollView.h"
#include "ZVConfig.h"
#include "ZVScrollContent.h"
#include "ZVSettings.h"

ZVRechargeAppStoreViewController::~ZVRechargeAppStoreViewController()
{
    if (m_productsRequest)
        m_productsRequest->cancel();
    // The view may never have loaded, so the flag pairs this removal with an earlier registration.
    // The queue is shared and was given a pointer to this screen, which must be withdrawn before
    // the object goes.
    if (m_observing)
        Platform::PaymentQueue::defaultQueue()->removeTransactionObserver(this);
}

void ZVRechargeAppStoreViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    ZVScrollContent::adopt(ui.mainScrollView);
    Platform::PaymentQueue::defaultQueue()->addTransactionObserver(this);
    m_observing = true;
}

void ZVRechargeAppStoreViewController::doBuy()
{
    // A device that forbids purchases shows nothing.
    if (!Platform::PaymentQueue::canMakePayments())
        return;
    // The desktop's store records the purchase beside the service, for the account logged in.
    Platform::DialogPaymentStore::setStoreBaseUrl(ZVConfig::apiUrl(QStringLiteral("appstore/")));
    Platform::DialogPaymentStore::setAccountToken(ZVSettings::token());
    dataLoadDidStarted(QStringLiteral("正在支付"));
    // A second press cancels the request still held before replacing it, so the screen holds one
    // request at a time.
    if (m_productsRequest)
        m_productsRequest->cancel();
    m_productsRequest = std::make_unique<Platform::ProductsRequest>(QStringList { kProductIdentifier });
    // The delegate is set before the start, so that no answer can come while nobody is listening.
    m_productsRequest->setDelegate(this);
    m_productsRequest->start();
}

void ZVRechargeAppStoreViewController::productsRequestDidReceiveResponse(
    Platform::ProductsRequest *, const Platform::ProductsResponse &response)
{
    // The product must be in the answer before a payment is queued; first() below needs a list
    // that is not empty.
    if (response.products.isEmpty()) {
        dataLoadDidFailed(QStringLiteral("无法获取产品信息，购买失败"), false);
        return;
    }
    Platform::PaymentQueue::defaultQueue()->addPayment({ response.products.first().productIdentifier, 1 });
}

void ZVRechargeAppStoreViewController::requestDidFailWithError(Platform::ProductsRequest *, const Platform::Error &)
{
    // No product information came: the same message as an empty answer.
    dataLoadDidFailed(QStringLiteral("无法获取产品信息，购买失败"), false);
}

void ZVRechargeAppStoreViewController::paymentQueueUpdatedTransactions(
    Platform::PaymentQueue *queue, const QList<Platform::PaymentTransaction> &transactions)
{
    for (const Platform::PaymentTransaction &transaction : transactions) {
        switch (transaction.transactionState) {
        case Platform::PaymentTransaction::Purchasing:
            // Still under way: the loading state stays up and the transaction is left unfinished
            // until a later update brings its outcome.
            break;
        case Platform::PaymentTransaction::Purchased:
            if (!transaction.payment.productIdentifier.isEmpty())
                dataLoadDidFinished();
            else
                dataLoadDidFailed(QStringLiteral("无法获取购买凭证，购买失败"), false);
            // Runs after either branch, so a purchase without a product identifier is reported as
            // failed but its transaction is still finished.
            queue->finishTransaction(transaction);
            break;
        case Platform::PaymentTransaction::Failed:
            // A cancelled purchase also arrives as Failed; the error code alone tells it from the
            // other failures and picks the message.
            dataLoadDidFailed(transaction.error.code == Platform::StoreErrorPaymentCancelled
                    ? QStringLiteral("您已取消购买")
                    : QStringLiteral("购买失败"),
                false);
            queue->finishTransaction(transaction);
            break;
        case Platform::PaymentTransaction::Restored:
            queue->finishTransaction(transaction);
            dataLoadDidFinished();
            break;
        }
    }
}

#pragma once

#include "PaymentQueue.h"
#include "ZVBaseViewController.h"
#include "ui_ZVRechargeAppStoreViewController.h"

#include <memory>

// Top-up as an in-app purchase of the one coin pack "60ZLB". The screen watches the payment
// queue while its view exists; nothing of the purchase goes to the service: the store notifies
// it, and it credits the coins itself (the wallet shows them when it next shows).
class ZVRechargeAppStoreViewController : public ZVScreen<Ui::ZVRechargeAppStoreViewController>,
                                         public Platform::PaymentTransactionObserver,
                                         public Platform::ProductsRequestDelegate {
    Q_OBJECT
public:
    static inline const QString kProductIdentifier = QStringLiteral("60ZLB");

    using ZVScreen::ZVScreen;
    ~ZVRechargeAppStoreViewController() override;

    void viewDidLoad() override;

    void productsRequestDidReceiveResponse(
        Platform::ProductsRequest *request, const Platform::ProductsResponse &response) override;
    void requestDidFailWithError(Platform::ProductsRequest *request, const Platform::Error &error) override;
    void paymentQueueUpdatedTransactions(
        Platform::PaymentQueue *queue, const QList<Platform::PaymentTransaction> &transactions) override;

public Q_SLOTS:
    // Any of the price buttons: whichever is pressed, the one pack is bought.
    void doBuy();

private:
    std::unique_ptr<Platform::ProductsRequest> m_productsRequest;
    bool m_observing = false;
};

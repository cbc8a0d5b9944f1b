#pragma once

#include "ZVBaseViewController.h"
#include "ui_ZVMyWalletViewController.h"

// The wallet: the signed-in user's coin balance, fetched each time the screen is about to show
// (so it is current again after a payment page), with top-up and exchange.
class ZVMyWalletViewController : public ZVScreen<Ui::ZVMyWalletViewController> {
    Q_OBJECT
public:
    // The payment-method sheet: 0 online top-up, 1 App Store top-up.
    static constexpr int kPayMethodSheetTag = 100;

    using ZVScreen::ZVScreen;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void loadData() override;

public Q_SLOTS:
    void doRecharge();
    void doWithdrawal();
    void doRechargeOnline();
    void doRechargeAppStore();
};

#pragma once

#include "ZVBaseViewController.h"
#include "ui_ZVRechargeOnlineViewController.h"

// Online top-up: a number of coins and the account to credit (the user's own number at
// first), the price line as the number is typed, a confirmation, then the payment page.
class ZVRechargeOnlineViewController : public ZVScreen<Ui::ZVRechargeOnlineViewController> {
    Q_OBJECT
public:
    using ZVScreen::ZVScreen;

    void viewDidLoad() override;

    // The coin field's leading digits as a number; 0 when it starts with anything else.
    static int coinCount(const QString &text);
    static QString priceLine(int coins);

public Q_SLOTS:
    void doBuy();
    void textFieldShouldReturn();

private:
    // The two input checks with their tips; true when both pass.
    bool checkInput(int coins, const QString &account);
    void endEditing();
};

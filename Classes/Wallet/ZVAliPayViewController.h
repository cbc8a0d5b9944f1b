#pragma once

#include "ZVBaseViewController.h"
#include "ui_ZVAliPayViewController.h"

// The service's payment page for a number of coins and the account to credit. Its back
// action returns to the wallet below (past the top-up screen), which then shows the balance
// again; the page's own result is not read.
class ZVAliPayViewController : public ZVScreen<Ui::ZVAliPayViewController> {
    Q_OBJECT
public:
    ZVAliPayViewController(int coins, const QString &phone, QObject *parent = nullptr);
    ~ZVAliPayViewController() override;

    int coins() const { return m_coins; }
    QString phone() const { return m_phone; }
    Platform::WebView *mainWebView() const { return ui.mainWebView; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

public Q_SLOTS:
    void doBack(QObject *sender = nullptr) override;

private:
    int m_coins;
    QString m_phone;
};

#pragma once

#include "ZVBaseViewController.h"
#include "ui_ZVLoginEntreIdentityViewController.h"

#include <memory>

// The login screen, first screen of its own modal flow: mobile number and password; leads to
// password recovery.
class ZVLoginEntreIdentityViewController : public ZVScreen<Ui::ZVLoginEntreIdentityViewController> {
    Q_OBJECT
public:
    using ZVScreen::ZVScreen;
    ~ZVLoginEntreIdentityViewController() override;

    QLineEdit *phoneTextField() const { return ui.phoneTextField; }
    QLineEdit *pwTextField() const { return ui.pwTextField; }

    void viewWillAppear(bool animated) override;
    void loadData() override;

public Q_SLOTS:
    void doLogin();
    void doFindPW();
    void doBack(QObject *sender = nullptr) override;
    void textFieldShouldReturn(QObject *sender);

private:
    void resignFields();
};

#pragma once

#include "ZVBaseViewController.h"
#include "ZVHTTPRequest.h"
#include "ui_ZVLoginEntreIdentityViewController.h"

#include <memory>

// The login screen, first screen of its own modal flow: mobile number and password; leads to
// password recovery.
class ZVLoginEntreIdentityViewController : public ZVBaseViewController {
    Q_OBJECT
    ZV_SCREEN(ZVLoginEntreIdentityViewController)
public:
    using ZVBaseViewController::ZVBaseViewController;
    ~ZVLoginEntreIdentityViewController() override;

    QLineEdit *phoneTextField() const { return ui.phoneTextField; }
    QLineEdit *pwTextField() const { return ui.pwTextField; }

    void viewWillAppear(bool animated) override;
    void loadData() override;
    void requestDidFinished(ZVHTTPRequest *request) override;

public Q_SLOTS:
    void doLogin();
    void doFindPW();
    void doBack(QObject *sender = nullptr) override;
    void textFieldShouldReturn(QObject *sender);

private:
    void resignFields();
};

#pragma once

#include "ZVBaseViewController.h"
#include "ZVHTTPRequest.h"
#include "ui_ZVRegistEntrePhoneViewController.h"

#include <memory>

// Registration, step 1: the mobile number, checked as free with the service.
class ZVRegistEntrePhoneViewController : public ZVBaseViewController {
    Q_OBJECT
    ZV_SCREEN(ZVRegistEntrePhoneViewController)
public:
    using ZVBaseViewController::ZVBaseViewController;
    ~ZVRegistEntrePhoneViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void loadData() override;
    void requestDidFinished(ZVHTTPRequest *request) override;

public Q_SLOTS:
    void doNext();
    void doAgreement();
    void doBack(QObject *sender = nullptr) override;
    void textFieldShouldReturn(QObject *sender);

private:
};

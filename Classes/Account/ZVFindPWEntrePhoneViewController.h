#pragma once

#include "ZVBaseViewController.h"
#include "ZVHTTPRequest.h"
#include "ui_ZVFindPWEntrePhoneViewController.h"

#include <memory>

// Password recovery, step 1: the mobile number, which must be registered.
class ZVFindPWEntrePhoneViewController : public ZVBaseViewController {
    Q_OBJECT
    ZV_SCREEN(ZVFindPWEntrePhoneViewController)
public:
    using ZVBaseViewController::ZVBaseViewController;
    ~ZVFindPWEntrePhoneViewController() override;

    void viewWillAppear(bool animated) override;
    void loadData() override;
    void requestDidFinished(ZVHTTPRequest *request) override;
    void requestDidFailed(ZVHTTPRequest *request) override;

public Q_SLOTS:
    void doFindPW();
    void textFieldShouldReturn(QObject *sender);

private:
};

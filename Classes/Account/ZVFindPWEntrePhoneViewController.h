/*
 * One screen with a single number field: textFieldShouldReturn leads to doFindPW, which drops the
 * focus and calls loadData, where the number is checked and sent.
 */
#pragma once

#include "ZVBaseViewController.h"
#include "ZVHTTPRequest.h"
#include "ui_ZVFindPWEntrePhoneViewController.h"

#include <memory>

// Password recovery, step 1: the mobile number, which must be registered.
class ZVFindPWEntrePhoneViewController : public ZVScreen<Ui::ZVFindPWEntrePhoneViewController> {
    Q_OBJECT
public:
    using ZVScreen::ZVScreen;
    ~ZVFindPWEntrePhoneViewController() override;

    void viewWillAppear(bool animated) override;
    void loadData() override;

public Q_SLOTS:
    void doFindPW();
    void textFieldShouldReturn(QObject *sender);

private:
};

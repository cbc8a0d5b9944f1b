/*
 * Declares a form that keeps no copy of the number: loadData() reads the field anew on each call
 * and hands the text to the next step.
 */
#pragma once

#include "ZVBaseViewController.h"
#include "ZVHTTPRequest.h"
#include "ui_ZVRegistEntrePhoneViewController.h"

#include <memory>

// Registration, step 1: the mobile number, checked as free with the service.
class ZVRegistEntrePhoneViewController : public ZVScreen<Ui::ZVRegistEntrePhoneViewController> {
    Q_OBJECT
public:
    using ZVScreen::ZVScreen;
    ~ZVRegistEntrePhoneViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void loadData() override;

public Q_SLOTS:
    void doNext();
    void doAgreement();
    void doBack(QObject *sender = nullptr) override;
    void textFieldShouldReturn(QObject *sender);

private:
};

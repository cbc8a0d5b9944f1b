#pragma once

#include "ZVEntreCodeViewController.h"
#include "ui_ZVFindPWEntreCodeViewController.h"

// Password recovery, step 2: the SMS code (this step has no information label).
class ZVFindPWEntreCodeViewController
    : public ZVScreen<Ui::ZVFindPWEntreCodeViewController, ZVEntreCodeViewController> {
    Q_OBJECT
public:
    using ZVScreen::ZVScreen;

    void viewDidLoad() override;

protected:
    Platform::ViewController *nextStepWithCode(const QString &code) const override;
};

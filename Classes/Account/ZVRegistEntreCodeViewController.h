#pragma once

#include "ZVEntreCodeViewController.h"
#include "ui_ZVRegistEntreCodeViewController.h"

// Registration, step 2: the SMS code, with the number it was sent to above the field.
class ZVRegistEntreCodeViewController
    : public ZVScreen<Ui::ZVRegistEntreCodeViewController, ZVEntreCodeViewController> {
    Q_OBJECT
public:
    using ZVScreen::ZVScreen;

    void viewDidLoad() override;

protected:
    Platform::ViewController *nextStepWithCode(const QString &code) const override;
};

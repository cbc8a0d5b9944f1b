#pragma once

#include "ZVEntreCodeViewController.h"
#include "ui_ZVRegistEntreCodeViewController.h"

// Registration, step 2: the SMS code, with the number it was sent to above the field.
class ZVRegistEntreCodeViewController : public ZVEntreCodeViewController {
    Q_OBJECT
    ZV_SCREEN(ZVRegistEntreCodeViewController)
public:
    using ZVEntreCodeViewController::ZVEntreCodeViewController;

    void viewDidLoad() override;

protected:
    Platform::ViewController *nextStepWithCode(const QString &code) const override;
};

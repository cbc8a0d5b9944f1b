#pragma once

#include "ZVBaseViewController.h"
#include "ui_ZVGalleryDemoDetailViewController.h"

// A sample detail screen for the gallery: back button, a person's card and an action.
class ZVGalleryDemoDetailViewController : public ZVScreen<Ui::ZVGalleryDemoDetailViewController> {
    Q_OBJECT
public:
    using ZVScreen::ZVScreen;
    void viewDidLoad() override;

public Q_SLOTS:
    void doInvite() { }
};

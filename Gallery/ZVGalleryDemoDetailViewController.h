#pragma once

#include "ZVBaseViewController.h"
#include "ui_ZVGalleryDemoDetailViewController.h"

// A sample detail screen for the gallery: back button, a person's card and an action.
class ZVGalleryDemoDetailViewController : public ZVBaseViewController {
    Q_OBJECT
    ZV_SCREEN(ZVGalleryDemoDetailViewController)
public:
    using ZVBaseViewController::ZVBaseViewController;
    void viewDidLoad() override;

public Q_SLOTS:
    void doInvite() { }
};

#pragma once

#include "ZVBaseViewController.h"
#include "ui_ZVGalleryDemoListViewController.h"

// A sample screen for the gallery: a title bar over a few rows of people.
class ZVGalleryDemoListViewController : public ZVBaseViewController {
    Q_OBJECT
    ZV_SCREEN(ZVGalleryDemoListViewController)
public:
    using ZVBaseViewController::ZVBaseViewController;
    void viewDidLoad() override;
};

#pragma once

#include "ZVBaseViewController.h"
#include "ui_ZVGalleryDemoListViewController.h"

// A sample screen for the gallery: a title bar over a few rows of people.
class ZVGalleryDemoListViewController : public ZVScreen<Ui::ZVGalleryDemoListViewController> {
    Q_OBJECT
public:
    using ZVScreen::ZVScreen;
    void viewDidLoad() override;
};

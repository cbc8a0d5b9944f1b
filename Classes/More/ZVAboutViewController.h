#pragma once

#include "ZVBaseViewController.h"
#include "ui_ZVAboutViewController.h"

// Fixed facts about the app; everything comes from its layout.
class ZVAboutViewController : public ZVScreen<Ui::ZVAboutViewController> {
    Q_OBJECT
public:
    using ZVScreen::ZVScreen;
};

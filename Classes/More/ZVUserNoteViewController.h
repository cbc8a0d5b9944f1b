#pragma once

#include "ZVBaseViewController.h"
#include "ui_ZVUserNoteViewController.h"

// The service's user agreement, a web page.
class ZVUserNoteViewController : public ZVBaseViewController {
    Q_OBJECT
    ZV_SCREEN(ZVUserNoteViewController)
public:
    using ZVBaseViewController::ZVBaseViewController;
    ~ZVUserNoteViewController() override;

    Platform::WebView *mainWebView() const { return ui.mainWebView; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
};

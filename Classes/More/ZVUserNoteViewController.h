/*
 * Wraps a single web view in a screen; mainWebView() is for use once the view has loaded, since
 * its pointer comes from the layout.
 */
#pragma once

#include "ZVBaseViewController.h"
#include "ui_ZVUserNoteViewController.h"

// The service's user agreement, a web page.
class ZVUserNoteViewController : public ZVScreen<Ui::ZVUserNoteViewController> {
    Q_OBJECT
public:
    using ZVScreen::ZVScreen;
    ~ZVUserNoteViewController() override;

    Platform::WebView *mainWebView() const { return ui.mainWebView; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
};

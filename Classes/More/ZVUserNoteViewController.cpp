/*
 * Shows one fixed web page over the whole content area: viewDidLoad sizes the web view and starts
 * loading, later layout passes size it again, and the destructor stops it if the view was loaded.
 */
#include "ZVUserNoteViewController.h"

#include "WebView.h"
#include "ZVConfig.h"

ZVUserNoteViewController::~ZVUserNoteViewController()
{
    // Leaving the screen ends the page.
    if (isViewLoaded())
        ui.mainWebView->stopLoading();
}

void ZVUserNoteViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    ui.mainWebView->setGeometry(contentView()->rect());
    ui.mainWebView->loadRequest(QUrl(ZVConfig::webUrl(QStringLiteral("yhxy.html"))));
}

void ZVUserNoteViewController::viewDidLayoutSubviews()
{
    ZVBaseViewController::viewDidLayoutSubviews();
    ui.mainWebView->setGeometry(contentView()->rect());
}

/*
 * Shows one web page that fills the content view and follows its size on each layout pass; the
 * request goes out once the view has loaded.
 */
#include "TTWebViewController.h"

#include "WebView.h"

TTWebViewController::TTWebViewController(const QUrl &url, const QByteArray &postBody, QObject *parent)
    : ZVScreen(parent)
    , m_url(url)
    , m_postBody(postBody)
{
}

TTWebViewController::~TTWebViewController()
{
    // The web view exists only after the view has loaded, so a screen never shown has nothing to
    // stop.
    if (isViewLoaded())
        ui.mainWebView->stopLoading();
}

void TTWebViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    ui.mainWebView->setGeometry(contentView()->rect());
    if (m_postBody.isEmpty())
        ui.mainWebView->loadRequest(m_url);
    else
        ui.mainWebView->loadRequest(m_url, m_postBody);
}

void TTWebViewController::viewDidLayoutSubviews()
{
    ZVBaseViewController::viewDidLayoutSubviews();
    ui.mainWebView->setGeometry(contentView()->rect());
}

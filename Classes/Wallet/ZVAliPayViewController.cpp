/*
 * Opens the payment page for the signed-in user, the coin count and the account given at
 * construction, and keeps the web view as large as the content view. Going back searches the
 * navigation stack instead of popping one screen.
 */
#include "ZVAliPayViewController.h"

#include "NavigationController.h"
#include "WebView.h"
#include "ZVMyWalletViewController.h"
#include "ZVSettings.h"
#include "ZVWalletApi.h"

ZVAliPayViewController::ZVAliPayViewController(int coins, const QString &phone, QObject *parent)
    : ZVScreen(parent)
    , m_coins(coins)
    , m_phone(phone)
{
}

ZVAliPayViewController::~ZVAliPayViewController()
{
    if (isViewLoaded())
        ui.mainWebView->stopLoading();
}

void ZVAliPayViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    ui.mainWebView->setGeometry(contentView()->rect());
    ui.mainWebView->loadRequest(ZVWalletApi::payPageUrl(ZVSettings::uid(), m_coins, m_phone));
}

void ZVAliPayViewController::viewDidLayoutSubviews()
{
    ZVBaseViewController::viewDidLayoutSubviews();
    ui.mainWebView->setGeometry(contentView()->rect());
}

void ZVAliPayViewController::doBack(QObject *)
{
    Platform::NavigationController *nav = navigationController();
    if (!nav)
        return;
    // The nearest wallet below; without one the page stays.
    const QList<Platform::ViewController *> stack = nav->viewControllers();
    // Walks from the top of the stack down, so the wallet nearest this screen wins. With wallet,
    // top-up and this page stacked, both upper screens are popped at once.
    for (auto it = stack.crbegin(); it != stack.crend(); ++it) {
        if (qobject_cast<ZVMyWalletViewController *>(*it)) {
            nav->popToViewController(*it, true);
            return;
        }
    }
}

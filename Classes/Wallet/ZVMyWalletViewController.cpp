/*
 * Shows the coin balance and leads on to three screens: the two top-up screens by way of a sheet,
 * and the web exchange page directly. The balance is fetched on every appearance rather than once
 * on load, so coming back from a pushed screen takes the same path as the first showing.
 */
#include "ZVMyWalletViewController.h"

#include "ImageView.h"
#include "NavigationController.h"
#include "ScrollView.h"
#include "TTWebViewController.h"
#include "ZVActionSheet.h"
#include "ZVRechargeAppStoreViewController.h"
#include "ZVRechargeOnlineViewController.h"
#include "ZVScrollContent.h"
#include "ZVSettings.h"
#include "ZVWalletApi.h"

void ZVMyWalletViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    ZVScrollContent::adopt(ui.mainScrollView);
}

void ZVMyWalletViewController::viewWillAppear(bool animated)
{
    ZVBaseViewController::viewWillAppear(animated);
    loadData();
}

void ZVMyWalletViewController::loadData()
{
    // A failure keeps the label as it was.
    send(ZVWalletApi::coinsByUid(ZVSettings::uid()),
        [this](int coins) { ui.coinCountLabel->setText(QStringLiteral("%1个").arg(coins)); });
}

void ZVMyWalletViewController::doRecharge()
{
    auto *sheet = new ZVActionSheet(QStringLiteral("选择充值方式"), nullptr, QStringLiteral("取消"), QString(),
        { QStringLiteral("在线充值"), QStringLiteral("App Store充值") });
    sheet->setTag(kPayMethodSheetTag);
    // The index follows the order of the two titles above, so reordering them means changing these
    // tests; any other index starts nothing.
    sheet->setHandler([this](int index) {
        if (index == 0)
            doRechargeOnline();
        else if (index == 1)
            doRechargeAppStore();
    });
    sheet->showInViewController(this);
}

void ZVMyWalletViewController::doRechargeOnline()
{
    pushScreen<ZVRechargeOnlineViewController>();
}

void ZVMyWalletViewController::doRechargeAppStore()
{
    pushScreen<ZVRechargeAppStoreViewController>();
}

void ZVMyWalletViewController::doWithdrawal()
{
    // The uid and token are read at the moment of the press, so the page is opened with the login
    // held then.
    pushScreen<TTWebViewController>(
        ZVWalletApi::exchangePageUrl(), ZVWalletApi::exchangePageBody(ZVSettings::uid(), ZVSettings::token()));
}

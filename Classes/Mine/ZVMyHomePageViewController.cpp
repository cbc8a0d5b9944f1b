/*
 * Shows the signed-in user's own page and opens the account screens from it. Loading runs in two
 * steps: the user is fetched and shown first, and the wallet switch is asked for only when that
 * reply named a user. The person kept from the last good reply is what the profile and editing
 * screens are opened with. Every screen opened goes through one push helper, which also settles
 * who owns it.
 */
#include "ZVMyHomePageViewController.h"

#include "ZVEditMyInfoViewController.h"
#include "ZVMineApi.h"
#include "ZVMineSupport.h"
#include "ZVMyMsgListViewController.h"
#include "ZVMyProfileViewController.h"
#include "ZVNavigator.h"
#include "ZVScrollContent.h"
#include "ZVSettings.h"
#include "ZVText.h"

ZVMyHomePageViewController::ZVMyHomePageViewController(ZVHomeNavigation *homeViewControllerDelegate, QObject *parent)
    : ZVScreen(parent)
    , m_homeViewControllerDelegate(homeViewControllerDelegate)
{
}

void ZVMyHomePageViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    ZVScrollContent::adopt(ui.mainScrollView);
    ui.userNicknameLabel->setTextFormat(Qt::PlainText);
    ui.userNicknameLabel->clear();
    ui.userAgeLabel->clear();
    loadData();
}

void ZVMyHomePageViewController::reloadData()
{
    loadData();
}

void ZVMyHomePageViewController::loadData()
{
    // Before the view is loaded there are no widgets to fill; a call dropped here is made up for
    // by viewDidLoad, which loads by itself.
    if (!isViewLoaded())
        return;
    send(ZVMineApi::userInfo(ZVSettings::uid()), [this](const ZVMineApi::UserPage &user) {
        if (!showUser(user))
            return;
        // The wallet entry follows the service's switch, asked after every page load.
        send(ZVMineApi::getChongzhiType(),
            [this](const ZVMineApi::WalletEntry &entry) { showWalletEntryAnswer(entry); });
    });
}

bool ZVMyHomePageViewController::showUser(const ZVMineApi::UserPage &user)
{
    if (!user.found)
        return false;
    // Until a first good reply this is a default person, and the entries pass that on as it is.
    m_person = user.person;
    ZVMineSupport::showAvatar(ui.userIconImageView, m_person.image);
    ui.userNicknameLabel->setText(m_person.nickname);
    ui.userMaleImageView->setVisible(m_person.isMale());
    ui.userFemaleImageView->setVisible(!m_person.isMale());
    ui.userAgeLabel->setText(QStringLiteral("%1岁").arg(ZVText::intValue(m_person.age)));
    return true;
}

void ZVMyHomePageViewController::showWalletEntryAnswer(ZVMineApi::WalletEntry entry)
{
    if (entry != ZVMineApi::WalletEntry::Unchanged)
        ui.myWalletButton->setVisible(entry == ZVMineApi::WalletEntry::Shown);
}

void ZVMyHomePageViewController::push(Platform::ViewController *screen)
{
    if (!screen)
        return;
    // The home is held weakly and may be gone. Callers hand over a new screen, so without a home
    // to take it, it is deleted here instead of leaking.
    if (ZVHomeNavigation *home = homeViewControllerDelegate())
        home->pushViewController(screen, true);
    else
        delete screen;
}

void ZVMyHomePageViewController::doEditProfile()
{
    push(new ZVMyProfileViewController(m_person));
}

void ZVMyHomePageViewController::doGoMyFocusList()
{
    push(ZVNavigator::shared().focusListScreen());
}

void ZVMyHomePageViewController::doGoMyMsg()
{
    push(new ZVMyMsgListViewController);
}

void ZVMyHomePageViewController::doGoMyWallet()
{
    push(ZVNavigator::shared().walletScreen());
}

void ZVMyHomePageViewController::doGoMyInfo()
{
    push(new ZVEditMyInfoViewController(m_person));
}

#pragma once

#include "WeakRef.h"
#include "ZVBaseViewController.h"
#include "ZVHomeNavigation.h"
#include "ZVMineApi.h"
#include "ZVPerson.h"
#include "ui_ZVMyHomePageViewController.h"

// The third home tab: the user's own page (avatar, nickname, sex, age) and the entries to the
// rest of the account area. The home screen asks it to reloadData whenever the home comes back
// on screen, and to loadData when the tab is chosen again.
class ZVMyHomePageViewController : public ZVScreen<Ui::ZVMyHomePageViewController> {
    Q_OBJECT
public:
    explicit ZVMyHomePageViewController(ZVHomeNavigation *homeViewControllerDelegate, QObject *parent = nullptr);

    ZVHomeNavigation *homeViewControllerDelegate() const { return m_homeViewControllerDelegate.get(); }
    const ZVPerson &person() const { return m_person; }

    void viewDidLoad() override;
    void loadData() override;

    // Fills the page from the user of Api/user_info; a reply that named none is ignored
    // (answers false).
    bool showUser(const ZVMineApi::UserPage &user);
    // The answer of Api/get_chongzhi_type: shows or hides the wallet entry, or keeps it.
    void showWalletEntryAnswer(ZVMineApi::WalletEntry entry);

public Q_SLOTS:
    void reloadData();
    void doEditProfile();
    void doGoMyFocusList();
    void doGoMyMsg();
    void doGoMyWallet();
    void doGoMyInfo();

private:
    void push(Platform::ViewController *screen);

    Platform::WeakRef<ZVHomeNavigation> m_homeViewControllerDelegate;
    ZVPerson m_person;
};

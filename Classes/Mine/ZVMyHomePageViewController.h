#pragma once

#include "WeakRef.h"
#include "ZVBaseViewController.h"
#include "ZVHomeNavigation.h"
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

    // Fills the page from a user object ("data" of Api/user_info); one without a uid is ignored
    // (answers false).
    bool showUser(const ZVDictionary &user);
    // The answer of Api/get_chongzhi_type: 1 shows the wallet entry, 2 hides it, others keep it.
    void showWalletEntryAnswer(const QByteArray &body);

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

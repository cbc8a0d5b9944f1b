#pragma once

#include "ZVBaseViewController.h"
#include "ui_ZVMyHomePageViewController.h"

class ZVHomeViewController;

// The third home tab: the user's own page. The home screen asks it to reloadData whenever the
// home comes back on screen, and to loadData when the tab is chosen again.
class ZVMyHomePageViewController : public ZVBaseViewController {
    Q_OBJECT
    ZV_SCREEN(ZVMyHomePageViewController)
public:
    explicit ZVMyHomePageViewController(ZVHomeViewController *homeViewControllerDelegate, QObject *parent = nullptr);

    ZVHomeViewController *homeViewControllerDelegate() const { return m_homeViewControllerDelegate; }

    void viewDidLoad() override;
    void loadData() override;

public Q_SLOTS:
    // Shows the stored account again.
    void reloadData();

private:
    QPointer<ZVHomeViewController> m_homeViewControllerDelegate;
};

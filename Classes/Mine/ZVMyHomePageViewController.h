#pragma once

#include "WeakRef.h"
#include "ZVBaseViewController.h"
#include "ZVHomeNavigation.h"
#include "ui_ZVMyHomePageViewController.h"

// The third home tab: the user's own page. The home screen asks it to reloadData whenever the
// home comes back on screen, and to loadData when the tab is chosen again.
class ZVMyHomePageViewController : public ZVScreen<Ui::ZVMyHomePageViewController> {
    Q_OBJECT
public:
    explicit ZVMyHomePageViewController(ZVHomeNavigation *homeViewControllerDelegate, QObject *parent = nullptr);

    ZVHomeNavigation *homeViewControllerDelegate() const { return m_homeViewControllerDelegate.get(); }

    void viewDidLoad() override;
    void loadData() override;

public Q_SLOTS:
    // Shows the stored account again.
    void reloadData();

private:
    Platform::WeakRef<ZVHomeNavigation> m_homeViewControllerDelegate;
};

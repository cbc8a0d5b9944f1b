#pragma once

#include "WeakRef.h"
#include "ZVBaseViewController.h"
#include "ZVHomeNavigation.h"
#include "ui_ZVPersonListViewController.h"

// The first home tab: the people near the user.
class ZVPersonListViewController : public ZVScreen<Ui::ZVPersonListViewController> {
    Q_OBJECT
public:
    explicit ZVPersonListViewController(ZVHomeNavigation *homeViewControllerDelegate, QObject *parent = nullptr);

    ZVHomeNavigation *homeViewControllerDelegate() const { return m_homeViewControllerDelegate.get(); }

private:
    Platform::WeakRef<ZVHomeNavigation> m_homeViewControllerDelegate;
};

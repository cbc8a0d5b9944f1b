#pragma once

#include "ZVBaseViewController.h"
#include "ui_ZVPersonListViewController.h"

class ZVHomeViewController;

// The first home tab: the people near the user.
class ZVPersonListViewController : public ZVBaseViewController {
    Q_OBJECT
    ZV_SCREEN(ZVPersonListViewController)
public:
    explicit ZVPersonListViewController(ZVHomeViewController *homeViewControllerDelegate, QObject *parent = nullptr);

    ZVHomeViewController *homeViewControllerDelegate() const { return m_homeViewControllerDelegate; }

private:
    QPointer<ZVHomeViewController> m_homeViewControllerDelegate;
};

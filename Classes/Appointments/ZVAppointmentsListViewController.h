#pragma once

#include "ZVBaseViewController.h"
#include "ui_ZVAppointmentsListViewController.h"

class ZVHomeViewController;

// The second home tab: the appointments the user asked for and those asked of the user.
class ZVAppointmentsListViewController : public ZVBaseViewController {
    Q_OBJECT
    ZV_SCREEN(ZVAppointmentsListViewController)
public:
    explicit ZVAppointmentsListViewController(
        ZVHomeViewController *homeViewControllerDelegate, QObject *parent = nullptr);

    ZVHomeViewController *homeViewControllerDelegate() const { return m_homeViewControllerDelegate; }

private:
    QPointer<ZVHomeViewController> m_homeViewControllerDelegate;
};

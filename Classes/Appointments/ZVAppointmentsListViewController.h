#pragma once

#include "WeakRef.h"
#include "ZVBaseViewController.h"
#include "ZVHomeNavigation.h"
#include "ui_ZVAppointmentsListViewController.h"

// The second home tab: the appointments the user asked for and those asked of the user.
class ZVAppointmentsListViewController : public ZVScreen<Ui::ZVAppointmentsListViewController> {
    Q_OBJECT
public:
    explicit ZVAppointmentsListViewController(ZVHomeNavigation *homeViewControllerDelegate, QObject *parent = nullptr);

    ZVHomeNavigation *homeViewControllerDelegate() const { return m_homeViewControllerDelegate.get(); }

private:
    Platform::WeakRef<ZVHomeNavigation> m_homeViewControllerDelegate;
};

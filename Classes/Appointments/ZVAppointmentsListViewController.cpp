#include "ZVAppointmentsListViewController.h"

#include "ZVHomeViewController.h"

ZVAppointmentsListViewController::ZVAppointmentsListViewController(
    ZVHomeViewController *homeViewControllerDelegate, QObject *parent)
    : ZVBaseViewController(parent)
    , m_homeViewControllerDelegate(homeViewControllerDelegate)
{
}

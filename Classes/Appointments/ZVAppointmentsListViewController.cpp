#include "ZVAppointmentsListViewController.h"


ZVAppointmentsListViewController::ZVAppointmentsListViewController(
    ZVHomeNavigation *homeViewControllerDelegate, QObject *parent)
    : ZVScreen(parent)
    , m_homeViewControllerDelegate(homeViewControllerDelegate)
{
}

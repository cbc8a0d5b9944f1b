#include "ZVPersonListViewController.h"


ZVPersonListViewController::ZVPersonListViewController(
    ZVHomeNavigation *homeViewControllerDelegate, QObject *parent)
    : ZVScreen(parent)
    , m_homeViewControllerDelegate(homeViewControllerDelegate)
{
}

#include "ZVPersonListViewController.h"

#include "ZVHomeViewController.h"

ZVPersonListViewController::ZVPersonListViewController(
    ZVHomeViewController *homeViewControllerDelegate, QObject *parent)
    : ZVBaseViewController(parent)
    , m_homeViewControllerDelegate(homeViewControllerDelegate)
{
}

#include "ZVMyHomePageViewController.h"

#include "ZVSettings.h"

ZVMyHomePageViewController::ZVMyHomePageViewController(
    ZVHomeNavigation *homeViewControllerDelegate, QObject *parent)
    : ZVScreen(parent)
    , m_homeViewControllerDelegate(homeViewControllerDelegate)
{
}

void ZVMyHomePageViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    reloadData();
}

void ZVMyHomePageViewController::loadData()
{
    reloadData();
}

void ZVMyHomePageViewController::reloadData()
{
    if (!isViewLoaded())
        return;
    const QString phone = ZVSettings::username();
    ui.phoneLabel->setText(phone.isEmpty() ? QString() : QStringLiteral("手机号：%1").arg(phone));
}

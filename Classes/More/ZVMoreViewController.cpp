#include "ZVMoreViewController.h"

#include "ZVAppDelegate.h"
#include "ZVNoticeSettingViewController.h"
#include "ZVSettings.h"

ZVMoreViewController::ZVMoreViewController(ZVHomeNavigation *homeViewControllerDelegate, QObject *parent)
    : ZVScreen(parent)
    , m_homeViewControllerDelegate(homeViewControllerDelegate)
{
}

QWidget *ZVMoreViewController::panelHost()
{
    return m_homeViewControllerDelegate ? m_homeViewControllerDelegate->homeView() : view();
}

void ZVMoreViewController::doGoNoticeSetting()
{
    if (m_homeViewControllerDelegate)
        m_homeViewControllerDelegate->pushViewController(new ZVNoticeSettingViewController, true);
}

// Feedback, the update check, sharing and about arrive with their own screens.
void ZVMoreViewController::doGoFeedback() { }
void ZVMoreViewController::doCheckUpdate() { }
void ZVMoreViewController::doShare() { }
void ZVMoreViewController::doGoAbout() { }

void ZVMoreViewController::doLogout()
{
    ZVWarningView *panel = ZVWarningView::warningViewWithDelegate(this, ZVWarningView::Plain,
        QStringLiteral("是否注销该账号?"), { QStringLiteral("取消"), QStringLiteral("注销") });
    panel->setTag(kLogoutTag);
    panel->showInView(panelHost());
}

void ZVMoreViewController::warningViewDidSelectedButtonAtIndex(ZVWarningView *warningView, unsigned index)
{
    ZVBaseViewController::warningViewDidSelectedButtonAtIndex(warningView, index);
    if (!warningView || warningView->tag() != kLogoutTag || index != 1)
        return;
    ZVSettings::logout();
    if (ZVAppDelegate *app = ZVAppDelegate::shared())
        app->loadWelcome();
}

/*
 * Serves as a menu whose actions reach beyond its own view. Screens to open go through push to the
 * home navigation, and the update and logout panels sit on panelHost. Both depend on a weak
 * reference to home, so each has a branch for when it is gone. Logging out takes two steps:
 * doLogout shows a tagged question, and the answer comes back through
 * warningViewDidSelectedButtonAtIndex.
 */
#include "ZVMoreViewController.h"

#include "Clock.h"
#include "DeviceInfo.h"
#include "ImageView.h"
#include "UrlOpener.h"
#include "ZVAboutViewController.h"
#include "ZVActionSheet.h"
#include "ZVConfig.h"
#include "ZVFeedbackViewController.h"
#include "ZVMoreApi.h"
#include "ZVNavigator.h"
#include "ZVScrollContent.h"
#include "ZVSettings.h"

ZVMoreViewController::ZVMoreViewController(ZVHomeNavigation *homeViewControllerDelegate, QObject *parent)
    : ZVScreen(parent)
    , m_homeViewControllerDelegate(homeViewControllerDelegate)
{
}

void ZVMoreViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    // The menu rows scroll with the area, whose content is the menu's height.
    ZVScrollContent::adopt(ui.mainScrollView);
    ui.mainScrollView->setContentSize(QSizeF(ui.mainScrollView->width(), kContentHeight));
    ui.mainScrollView->setGeometry(contentView()->rect());
}

void ZVMoreViewController::viewDidLayoutSubviews()
{
    ZVBaseViewController::viewDidLayoutSubviews();
    if (contentView())
        ui.mainScrollView->setGeometry(contentView()->rect());
}

QWidget *ZVMoreViewController::panelHost()
{
    return m_homeViewControllerDelegate ? m_homeViewControllerDelegate->homeView() : view();
}

void ZVMoreViewController::push(Platform::ViewController *screen)
{
    if (!screen)
        return;
    // The screen is handed over for good: home receives it, or it is deleted here so that it
    // doesn't leak. Callers must not use the pointer afterwards.
    if (m_homeViewControllerDelegate)
        m_homeViewControllerDelegate->pushViewController(screen, true);
    else
        delete screen;
}

void ZVMoreViewController::doGoNoticeSetting()
{
    push(ZVNavigator::shared().noticeSettingScreen());
}

void ZVMoreViewController::doGoFeedback()
{
    push(new ZVFeedbackViewController);
}

void ZVMoreViewController::doGoAbout()
{
    push(new ZVAboutViewController);
}

void ZVMoreViewController::doCheckUpdate()
{
    ZVSendOptions options;
    options.loadingText = QStringLiteral("正在检查更新");
    // This screen loads nothing: the failure panel's retry only closes it.
    options.retry = [] {};
    send(
        ZVMoreApi::getLastVersion(Platform::DeviceInfo::current().buildVersion()),
        [this](const QString &url) { showUpdateAnswer(url); }, std::move(options));
}

void ZVMoreViewController::showUpdateAnswer(const QString &url)
{
    m_updateUrl = url;
    if (url.isEmpty()) {
        ZVWarningView::showInView(
            panelHost(), ZVWarningView::Plain, QStringLiteral("您的客户端已经是最新版本"), { QStringLiteral("好的") });
        return;
    }
    // The address is captured by value, so a later check that changes m_updateUrl doesn't alter
    // where this panel leads. Buttons count from 0, so index 1 is "是".
    ZVWarningView::showInView(panelHost(), ZVWarningView::Plain, QStringLiteral("是否到AppStore更新最新版本"),
        { QStringLiteral("否"), QStringLiteral("是") }, [url](unsigned index) {
            if (index == 1)
                Platform::UrlOpener::openURL(QUrl(url));
        });
}

// Follows the order of the button titles in doShare, so the two must be changed together; index 2,
// the third title, gives ShareToSinaWeibo. An index outside 0 to 3 gives -1, which doShare takes
// as nothing to open.
int ZVMoreViewController::shareTargetForButton(int buttonIndex)
{
    switch (buttonIndex) {
    case 0:
        return ZVNavigator::ShareToWeChatTimeline;
    case 1:
        return ZVNavigator::ShareToWeChatSession;
    case 2:
        return ZVNavigator::ShareToSinaWeibo;
    case 3:
        return ZVNavigator::ShareToTencentWeibo;
    default:
        return -1;
    }
}

void ZVMoreViewController::doShare()
{
    auto *sheet = new ZVActionSheet(QStringLiteral("分享给好友"), nullptr, QStringLiteral("返回"), QString(),
        { QStringLiteral("分享到微信朋友圈"), QStringLiteral("分享到微信好友"), QStringLiteral("分享到新浪微博"),
            QStringLiteral("分享到腾讯微博") });
    sheet->setHandler([this](int index) {
        const int target = shareTargetForButton(index);
        if (target < 0)
            return;
        // After the sheet has gone.
        Platform::Clock::instance().schedule(
            kShareEditorDelay,
            [this, target] {
                // The cast holds because negative targets have already returned. Home may vanish
                // during the delay; push then deletes the editor.
                push(ZVNavigator::shared().shareEditorScreen(
                    kDefaultShareText + ZVConfig::webBaseUrl(), ZVNavigator::ShareTarget(target)));
            },
            this);
    });
    // Over the whole home, tab bar included, when there is one.
    auto *home = dynamic_cast<Platform::ViewController *>(m_homeViewControllerDelegate.get());
    // The cast gives null when home is gone or isn't a view controller, and the sheet then goes
    // over this screen.
    sheet->showInViewController(home ? home : this);
}

void ZVMoreViewController::doLogout()
{
    ZVWarningView *panel = ZVWarningView::warningViewWithDelegate(this, ZVWarningView::Plain,
        QStringLiteral("是否注销该账号?"), { QStringLiteral("取消"), QStringLiteral("注销") });
    // Tells this panel's answer from those of other panels that have this screen as delegate.
    panel->setTag(kLogoutTag);
    panel->showInView(panelHost());
}

void ZVMoreViewController::warningViewDidSelectedButtonAtIndex(ZVWarningView *warningView, unsigned index)
{
    ZVBaseViewController::warningViewDidSelectedButtonAtIndex(warningView, index);
    // Only index 1, "注销", on the tagged panel goes on; cancelling, or answering another panel,
    // ends here.
    if (!warningView || warningView->tag() != kLogoutTag || index != 1)
        return;
    // The settings are signed out first, so signedOut runs with that already done.
    ZVSettings::logout();
    ZVNavigator::shared().signedOut();
}

// Gallery pages of the wallet, sharing and the more menu: the wallet and its top-ups, the
// payment and exchange pages, the share sheet, editor and login, the update answers,
// feedback with its checks and thanks, and the about screen.

#include "ImageView.h"
#include "TTWebViewController.h"
#include "WebView.h"
#include "WindowShell.h"
#include "ZVAboutViewController.h"
#include "ZVActionSheet.h"
#include "ZVAliPayViewController.h"
#include "ZVBaseNavigationController.h"
#include "ZVConfig.h"
#include "ZVFeedbackViewController.h"
#include "ZVGallery.h"
#include "ZVGalleryStage.h"
#include "ZVHomeViewController.h"
#include "ZVMoreViewController.h"
#include "ZVMyWalletViewController.h"
#include "ZVRechargeAppStoreViewController.h"
#include "ZVRechargeOnlineViewController.h"
#include "ZVSettings.h"
#include "ZVShareApi.h"
#include "ZVShareEditorViewController.h"
#include "ZVShareLoginViewController.h"
#include "ZVWalletApi.h"
#include "ZVWarningView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Hands back the screen with its own type, so pages can set its fields. The placeholder switch
// comes before the screen goes on the stage, so web views made as it opens already find it on.
template <class Screen> Screen *stageScreen(ZVGalleryStage &stage, Screen *screen)
{
    // Web pages show as their placeholder.
    Platform::WebView::setUsesPlaceholder(true);
    stage.setRootViewController(new ZVBaseNavigationController(screen));
    stage.advance(0.4);
    return screen;
}

// The gallery reaches no service: the failure panels of requests that ran are taken away.
void clearPanels(ZVGalleryStage &stage)
{
    // The first wait gives requests time to fail and raise their panels. Every ZVWarningView under
    // the shell is then deleted, so a page must call this before it shows a panel it wants to
    // keep.
    stage.advance(0.3);
    // findChildren returns a list of its own, so a deleted panel dropping out of its parent's
    // children does not upset the loop.
    for (ZVWarningView *panel : stage.shell()->findChildren<ZVWarningView *>())
        delete panel;
    stage.advance(0.1);
}

// Called as a page is drawn, so it takes the web address in force then, not the one at
// registration.
QString shareText()
{
    return ZVMoreViewController::kDefaultShareText + ZVConfig::webBaseUrl();
}

// Opens the home screen on the more tab, lets act work on it and waits settle seconds; callers
// give 0.6 for the sheet and 0.4 for panels. act gets a null pointer if tab 3 holds another class,
// so index and class have to match.
QImage moreTabWith(const std::function<void(ZVMoreViewController *)> &act, double settle)
{
    // Stored before the screens are built, so they can find the name as they open.
    ZVSettings::setValue(ZVSettings::ZVUSERNAME, QStringLiteral("13912345678"));
    ZVGalleryStage stage;
    auto *home = stageScreen(stage, new ZVHomeViewController);
    home->doSwitchTab(home->tabButton(3));
    stage.advance(0.1);
    act(qobject_cast<ZVMoreViewController *>(home->selectedViewController()));
    stage.advance(settle);
    return stage.snap();
}

QImage feedbackWith(const QString &content, const QString &contact, bool send)
{
    ZVGalleryStage stage;
    auto *screen = stageScreen(stage, new ZVFeedbackViewController);
    screen->ui.feedbackTextView->setPlainText(content);
    screen->ui.contactTextField->setText(contact);
    stage.advance(0.4);
    // With send off the form is only filled in. With it on, the fields must be set before
    // doFeedback runs, and what it raises gets another 0.4 s.
    if (send) {
        screen->doFeedback();
        stage.advance(0.4);
    }
    return stage.snap();
}

// Runs once at start-up. Both addresses point at the local machine and are set before the pages
// are added.
const bool registered = [] {
    ZVConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:9/"));
    ZVConfig::setWebBaseUrl(QStringLiteral("http://127.0.0.1:9/web/"));

    ZVGallery::add(QStringLiteral("wallet"), [] {
        ZVGalleryStage stage;
        auto *wallet = stageScreen(stage, new ZVMyWalletViewController);
        clearPanels(stage);
        // Written by hand, as no reply brings a count here, and after clearPanels, when the
        // wallet's own requests have had their time.
        wallet->ui.coinCountLabel->setText(QStringLiteral("1280个"));
        stage.advance(0.1);
        return stage.snap();
    });
    ZVGallery::add(QStringLiteral("wallet_pay_method_sheet"), [] {
        ZVGalleryStage stage;
        auto *wallet = stageScreen(stage, new ZVMyWalletViewController);
        clearPanels(stage);
        wallet->ui.coinCountLabel->setText(QStringLiteral("1280个"));
        // Comes after clearPanels, so that failure panels do not lie over the sheet.
        wallet->doRecharge();
        stage.advance(0.6);
        return stage.snap();
    });
    ZVGallery::add(QStringLiteral("wallet_recharge_online"), [] {
        ZVSettings::setValue(ZVSettings::ZVUSERNAME, QStringLiteral("13912345678"));
        ZVGalleryStage stage;
        auto *screen = stageScreen(stage, new ZVRechargeOnlineViewController);
        // Only typed: doBuy is not called, so the page shows the form itself. The next two pages
        // call it, with 600 for the confirming question and with text that is no number for the
        // tip.
        screen->ui.coinsTextField->setText(QStringLiteral("25"));
        stage.advance(0.1);
        return stage.snap();
    });
    ZVGallery::add(QStringLiteral("wallet_recharge_confirm"), [] {
        ZVSettings::setValue(ZVSettings::ZVUSERNAME, QStringLiteral("13912345678"));
        ZVGalleryStage stage;
        auto *screen = stageScreen(stage, new ZVRechargeOnlineViewController);
        screen->ui.coinsTextField->setText(QStringLiteral("600"));
        screen->doBuy();
        stage.advance(0.4);
        return stage.snap();
    });
    ZVGallery::add(QStringLiteral("wallet_recharge_tip"), [] {
        ZVGalleryStage stage;
        auto *screen = stageScreen(stage, new ZVRechargeOnlineViewController);
        screen->ui.coinsTextField->setText(QStringLiteral("abc"));
        screen->doBuy();
        stage.advance(0.4);
        return stage.snap();
    });
    ZVGallery::add(QStringLiteral("wallet_pay_page"), [] {
        ZVGalleryStage stage;
        // Takes the same amount and user name as the confirm page.
        stageScreen(stage, new ZVAliPayViewController(600, QStringLiteral("13912345678")));
        return stage.snap();
    });
    ZVGallery::add(QStringLiteral("wallet_exchange_page"), [] {
        ZVGalleryStage stage;
        stageScreen(stage, new TTWebViewController(ZVWalletApi::exchangePageUrl(), QByteArrayLiteral("uid=1&token=x")));
        return stage.snap();
    });
    ZVGallery::add(QStringLiteral("wallet_recharge_appstore"), [] {
        ZVGalleryStage stage;
        stageScreen(stage, new ZVRechargeAppStoreViewController);
        return stage.snap();
    });

    ZVGallery::add(
        QStringLiteral("more_share_sheet"), [] { return moreTabWith([](auto *more) { more->doShare(); }, 0.6); });
    ZVGallery::add(QStringLiteral("more_update_question"), [] {
        // The panel is put up directly, without asking the service, and over the home view instead
        // of the tab's own. The page for the latest version differs only in its text and its
        // single button.
        return moreTabWith(
            [](auto *more) {
                ZVWarningView::showInView(more->homeViewControllerDelegate()->homeView(), ZVWarningView::Plain,
                    QStringLiteral("是否到AppStore更新最新版本"), { QStringLiteral("否"), QStringLiteral("是") });
            },
            0.4);
    });
    ZVGallery::add(QStringLiteral("more_update_latest"), [] {
        return moreTabWith(
            [](auto *more) {
                ZVWarningView::showInView(more->homeViewControllerDelegate()->homeView(), ZVWarningView::Plain,
                    QStringLiteral("您的客户端已经是最新版本"), { QStringLiteral("好的") });
            },
            0.4);
    });

    ZVGallery::add(QStringLiteral("share_editor"), [] {
        ZVGalleryStage stage;
        stageScreen(stage, new ZVShareEditorViewController(shareText(), ZVShareApi::WeChatTimeline));
        return stage.snap();
    });
    ZVGallery::add(QStringLiteral("share_editor_done"), [] {
        ZVGalleryStage stage;
        auto *editor = stageScreen(stage, new ZVShareEditorViewController(shareText(), ZVShareApi::WeChatSession));
        // A default-made response is passed straight to onResp, so the finished state appears
        // without going through a sharing app.
        editor->onResp(Platform::BaseResp {});
        stage.advance(0.4);
        return stage.snap();
    });
    ZVGallery::add(QStringLiteral("share_login"), [] {
        ZVGalleryStage stage;
        stageScreen(stage, new ZVShareLoginViewController(ZVShareApi::SinaWeibo));
        return stage.snap();
    });

    ZVGallery::add(QStringLiteral("more_feedback"), [] {
        return feedbackWith(QStringLiteral("附近的人列表能不能按活跃时间排序？有时候看到的人已经很久没上线了。"),
            QStringLiteral("13912345678"), false);
    });
    ZVGallery::add(QStringLiteral("more_feedback_empty"), [] { return feedbackWith(QString(), QString(), false); });
    // 301 characters, one more than 300, so the text is just past that length when doFeedback
    // runs.
    ZVGallery::add(QStringLiteral("more_feedback_tip"),
        [] { return feedbackWith(QString(300 + 1, QChar(0x597d)), QStringLiteral("13912345678"), true); });
    ZVGallery::add(QStringLiteral("more_feedback_thanks"), [] {
        // No feedback is sent here: the thanks go up over the home view, and the feedback screen
        // is not opened.
        return moreTabWith(
            [](auto *more) {
                ZVWarningView::showInView(more->homeViewControllerDelegate()->homeView(), ZVWarningView::Plain,
                    QStringLiteral("感谢您的反馈!"), { QStringLiteral("不客气") });
            },
            0.4);
    });
    ZVGallery::add(QStringLiteral("more_about"), [] {
        ZVGalleryStage stage;
        stageScreen(stage, new ZVAboutViewController);
        return stage.snap();
    });
    return true;
}();

} // namespace

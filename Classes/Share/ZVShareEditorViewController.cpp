/*
 * Lets the user edit a text and share it to WeChat or one of the Weibo services. On its first
 * appearance a Weibo target without a linked account leads to the login screen. doSend then splits
 * the way: WeChat gets the text through its SDK and answers later by URL, through
 * handleWeChatOpenURL and onResp, while a Weibo post goes out from loadData. Both ways report
 * through showShared and showShareFailed.
 */
#include "ZVShareEditorViewController.h"

#include "NavigationController.h"
#include "SystemAlert.h"
#include "ZVConfig.h"
#include "ZVShareApi.h"
#include "ZVShareLoginViewController.h"

#include <QPlainTextEdit>

ZVShareEditorViewController::ZVShareEditorViewController(
    const QString &defaultShareContent, int shareTarget, QObject *parent)
    : ZVScreen(parent)
    , m_defaultShareContent(defaultShareContent)
    , m_shareTarget(shareTarget)
{
}

void ZVShareEditorViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    // Filled in on load rather than on appearance, so edits survive a trip to the login screen.
    ui.editorTextView->setPlainText(m_defaultShareContent);
}

void ZVShareEditorViewController::viewDidLayoutSubviews()
{
    ZVBaseViewController::viewDidLayoutSubviews();
    // The text fills the content area less 10 points on every side.
    ui.editorTextView->setGeometry(contentView()->rect().adjusted(10, 10, -10, -10));
}

void ZVShareEditorViewController::viewWillAppear(bool animated)
{
    ZVBaseViewController::viewWillAppear(animated);
    ui.editorTextView->setFocus();
}

void ZVShareEditorViewController::viewDidAppear(bool animated)
{
    ZVBaseViewController::viewDidAppear(animated);
    if (m_hasCheckLogin)
        return;
    // Set before the login screen is pushed, so coming back from it, linked or not, does not push
    // it again.
    m_hasCheckLogin = true;
    // The target must be tested first: isLinked is false for WeChat, which would otherwise be sent
    // to the login screen.
    const bool weibo = m_shareTarget == ZVShareApi::SinaWeibo || m_shareTarget == ZVShareApi::TencentWeibo;
    if (weibo && !ZVShareApi::isLinked(m_shareTarget)) {
        pushScreen<ZVShareLoginViewController>(m_shareTarget);
    }
}

void ZVShareEditorViewController::doSend()
{
    ui.editorTextView->clearFocus();
    const QString text = ui.editorTextView->toPlainText();
    if (m_shareTarget == ZVShareApi::WeChatSession || m_shareTarget == ZVShareApi::WeChatTimeline) {
        // The app id has to be registered with the WeChat SDK before a request is sent.
        Platform::WXApi::registerApp(ZVConfig::weChatAppId());
        Platform::SendMessageToWXReq request;
        request.text = text;
        request.bText = true;
        request.scene
            = m_shareTarget == ZVShareApi::WeChatTimeline ? Platform::WXSceneTimeline : Platform::WXSceneSession;
        // No WeChat, no answer: nothing is shown.
        Platform::WXApi::sendReq(request);
        return;
    }
    loadData();
}

void ZVShareEditorViewController::loadData()
{
    // The text is read from the editor again, so a repeated load posts what stands there at that
    // moment.
    const ZVTypedCall<bool> call = ZVShareApi::post(m_shareTarget, ui.editorTextView->toPlainText());
    // Targets other than the two Weibo services give an invalid call, and nothing is sent.
    if (!call.isValid())
        return;
    ZVSendOptions options;
    options.onFailure = [this](const ZVReply &) {
        // Only the network fails here (the reply is no envelope): the base's panel with its
        // retry, and the platform alert besides.
        auto *alert = new Platform::SystemAlert(QString(), QStringLiteral("分享失败"), nullptr, QStringLiteral("返回"));
        alert->show(view()->window());
        return false;
    };
    send(
        call,
        [this](bool posted) {
            // A reply that arrives can still carry a refusal; postSucceeded has already turned its
            // error field into this flag.
            if (posted)
                showShared();
            else
                showShareFailed();
        },
        std::move(options));
}

// Closing the panel leaves the editor. The button index is ignored because there is a single
// button.
void ZVShareEditorViewController::showShared()
{
    ZVWarningView *panel = showWarning(
        ZVWarningView::Plain, QStringLiteral("分享成功!"), { QStringLiteral("好的") }, [this](unsigned) { doBack(); });
    if (panel)
        panel->setTag(kShareSucceededTag);
}

void ZVShareEditorViewController::showShareFailed()
{
    dataLoadDidFailed(QStringLiteral("分享失败"), false);
}

// Passing this screen as the handler is what brings WeChat's answer to onResp.
void ZVShareEditorViewController::handleWeChatOpenURL(const QUrl &url)
{
    Platform::WXApi::handleOpenURL(url, this);
}

// A cancelled share is neither success nor failure: no panel appears and the text stays for
// another try. Any other error code counts as failed.
void ZVShareEditorViewController::onResp(const Platform::BaseResp &resp)
{
    if (resp.errCode == Platform::WXSuccess)
        showShared();
    else if (resp.errCode != Platform::WXErrCodeUserCancel)
        showShareFailed();
}

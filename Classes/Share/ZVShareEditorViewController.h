#pragma once

#include "WXApi.h"
#include "ZVBaseViewController.h"
#include "ui_ZVShareEditorViewController.h"

// The share editor: the text to post, editable, sent to WeChat (a chat or Moments, through
// the WeChat app) or posted to Sina Weibo or Tencent Weibo. The first time it shows, a Weibo
// target without a linked account opens the share login once.
class ZVShareEditorViewController : public ZVScreen<Ui::ZVShareEditorViewController>, public Platform::WXApiDelegate {
    Q_OBJECT
public:
    static constexpr int kShareSucceededTag = 201;

    ZVShareEditorViewController(const QString &defaultShareContent, int shareTarget, QObject *parent = nullptr);

    QString defaultShareContent() const { return m_defaultShareContent; }
    int shareTarget() const { return m_shareTarget; }
    bool hasCheckLogin() const { return m_hasCheckLogin; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    // The post of a Weibo target (what the failure panel's retry runs).
    void loadData() override;

    void onResp(const Platform::BaseResp &resp) override;

public Q_SLOTS:
    void doSend();
    // WeChat's answer, handed on by the application delegate while this screen is on top.
    void handleWeChatOpenURL(const QUrl &url);

private:
    void showShared();
    void showShareFailed();

    QString m_defaultShareContent;
    int m_shareTarget;
    bool m_hasCheckLogin = false;
};

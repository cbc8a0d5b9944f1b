#pragma once

#include "SinaWeibo.h"
#include "TencentOAuth.h"
#include "ZVBaseViewController.h"
#include "ui_ZVShareLoginViewController.h"

#include <memory>

// Links a Weibo account for sharing: the Sina Weibo sign-in (target 2) or the QQ sign-in
// (target 3) inside the content area. Success stores the account; any other end stores empty
// values, so the account counts as not linked. Either way the screen returns to the editor.
class ZVShareLoginViewController : public ZVScreen<Ui::ZVShareLoginViewController>,
                                   public Platform::SinaWeiboDelegate,
                                   public Platform::TencentSessionDelegate {
    Q_OBJECT
public:
    // Any other target returns after this many seconds.
    static constexpr double kOtherTargetDelay = 1.0;

    explicit ZVShareLoginViewController(int shareTarget, QObject *parent = nullptr);
    ~ZVShareLoginViewController() override;

    int shareTarget() const { return m_shareTarget; }
    Platform::SinaWeibo *sinaWeibo() const { return m_sinaWeibo.get(); }
    Platform::TencentOAuth *tencentOAuth() const { return m_tencentOAuth.get(); }
    static QStringList qqPermissions();

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void sinaweiboDidLogIn(Platform::SinaWeibo *sinaweibo) override;
    void sinaweiboDidLogOut(Platform::SinaWeibo *sinaweibo) override;
    void sinaweiboLogInDidCancel(Platform::SinaWeibo *sinaweibo) override;
    void sinaweiboLogInDidFailWithError(Platform::SinaWeibo *sinaweibo, const Platform::Error &error) override;
    void sinaweiboAccessTokenInvalidOrExpired(Platform::SinaWeibo *sinaweibo, const Platform::Error &error) override;

    void tencentDidLogin() override;
    void tencentDidNotLogin(bool cancelled) override;
    void tencentDidNotNetWork() override;
    void tencentDidLogout() override;

private:
    void linked(const QString &userId, const QString &accessToken, const QDateTime &expiry);
    void notLinked(const char *why);
    void leave();

    int m_shareTarget;
    std::unique_ptr<Platform::SinaWeibo> m_sinaWeibo;
    std::unique_ptr<Platform::TencentOAuth> m_tencentOAuth;
    bool m_done = false;
};

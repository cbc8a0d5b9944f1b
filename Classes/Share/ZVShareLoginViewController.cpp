/*
 * Starts the Sina Weibo or QQ sign-in as soon as the view loads, records how it ended and goes
 * back. The share target picks both the client that is created and the account that is written.
 * The delegate callbacks all end in linked() or notLinked(), which share m_done, so the first
 * outcome is kept and later ones are dropped.
 */
#include "ZVShareLoginViewController.h"

#include "Clock.h"
#include "ZVConfig.h"
#include "ZVNavigator.h"
#include "ZVShareApi.h"

#include <QDebug>

ZVShareLoginViewController::ZVShareLoginViewController(int shareTarget, QObject *parent)
    : ZVScreen(parent)
    , m_shareTarget(shareTarget)
{
}

ZVShareLoginViewController::~ZVShareLoginViewController()
{
    // The delegate is detached before cancelling: if the client reported the cancellation at once,
    // and no outcome was recorded yet, notLinked() would clear the stored link and call doBack()
    // on a screen being destroyed.
    if (m_sinaWeibo) {
        m_sinaWeibo->setDelegate(nullptr);
        m_sinaWeibo->cancelLogIn();
    }
    if (m_tencentOAuth) {
        m_tencentOAuth->setDelegate(nullptr);
        m_tencentOAuth->cancelAuthorize();
    }
}

QStringList ZVShareLoginViewController::qqPermissions()
{
    return { QStringLiteral("get_user_info"), QStringLiteral("get_simple_userinfo"), QStringLiteral("add_share"),
        QStringLiteral("check_page_fans"), QStringLiteral("add_t"), QStringLiteral("add_pic_t"),
        QStringLiteral("del_t"), QStringLiteral("get_repost_list"), QStringLiteral("get_info"),
        QStringLiteral("get_other_info"), QStringLiteral("get_fanslist"), QStringLiteral("get_idollist"),
        QStringLiteral("add_idol"), QStringLiteral("del_idol") };
}

void ZVShareLoginViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    if (m_shareTarget == ZVShareApi::SinaWeibo) {
        Platform::SinaWeibo::setOpenApiBaseUrl(ZVConfig::sinaWeiboApiBaseUrl());
        m_sinaWeibo = std::make_unique<Platform::SinaWeibo>(ZVConfig::sinaWeiboAppKey(), ZVConfig::sinaWeiboAppSecret(),
            ZVConfig::sinaWeiboRedirectUri(), QStringLiteral("zelvoapp://"), this);
        // A single-sign-on return comes back through the app's own scheme.
        Platform::SinaWeibo *sina = m_sinaWeibo.get();
        // Registered before logIn(), so a returning URL already has a receiver whenever the
        // sign-in comes back.
        ZVNavigator::shared().whenUrlOpens(sina, [sina](const QUrl &url) { sina->handleOpenURL(url); });
        m_sinaWeibo->logIn(contentView());
    } else if (m_shareTarget == ZVShareApi::TencentWeibo) {
        Platform::TencentOAuth::setAuthBaseUrl(ZVConfig::qqAuthBaseUrl());
        m_tencentOAuth = std::make_unique<Platform::TencentOAuth>(ZVConfig::qqAppId(), this);
        m_tencentOAuth->redirectURI = ZVConfig::qqRedirectUri();
        m_tencentOAuth->authorize(qqPermissions(), false, contentView());
    } else {
        // A target such as 1 creates no client, so no callback can end the screen; the timer does,
        // leaving stored links and m_done untouched.
        Platform::Clock::instance().schedule(
            kOtherTargetDelay, [this] { leave(); }, this);
    }
}

void ZVShareLoginViewController::viewDidLayoutSubviews()
{
    // The base lays out first, so the rect handed to the children is the one it leaves behind.
    ZVBaseViewController::viewDidLayoutSubviews();
    // The sign-in view fills the content area.
    for (QWidget *child : contentView()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setGeometry(contentView()->rect());
}

void ZVShareLoginViewController::linked(const QString &userId, const QString &accessToken, const QDateTime &expiry)
{
    if (m_done)
        return;
    // Set before storing and leaving, so a callback arriving during either call is ignored. A
    // logout reported after a login therefore can't wipe the link just stored.
    m_done = true;
    qInfo("share login: linked");
    ZVShareApi::storeLink(m_shareTarget, userId, accessToken, expiry);
    leave();
}

void ZVShareLoginViewController::notLinked(const char *why)
{
    if (m_done)
        return;
    m_done = true;
    qInfo("share login: %s", why);
    ZVShareApi::clearLink(m_shareTarget);
    leave();
}

void ZVShareLoginViewController::leave()
{
    doBack();
}

void ZVShareLoginViewController::sinaweiboDidLogIn(Platform::SinaWeibo *sinaweibo)
{
    linked(sinaweibo->userID, sinaweibo->accessToken, sinaweibo->expirationDate);
}

void ZVShareLoginViewController::sinaweiboDidLogOut(Platform::SinaWeibo *)
{
    notLinked("logged out");
}

void ZVShareLoginViewController::sinaweiboLogInDidCancel(Platform::SinaWeibo *)
{
    notLinked("cancelled");
}

void ZVShareLoginViewController::sinaweiboLogInDidFailWithError(Platform::SinaWeibo *, const Platform::Error &)
{
    notLinked("failed");
}

void ZVShareLoginViewController::sinaweiboAccessTokenInvalidOrExpired(Platform::SinaWeibo *, const Platform::Error &)
{
    notLinked("token invalid or expired");
}

void ZVShareLoginViewController::tencentDidLogin()
{
    // This callback brings no client along, so the account is read from the member, which exists
    // only for the Tencent target.
    linked(m_tencentOAuth->openId, m_tencentOAuth->accessToken, m_tencentOAuth->expirationDate);
}

void ZVShareLoginViewController::tencentDidNotLogin(bool cancelled)
{
    // The flag changes only the logged reason; both cases clear the link.
    notLinked(cancelled ? "cancelled" : "failed");
}

void ZVShareLoginViewController::tencentDidNotNetWork()
{
    notLinked("no network");
}

void ZVShareLoginViewController::tencentDidLogout()
{
    notLinked("logged out");
}

#pragma once

#include <QString>
#include <QStringList>

// Settings of the build: where the service lives and the identities the client presents to
// outside services. Defaults are fixed at build time (each may be overridden with a
// -DZV_CONFIG_<NAME>="..." compile definition); the app may replace the two base URLs from its
// command line. Callers read values here and never spell them out themselves.
class ZVConfig {
public:
    ZVConfig() = delete;

    // The service's API and web site, each ending in "/".
    static QString apiBaseUrl();
    static QString webBaseUrl();
    // A missing final slash is added.
    static void setApiBaseUrl(const QString &url);
    static void setWebBaseUrl(const QString &url);
    // An endpoint path under the API base, and a page under the web base.
    static QString apiUrl(const QString &path) { return apiBaseUrl() + path; }
    static QString webUrl(const QString &path) { return webBaseUrl() + path; }
    // The web base without its final slash (the Sina Weibo redirect address).
    static QString sinaWeiboRedirectUri();

    // Reads "--api-base URL" and "--web-base URL" (also "--api-base=URL"), and the open-API
    // hosts "--sina-api-base URL", "--tencent-api-base URL" and "--qq-auth-base URL" (which
    // point the share screens at the stand-ins). Returns false with `error` set, changing
    // nothing, when one is present without a usable http(s) URL; other arguments are left alone.
    static bool applyArguments(const QStringList &arguments, QString *error = nullptr);

    // The customer-service telephone number.
    static QString customerServicePhone();

    // WeChat: the id the share screens register with, and the scheme of WeChat's callback URLs
    // (by default that same id).
    static QString weChatAppId();
    static QString weChatCallbackScheme();

    // Sina Weibo: application key, secret and the open API's base address (its sign-in page,
    // "oauth2/authorize", lies under it too).
    static QString sinaWeiboAppKey();
    static QString sinaWeiboAppSecret();
    static QString sinaWeiboApiBaseUrl();

    // QQ sign-in and Tencent Weibo posting.
    static QString qqAppId();
    static QString qqRedirectUri();
    // Where the QQ sign-in page ("oauth2.0/authorize") lives.
    static QString qqAuthBaseUrl();
    static QString tencentWeiboAppKey();
    static QString tencentWeiboApiBaseUrl();
    // The client address sent to Tencent Weibo as `clientip`.
    static QString tencentClientIp();

    // Tests and special builds may change any of the values above.
    static void setCustomerServicePhone(const QString &v);
    static void setWeChatAppId(const QString &v);
    static void setWeChatCallbackScheme(const QString &v);
    static void setSinaWeiboAppKey(const QString &v);
    static void setSinaWeiboAppSecret(const QString &v);
    static void setSinaWeiboApiBaseUrl(const QString &v);
    static void setQqAppId(const QString &v);
    static void setQqRedirectUri(const QString &v);
    static void setQqAuthBaseUrl(const QString &v);
    static void setTencentWeiboAppKey(const QString &v);
    static void setTencentWeiboApiBaseUrl(const QString &v);
    static void setTencentClientIp(const QString &v);
};

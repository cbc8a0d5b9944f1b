/*
 * Keeps the client's configurable values in one `Values` object, filled from the ZV_CONFIG_ macros
 * on first use and read or replaced through the static getters and setters. Base addresses given
 * to a setter pass through withSlash(), so a path can be appended as it is; the macro defaults do
 * not, and must end in a slash themselves. applyArguments() feeds those same setters from the
 * command line. A change reaches only what is read afterwards: a ZVApiCall, for one, fixes its
 * address when it is constructed, so apply arguments before building calls.
 */
#include "ZVConfig.h"

#include <QUrl>

// Build-time defaults. The identities are placeholders of the right shape until the real
// registrations are supplied with -D at build time; nothing else in the client spells them.
#ifndef ZV_CONFIG_API_BASE_URL
#define ZV_CONFIG_API_BASE_URL "http://127.0.0.1:8480/"
#endif
#ifndef ZV_CONFIG_WEB_BASE_URL
// Spelled out in full and not derived from the API base: overriding one of the two leaves the
// other as it is.
#define ZV_CONFIG_WEB_BASE_URL "http://127.0.0.1:8480/web/"
#endif
#ifndef ZV_CONFIG_CUSTOMER_SERVICE_PHONE
#define ZV_CONFIG_CUSTOMER_SERVICE_PHONE "4008001234"
#endif
#ifndef ZV_CONFIG_WECHAT_APP_ID
#define ZV_CONFIG_WECHAT_APP_ID "wx0000000000000000"
#endif
#ifndef ZV_CONFIG_WECHAT_CALLBACK_SCHEME
// Expands to the app id macro, so overriding only the id at build time changes the scheme with it.
#define ZV_CONFIG_WECHAT_CALLBACK_SCHEME ZV_CONFIG_WECHAT_APP_ID
#endif
#ifndef ZV_CONFIG_SINA_WEIBO_APP_KEY
#define ZV_CONFIG_SINA_WEIBO_APP_KEY "0000000000"
#endif
#ifndef ZV_CONFIG_SINA_WEIBO_APP_SECRET
#define ZV_CONFIG_SINA_WEIBO_APP_SECRET "00000000000000000000000000000000"
#endif
#ifndef ZV_CONFIG_SINA_WEIBO_API_BASE_URL
#define ZV_CONFIG_SINA_WEIBO_API_BASE_URL "https://api.weibo.com/"
#endif
#ifndef ZV_CONFIG_QQ_APP_ID
#define ZV_CONFIG_QQ_APP_ID "000000000"
#endif
#ifndef ZV_CONFIG_QQ_REDIRECT_URI
#define ZV_CONFIG_QQ_REDIRECT_URI "www.qq.com"
#endif
#ifndef ZV_CONFIG_TENCENT_WEIBO_APP_KEY
#define ZV_CONFIG_TENCENT_WEIBO_APP_KEY "000000000"
#endif
#ifndef ZV_CONFIG_TENCENT_WEIBO_API_BASE_URL
// HTTPS: the post carries the user's access token.
#define ZV_CONFIG_TENCENT_WEIBO_API_BASE_URL "https://open.t.qq.com/"
#endif
#ifndef ZV_CONFIG_QQ_AUTH_BASE_URL
#define ZV_CONFIG_QQ_AUTH_BASE_URL "https://graph.qq.com/"
#endif
#ifndef ZV_CONFIG_TENCENT_CLIENT_IP
#define ZV_CONFIG_TENCENT_CLIENT_IP "127.0.0.1"
#endif

namespace {

struct Values {
    // QStringLiteral takes only a string literal, so a value supplied with -D must keep its
    // quotes.
    QString apiBaseUrl = QStringLiteral(ZV_CONFIG_API_BASE_URL);
    QString webBaseUrl = QStringLiteral(ZV_CONFIG_WEB_BASE_URL);
    QString customerServicePhone = QStringLiteral(ZV_CONFIG_CUSTOMER_SERVICE_PHONE);
    QString weChatAppId = QStringLiteral(ZV_CONFIG_WECHAT_APP_ID);
    QString weChatCallbackScheme = QStringLiteral(ZV_CONFIG_WECHAT_CALLBACK_SCHEME);
    QString sinaWeiboAppKey = QStringLiteral(ZV_CONFIG_SINA_WEIBO_APP_KEY);
    QString sinaWeiboAppSecret = QStringLiteral(ZV_CONFIG_SINA_WEIBO_APP_SECRET);
    QString sinaWeiboApiBaseUrl = QStringLiteral(ZV_CONFIG_SINA_WEIBO_API_BASE_URL);
    QString qqAppId = QStringLiteral(ZV_CONFIG_QQ_APP_ID);
    QString qqRedirectUri = QStringLiteral(ZV_CONFIG_QQ_REDIRECT_URI);
    QString qqAuthBaseUrl = QStringLiteral(ZV_CONFIG_QQ_AUTH_BASE_URL);
    QString tencentWeiboAppKey = QStringLiteral(ZV_CONFIG_TENCENT_WEIBO_APP_KEY);
    QString tencentWeiboApiBaseUrl = QStringLiteral(ZV_CONFIG_TENCENT_WEIBO_API_BASE_URL);
    QString tencentClientIp = QStringLiteral(ZV_CONFIG_TENCENT_CLIENT_IP);
};

// The local static is constructed on the first call, which lets code running during static
// initialisation read the values too. The result is a reference because the setters assign through
// it.
Values &values()
{
    static Values v;
    return v;
}

QString withSlash(const QString &url)
{
    return url.endsWith(QLatin1Char('/')) ? url : url + QLatin1Char('/');
}

bool isUsableBase(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) && !url.hasQuery()
        && !url.hasFragment();
}

} // namespace

QString ZVConfig::apiBaseUrl()
{
    return values().apiBaseUrl;
}

QString ZVConfig::webBaseUrl()
{
    return values().webBaseUrl;
}

void ZVConfig::setApiBaseUrl(const QString &url)
{
    values().apiBaseUrl = withSlash(url);
}

void ZVConfig::setWebBaseUrl(const QString &url)
{
    values().webBaseUrl = withSlash(url);
}

QString ZVConfig::sinaWeiboRedirectUri()
{
    QString url = webBaseUrl();
    url.chop(1);
    return url;
}

bool ZVConfig::applyArguments(const QStringList &arguments, QString *error)
{
    // Each option names a base address; all are checked before any is taken.
    struct Option {
        QString name;
        void (*set)(const QString &);
        // Empty means the option was not given; isUsableBase() refuses an empty text, so the two
        // cannot be confused.
        QString given = {};
    };
    Option options[] = {
        { QStringLiteral("--api-base"), &ZVConfig::setApiBaseUrl },
        { QStringLiteral("--web-base"), &ZVConfig::setWebBaseUrl },
        { QStringLiteral("--sina-api-base"), &ZVConfig::setSinaWeiboApiBaseUrl },
        { QStringLiteral("--tencent-api-base"), &ZVConfig::setTencentWeiboApiBaseUrl },
        { QStringLiteral("--qq-auth-base"), &ZVConfig::setQqAuthBaseUrl },
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        for (Option &option : options) {
            QString given;
            if (arg == option.name) {
                if (i + 1 >= arguments.size()) {
                    if (error)
                        *error = option.name + QStringLiteral(" needs a URL");
                    return false;
                }
                // Steps over the value so that the outer loop does not read it as an option. In
                // "--api-base --web-base" the second word is therefore taken as the URL and
                // refused.
                given = arguments.at(++i);
            } else if (arg.startsWith(option.name + QLatin1Char('='))) {
                given = arg.mid(option.name.size() + 1);
            } else {
                continue;
            }
            if (!isUsableBase(given)) {
                if (error)
                    *error = option.name + QStringLiteral(" needs an http or https URL: ") + given;
                return false;
            }
            // When an option is repeated the last value wins, though the earlier ones must pass
            // the check too.
            option.given = given;
            break;
        }
    }
    for (const Option &option : options) {
        // Options that were not given keep their current value.
        if (!option.given.isEmpty())
            option.set(option.given);
    }
    return true;
}

QString ZVConfig::customerServicePhone()
{
    return values().customerServicePhone;
}

QString ZVConfig::weChatAppId()
{
    return values().weChatAppId;
}

QString ZVConfig::weChatCallbackScheme()
{
    return values().weChatCallbackScheme;
}

QString ZVConfig::sinaWeiboAppKey()
{
    return values().sinaWeiboAppKey;
}

QString ZVConfig::sinaWeiboAppSecret()
{
    return values().sinaWeiboAppSecret;
}

QString ZVConfig::sinaWeiboApiBaseUrl()
{
    return values().sinaWeiboApiBaseUrl;
}

QString ZVConfig::qqAppId()
{
    return values().qqAppId;
}

QString ZVConfig::qqRedirectUri()
{
    return values().qqRedirectUri;
}

QString ZVConfig::qqAuthBaseUrl()
{
    return values().qqAuthBaseUrl;
}

QString ZVConfig::tencentWeiboAppKey()
{
    return values().tencentWeiboAppKey;
}

QString ZVConfig::tencentWeiboApiBaseUrl()
{
    return values().tencentWeiboApiBaseUrl;
}

QString ZVConfig::tencentClientIp()
{
    return values().tencentClientIp;
}

void ZVConfig::setCustomerServicePhone(const QString &v)
{
    values().customerServicePhone = v;
}

void ZVConfig::setWeChatAppId(const QString &v)
{
    values().weChatAppId = v;
}

// Independent of setWeChatAppId(): once the program runs, changing the id does not change the
// scheme, so set both where they must agree.
void ZVConfig::setWeChatCallbackScheme(const QString &v)
{
    values().weChatCallbackScheme = v;
}

void ZVConfig::setSinaWeiboAppKey(const QString &v)
{
    values().sinaWeiboAppKey = v;
}

void ZVConfig::setSinaWeiboAppSecret(const QString &v)
{
    values().sinaWeiboAppSecret = v;
}

// Takes the same slash rule as the service's own bases, since applyArguments() passes on the
// address as typed.
void ZVConfig::setSinaWeiboApiBaseUrl(const QString &v)
{
    values().sinaWeiboApiBaseUrl = withSlash(v);
}

void ZVConfig::setQqAppId(const QString &v)
{
    values().qqAppId = v;
}

// Stored exactly as given: this is a complete address and not a base, so no slash is added.
void ZVConfig::setQqRedirectUri(const QString &v)
{
    values().qqRedirectUri = v;
}

void ZVConfig::setQqAuthBaseUrl(const QString &v)
{
    values().qqAuthBaseUrl = withSlash(v);
}

void ZVConfig::setTencentWeiboAppKey(const QString &v)
{
    values().tencentWeiboAppKey = v;
}

void ZVConfig::setTencentWeiboApiBaseUrl(const QString &v)
{
    values().tencentWeiboApiBaseUrl = withSlash(v);
}

void ZVConfig::setTencentClientIp(const QString &v)
{
    values().tencentClientIp = v;
}

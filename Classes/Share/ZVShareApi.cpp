/*
 * Builds the posts to the two Weibo services and keeps the linked accounts in ZVSettings.
 * serviceName ties the halves together: it turns a target into the name from which the user id,
 * token and expiry keys are made, so storeLink, isLinked and post meet on the same entries. post
 * picks the request for the target and pairs it with postSucceeded, so the sender gets a plain yes
 * or no.
 */
#include "ZVShareApi.h"

#include "ZVConfig.h"
#include "ZVReply.h"
#include "ZVSettings.h"

#include <QDateTime>

ZVApiCall ZVShareApi::sinaStatusesUpdate(const QString &status, const QString &accessToken)
{
    ZVApiCall call = ZVApiCall::withURL(ZVConfig::sinaWeiboApiBaseUrl() + QStringLiteral("2/statuses/update.json"))
                         .withoutEnvelope()
                         .param(QStringLiteral("status"), status);
    if (!accessToken.isEmpty())
        call.param(QStringLiteral("access_token"), accessToken);
    return call;
}

ZVApiCall ZVShareApi::tencentAddT(const QString &content, const QString &accessToken, const QString &openId)
{
    ZVApiCall call = ZVApiCall::withURL(ZVConfig::tencentWeiboApiBaseUrl() + QStringLiteral("api/t/add"))
                         .withoutEnvelope()
                         .param(QStringLiteral("format"), QStringLiteral("json"))
                         .param(QStringLiteral("content"), content)
                         .param(QStringLiteral("clientip"), ZVConfig::tencentClientIp());
    if (!accessToken.isEmpty())
        call.param(QStringLiteral("access_token"), accessToken);
    if (!openId.isEmpty())
        call.param(QStringLiteral("openid"), openId);
    // Added after the optional parameters, so it stays last whether or not the token and open id
    // are present.
    call.param(QStringLiteral("oauth_consumer_key"), ZVConfig::tencentWeiboAppKey());
    return call;
}

ZVTypedCall<bool> ZVShareApi::post(int target, const QString &text)
{
    const QString name = serviceName(target);
    const QString token = ZVSettings::stringForKey(ZVSettings::AccessToken(name));
    // Stays default-constructed for a target that is neither Weibo service; callers check
    // isValid() before sending.
    ZVApiCall call;
    if (target == SinaWeibo)
        call = sinaStatusesUpdate(text, token);
    else if (target == TencentWeibo)
        call = tencentAddT(text, token, ZVSettings::stringForKey(ZVSettings::UserID(name)));
    // The target is captured by value, because the reply is judged after this method has returned.
    return { call, [target](const ZVReply &reply) { return postSucceeded(target, reply); } };
}

bool ZVShareApi::postSucceeded(int target, const ZVReply &reply)
{
    // The services name their error field differently. For Tencent Weibo an "errcode" of 0 gives
    // true and 5 gives false.
    const char *field = target == SinaWeibo ? "error_code" : "errcode";
    // A missing field reads as -1: a failure.
    return reply.dic().getValidIntValueFromDic(field, -1) == 0;
}

QString ZVShareApi::serviceName(int target)
{
    if (target == SinaWeibo)
        return ZVSettings::SinaWeibo;
    if (target == TencentWeibo)
        return ZVSettings::TencentOAuth;
    return QString();
}

bool ZVShareApi::isLinked(int target)
{
    // The WeChat targets have no account name, so they are reported as not linked.
    const QString name = serviceName(target);
    if (name.isEmpty())
        return false;
    return !ZVSettings::stringForKey(ZVSettings::UserID(name)).isEmpty()
        && !ZVSettings::stringForKey(ZVSettings::AccessToken(name)).isEmpty();
}

// Writes the three entries of one account together and flushes them at once. Targets without an
// account name are ignored.
void ZVShareApi::storeLink(int target, const QString &userId, const QString &accessToken, const QDateTime &expiry)
{
    const QString name = serviceName(target);
    if (name.isEmpty())
        return;
    ZVSettings::setValue(ZVSettings::UserID(name), userId);
    ZVSettings::setValue(ZVSettings::AccessToken(name), accessToken);
    ZVSettings::setValue(ZVSettings::ExpirationDate(name), expiry);
    ZVSettings::flush();
}

// The keys are overwritten with empty values rather than removed; isLinked tests for emptiness, so
// it answers false afterwards.
void ZVShareApi::clearLink(int target)
{
    storeLink(target, QString(), QString(), QDateTime());
}

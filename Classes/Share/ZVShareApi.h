#pragma once

#include "ZVTypedCall.h"

#include <QDateTime>
#include <QString>

class ZVReply;

// Posting to the two Weibo services' open APIs, and the linked accounts the posts need.
// These are no service envelopes: each reply is judged by its own error field.
class ZVShareApi {
public:
    ZVShareApi() = delete;

    // Share targets.
    enum Target { WeChatSession = 0, WeChatTimeline = 1, SinaWeibo = 2, TencentWeibo = 3 };

    // "2/statuses/update.json" on the Sina Weibo open API; `accessToken` only when present.
    static ZVApiCall sinaStatusesUpdate(const QString &status, const QString &accessToken);
    // "api/t/add" on the Tencent Weibo open API; the token and open id only when present.
    static ZVApiCall tencentAddT(const QString &content, const QString &accessToken, const QString &openId);
    // The post for `target` (2 or 3) with the stored account; invalid for other targets.
    // Answers whether the post went out (postSucceeded).
    static ZVTypedCall<bool> post(int target, const QString &text);
    // Whether the target's error field is present and 0.
    static bool postSucceeded(int target, const ZVReply &reply);

    // The stored-account name of a Weibo target ("SinaWeibo", "TencentOAuth"); empty otherwise.
    static QString serviceName(int target);
    // Linked: both the user id and the access token are stored and non-empty.
    static bool isLinked(int target);
    static void storeLink(int target, const QString &userId, const QString &accessToken, const QDateTime &expiry);
    // Empty values for the three keys: the account counts as not linked.
    static void clearLink(int target);
};

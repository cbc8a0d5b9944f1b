#pragma once

#include "ServiceReply.h"
#include "SocialTokens.h"

class ServiceRequest;
class ServiceRouter;

// Stand-ins of the two outside social services the share screens talk to, each under a
// folder of its own so the client's open-API host settings can point at them:
//   sina/oauth2/authorize           Sina Weibo sign-in; answers through a redirect to the
//                                   given address on this same site, with
//                                   #access_token=..&expires_in=..&uid=.. (or #error=..)
//   sina/2/statuses/update.json     Sina Weibo post, answering `error_code`
//   qq/oauth2.0/authorize           QQ sign-in; answers through a redirect to
//                                   qq/oauth2.0/login_success#access_token=..&expires_in=..&openid=..
//   tencent/api/t/add               Tencent Weibo post, answering `errcode`
// The tokens travel in fragments, which never reach a server log. Everything echoed is escaped.
class SocialApi {
public:
    static constexpr int MaxPostCharacters = 140;

    SocialApi(ServiceDatabase &db, const ServiceClock &clock);
    void registerRoutes(ServiceRouter &router);
    // The web site's address (--public-base), where sign-ins may land; never a request header.
    void setPublicBase(const QString &base) { m_publicBase = base; }

    ServiceReply sinaAuthorize(const ServiceRequest &request);
    ServiceReply sinaUpdate(const ServiceRequest &request);
    ServiceReply qqAuthorize(const ServiceRequest &request);
    ServiceReply tencentAdd(const ServiceRequest &request);
    ServiceReply signedIn(const ServiceRequest &request);

private:
    SocialTokens m_tokens;
    QString m_publicBase;
};

/*
 * Declares the handlers behind the account routes, which registerRoutes hands to the router. The
 * object keeps only a reference to the shared context, so the context must outlive it.
 */
#pragma once

#include "ServiceReply.h"

struct ServiceContext;
class ServiceRequest;
class ServiceRouter;

// Sign-up, login, password reset and the account's own profile.
class AccountApi {
public:
    // Both password limits are inclusive and compared with QString::size(), which counts UTF-16
    // units rather than visible characters.
    static constexpr int MinPasswordLength = 6;
    static constexpr int MaxPasswordLength = 64;

    explicit AccountApi(ServiceContext &ctx);
    void registerRoutes(ServiceRouter &router);

    ServiceReply userCheck(const ServiceRequest &request);
    ServiceReply userSms(const ServiceRequest &request);
    ServiceReply userNew(const ServiceRequest &request);
    ServiceReply userLogin(const ServiceRequest &request);
    ServiceReply userPwd(const ServiceRequest &request);
    ServiceReply userInfo(const ServiceRequest &request);
    ServiceReply userUpdate(const ServiceRequest &request);
    ServiceReply uploadImage(const ServiceRequest &request);

    static bool isMobileNumber(const QString &text);

private:
    ServiceReply loggedIn(qint64 uid, const ServiceRequest &request, const QString &info);

    ServiceContext &m_ctx;
};

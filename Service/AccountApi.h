#pragma once

#include "Authorizer.h"
#include "LoginQueue.h"
#include "PasswordHasher.h"
#include "ServiceReply.h"
#include "UserStore.h"

#include <optional>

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
    ServiceReply userInfo(const Authorizer::Subject &subject, const ServiceRequest &request);
    ServiceReply userUpdate(qint64 caller, const ServiceRequest &request);
    ServiceReply uploadImage(qint64 caller, const ServiceRequest &request);

    static bool isMobileNumber(const QString &text);
    // At shutdown, before the front goes: logins still waiting for their turn are dropped.
    void dropWaitingLogins();

private:
    ServiceReply loggedIn(qint64 uid, const ServiceRequest &request, const QString &info);
    ServiceReply loginTurn(const QString &number, const QString &password, const ServiceRequest &request);
    ServiceReply finishLogin(bool right, const std::optional<PasswordHasher::Hash> &raised, const QString &number,
        const UserStore::Credentials &verified, const ServiceRequest &request);

    ServiceContext &m_ctx;
    LoginQueue m_logins;
};

#pragma once

#include "ServiceReply.h"

#include <QString>

struct ServiceContext;
class ServiceRequest;
class ServiceRouter;

// My account: the wallet entry switch, the dating preferences and the notices list.
class MineApi {
public:
    static constexpr int MaxPrice = 100000;
    static constexpr int MaxComment = 200;
    static constexpr int MaxCity = 40;

    // `walletEntry` is the answer of Api/get_chongzhi_type: 1 shows the wallet entry, 2 hides it.
    MineApi(ServiceContext &ctx, int walletEntry);
    void registerRoutes(ServiceRouter &router);

    ServiceReply getChongzhiType(qint64 caller, const ServiceRequest &request);
    ServiceReply eventInfo(qint64 caller, const ServiceRequest &request);
    ServiceReply updateProfile(qint64 caller, const ServiceRequest &request);
    ServiceReply getMessage(qint64 caller, const ServiceRequest &request);

private:
    ServiceContext &m_ctx;
    int m_walletEntry;
};

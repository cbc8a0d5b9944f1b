#pragma once

#include "ServiceReply.h"

struct ServiceContext;
class ServiceRequest;
class ServiceRouter;

// The message poll and the user's push switch.
class MessageApi {
public:
    explicit MessageApi(ServiceContext &ctx);
    void registerRoutes(ServiceRouter &router);

    ServiceReply messagePush(qint64 caller, const ServiceRequest &request);
    ServiceReply setPushMsg(qint64 caller, const ServiceRequest &request);

private:
    ServiceContext &m_ctx;
};

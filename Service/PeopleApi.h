/*
 * Declares the people handlers, which share one ServiceContext held by reference, so the context
 * has to outlive this object.
 */
#pragma once

#include "ServiceReply.h"

struct ServiceContext;
class ServiceRequest;
class ServiceRouter;

// People: the nearby list, follows and reports.
class PeopleApi {
public:
    static constexpr int DefaultLimit = 20;
    // PageRequest cuts a larger limit to this instead of refusing it.
    static constexpr int MaxLimit = 50;
    // One day, 86400000 ms, measured back from each new report.
    static constexpr qint64 ReportWindowMs = 24 * 3600 * 1000LL;

    explicit PeopleApi(ServiceContext &ctx);
    void registerRoutes(ServiceRouter &router);

    ServiceReply userNear(const ServiceRequest &request);
    ServiceReply isFriend(const ServiceRequest &request);
    ServiceReply friendNew(const ServiceRequest &request);
    ServiceReply friendDel(const ServiceRequest &request);
    ServiceReply friendList(const ServiceRequest &request);
    ServiceReply reportNew(const ServiceRequest &request);

private:
    ServiceContext &m_ctx;
};

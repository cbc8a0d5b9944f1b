/*
 * Declares six request handlers around people, friendships and reports, each taking the caller's
 * id and the request and answering with a ServiceReply; the context is held by reference, so it
 * must outlive the object.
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
    static constexpr int MaxLimit = 50;
    // One day, 86,400,000 ms; the LL makes the product 64-bit.
    static constexpr qint64 ReportWindowMs = 24 * 3600 * 1000LL;

    explicit PeopleApi(ServiceContext &ctx);
    void registerRoutes(ServiceRouter &router);

    ServiceReply userNear(qint64 caller, const ServiceRequest &request);
    ServiceReply isFriend(qint64 caller, const ServiceRequest &request);
    ServiceReply friendNew(qint64 caller, const ServiceRequest &request);
    ServiceReply friendDel(qint64 caller, const ServiceRequest &request);
    ServiceReply friendList(qint64 caller, const ServiceRequest &request);
    ServiceReply reportNew(qint64 caller, const ServiceRequest &request);

private:
    ServiceContext &m_ctx;
};

#pragma once

#include "ServiceReply.h"

struct ServiceContext;
class ServiceRequest;
class ServiceRouter;

// Conveniences for development and tests, served only with --dev: read the last SMS code
// of a number, queue a notice for a user, move the service clock forward, seed people.
class DevApi {
public:
    explicit DevApi(ServiceContext &ctx);
    void registerRoutes(ServiceRouter &router);

    ServiceReply sms(const ServiceRequest &request);
    ServiceReply message(const ServiceRequest &request);
    ServiceReply clock(const ServiceRequest &request);
    // `people`: a JSON array of people to create (answers each one's uid and a session
    // token), or `count` random people within `radius_km` of `lat`,`lng` (answers the count).
    ServiceReply people(const ServiceRequest &request);

private:
    ServiceContext &m_ctx;
};

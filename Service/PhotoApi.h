#pragma once

#include "Authorizer.h"
#include "ImageStore.h"
#include "ServiceReply.h"

struct ServiceContext;
class ServiceRequest;
class ServiceRouter;

// The photo album of each user: list, upload (with a thumbnail), delete by the owner only.
class PhotoApi {
public:
    static constexpr int DefaultLimit = 20;
    static constexpr int MaxLimit = 100;

    explicit PhotoApi(ServiceContext &ctx);
    void registerRoutes(ServiceRouter &router);

    ServiceReply photoLoad(const Authorizer::Subject &subject, const ServiceRequest &request);
    ServiceReply photoUpload(qint64 caller, const ServiceRequest &request);
    ServiceReply photoDelete(qint64 caller, const ServiceRequest &request);

private:
    ServiceReply storePhoto(qint64 uid, const ImageStore::Encoded &encoded, const QString &base);

    ServiceContext &m_ctx;
};

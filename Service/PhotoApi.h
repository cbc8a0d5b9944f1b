#pragma once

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

    ServiceReply photoLoad(const ServiceRequest &request);
    ServiceReply photoUpload(const ServiceRequest &request);
    ServiceReply photoDelete(const ServiceRequest &request);

private:
    ServiceReply storePhoto(qint64 uid, const ImageStore::Encoded &encoded, const QString &base);

    ServiceContext &m_ctx;
};

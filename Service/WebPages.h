#pragma once

#include "ServiceReply.h"

class ImageStore;
class ServiceRequest;
class ServiceRouter;

// The web site beside the API: pages under "web/" and uploaded pictures under "uploads/".
class WebPages {
public:
    explicit WebPages(ImageStore &images);
    void registerRoutes(ServiceRouter &router);

    ServiceReply page(const ServiceRequest &request);
    ServiceReply upload(const ServiceRequest &request);

private:
    ImageStore &m_images;
};

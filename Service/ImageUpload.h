#pragma once

#include "ServiceReply.h"

#include <QString>

class ServiceRequest;
struct ServiceContext;

// A picture upload of the logged-in `uid` (the avatar, a feedback picture): checked and re-encoded
// on a worker, stored under a generated name on a handler thread, answered with its address.
class ImageUpload {
public:
    ImageUpload() = delete;
    // `kind` names what the picture is for in the image table ("avatar", "common").
    static ServiceReply accept(ServiceContext &ctx, qint64 uid, const ServiceRequest &request, const QString &kind);
};

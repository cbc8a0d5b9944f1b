#pragma once

#include "ZVApiCall.h"

// The service calls of a user's album, shared by the photo strip, the profile pages and the
// profile editor.
class ZVPhotoApi {
public:
    ZVPhotoApi() = delete;

    // Up to `limit` photos of `uid` after `startId` (none: from the first), oldest first.
    static ZVApiCall photoLoad(const QString &uid, int limit = 80, const QString &startId = {});
    static ZVApiCall photoUpload(const QByteArray &jpeg);
    // `photoId`: the photo object's "id".
    static ZVApiCall photoDelete(const QString &photoId);
};

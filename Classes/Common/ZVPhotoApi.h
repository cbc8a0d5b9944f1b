#pragma once

#include "ZVTypedCall.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// The service calls of a user's album, shared by the photo strip, the profile pages and the
// profile editor.
class ZVPhotoApi {
public:
    ZVPhotoApi() = delete;

    // Up to `limit` photos of `uid` after `startId` (none: from the first), oldest first.
    static ZVApiCall photoLoad(const QString &uid, int limit = 80, const QString &startId = {});
    // An album upload's answer: the new photo's two sizes and its id.
    struct Uploaded {
        QString bigUrl; // "big_image" in `data`
        QString smallUrl; // "small_image"
        QString photoId; // "insert_id" beside `status`
    };
    static ZVTypedCall<Uploaded> photoUpload(const QByteArray &jpeg);
    // `photoId`: the photo object's "id".
    static ZVApiCall photoDelete(const QString &photoId);

    // The photo list of a photoLoad reply (`data`), as it came.
    static QJsonArray photosFromReply(const ZVReply &reply);
    // A photo object's addresses and id.
    static QString smallUrlOf(const QJsonObject &photo); // "url_small"
    static QString bigUrlOf(const QJsonObject &photo); // "url_big"
    static QString idOf(const QJsonObject &photo); // "id"
    // The address a picture upload (avatar, feedback) answers: `data`'s "image".
    static QString imageFromUpload(const ZVReply &reply);
    static Uploaded uploadedFromReply(const ZVReply &reply);
};

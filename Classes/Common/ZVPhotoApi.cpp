/*
 * Builds the album calls for a caller to start, and reads their replies and photo objects by key.
 */
#include "ZVPhotoApi.h"

#include "ZVEndpoints.h"
#include "ZVSettings.h"

#include <QJsonArray>

ZVApiCall ZVPhotoApi::photoLoad(const QString &uid, int limit, const QString &startId)
{
    // `type` is fixed, so paging only runs forward: pass the last photo's id to get those after
    // it.
    return ZVApiCall(ZVEndpoints::photo_load)
        .param(QStringLiteral("uid"), uid)
        .param(QStringLiteral("limit"), QString::number(limit))
        .param(QStringLiteral("start_id"), startId)
        .param(QStringLiteral("type"), QStringLiteral("after"));
}

ZVTypedCall<ZVPhotoApi::Uploaded> ZVPhotoApi::photoUpload(const QByteArray &jpeg)
{
    // The user is read as the call is built, not when it is sent.
    return { ZVApiCall(ZVEndpoints::photo_upload).param(QStringLiteral("uid"), ZVSettings::uid()).upload(jpeg),
        &ZVPhotoApi::uploadedFromReply };
}

ZVApiCall ZVPhotoApi::photoDelete(const QString &photoId)
{
    return ZVApiCall(ZVEndpoints::photo_delete).param(QStringLiteral("insert_id"), photoId);
}

QJsonArray ZVPhotoApi::photosFromReply(const ZVReply &reply)
{
    // A `data` that is no array also gives an empty list, so empty alone doesn't prove an album
    // without photos.
    return reply.dataList();
}

QString ZVPhotoApi::smallUrlOf(const QJsonObject &photo)
{
    return ZVDictionary(photo).getValidStringValueFromDic("url_small");
}

QString ZVPhotoApi::bigUrlOf(const QJsonObject &photo)
{
    return ZVDictionary(photo).getValidStringValueFromDic("url_big");
}

QString ZVPhotoApi::idOf(const QJsonObject &photo)
{
    return ZVDictionary(photo).getValidStringValueFromDic("id");
}

QString ZVPhotoApi::imageFromUpload(const ZVReply &reply)
{
    return reply.dataDic().getValidStringValueFromDic("image");
}

ZVPhotoApi::Uploaded ZVPhotoApi::uploadedFromReply(const ZVReply &reply)
{
    const ZVDictionary data = reply.dataDic();
    // Values fill Uploaded by position and all three are texts, so reordering its fields would
    // still compile but swap the addresses or id.
    return { data.getValidStringValueFromDic("big_image"), data.getValidStringValueFromDic("small_image"),
        reply.dic().getValidStringValueFromDic("insert_id") };
}

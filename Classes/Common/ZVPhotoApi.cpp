/*
 * Builds the album requests: each method picks an endpoint, attaches its parameters and returns
 * the ZVApiCall to the caller.
 */
#include "ZVPhotoApi.h"

#include "ZVEndpoints.h"
#include "ZVSettings.h"

ZVApiCall ZVPhotoApi::photoLoad(const QString &uid, int limit, const QString &startId)
{
    return ZVApiCall(ZVEndpoints::photo_load)
        .param(QStringLiteral("uid"), uid)
        .param(QStringLiteral("limit"), QString::number(limit))
        .param(QStringLiteral("start_id"), startId)
        .param(QStringLiteral("type"), QStringLiteral("after"));
}

ZVApiCall ZVPhotoApi::photoUpload(const QByteArray &jpeg)
{
    // The uid is read when the call is built, so it is empty if nobody is logged in.
    return ZVApiCall(ZVEndpoints::photo_upload).param(QStringLiteral("uid"), ZVSettings::uid()).upload(jpeg);
}

ZVApiCall ZVPhotoApi::photoDelete(const QString &photoId)
{
    return ZVApiCall(ZVEndpoints::photo_delete).param(QStringLiteral("insert_id"), photoId);
}

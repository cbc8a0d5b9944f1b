/*
 * Builds the calls but sends none: a screen hands the returned call to its own send. The version
 * check and the upload pair the call with a reader that turns the reply into the text the success
 * handler gets, while feedback returns a bare call, whose handler gets the ZVReply itself.
 */
#include "ZVMoreApi.h"

#include "ZVEndpoints.h"
#include "ZVPhotoApi.h"

ZVTypedCall<QString> ZVMoreApi::getLastVersion(const QString &currentVersion)
{
    return { ZVApiCall(ZVEndpoints::get_last_version).param(QStringLiteral("cur_ver"), currentVersion),
        &ZVMoreApi::updateUrlFromReply };
}

QString ZVMoreApi::updateUrlFromReply(const ZVReply &reply)
{
    return reply.dic().getValidStringValueFromDic("url");
}

ZVTypedCall<QString> ZVMoreApi::uploadCommonImage(const QByteArray &jpeg)
{
    return { ZVApiCall(ZVEndpoints::upload_common_image).upload(jpeg), &ZVPhotoApi::imageFromUpload };
}

ZVApiCall ZVMoreApi::feedback(const QString &uid, const QString &content, const QString &img, const QString &contact)
{
    ZVApiCall call
        = ZVApiCall(ZVEndpoints::feedback).param(QStringLiteral("uid"), uid).param(QStringLiteral("content"), content);
    // This relies on param changing the call in place, since its result is not kept.
    if (!img.isEmpty())
        call.param(QStringLiteral("img"), img);
    call.param(QStringLiteral("contact"), contact);
    return call;
}

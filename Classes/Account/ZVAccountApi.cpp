#include "ZVAccountApi.h"

#include "ZVEndpoints.h"
#include "ZVPhotoApi.h"
#include "ZVSettings.h"

ZVApiCall ZVAccountApi::userCheck(const QString &phone)
{
    return ZVApiCall(ZVEndpoints::user_check).param(QStringLiteral("username"), phone);
}

ZVApiCall ZVAccountApi::userSms(const QString &phone)
{
    return ZVApiCall(ZVEndpoints::user_sms).param(QStringLiteral("username"), phone);
}

ZVApiCall ZVAccountApi::userNew(
    const QString &phone, bool male, const QString &password, const QString &smsCode, const QVariant &pushToken)
{
    // The push token stays a QVariant up to here because it may be raw bytes or an empty text.
    return ZVApiCall(ZVEndpoints::user_new)
        .param(QStringLiteral("username"), phone)
        .param(QStringLiteral("sex"), male ? QStringLiteral("1") : QStringLiteral("0"))
        .param(QStringLiteral("password"), password)
        .param(QStringLiteral("sms_code"), smsCode)
        .param(QStringLiteral("token"), pushToken);
}

ZVApiCall ZVAccountApi::userLogin(const QString &phone, const QString &password, const QVariant &pushToken)
{
    return ZVApiCall(ZVEndpoints::user_login)
        .param(QStringLiteral("username"), phone)
        .param(QStringLiteral("password"), password)
        .param(QStringLiteral("token"), pushToken);
}

ZVApiCall ZVAccountApi::userPwd(const QString &phone, const QString &newPassword, const QString &smsCode)
{
    return ZVApiCall(ZVEndpoints::user_pwd)
        .param(QStringLiteral("username"), phone)
        .param(QStringLiteral("newpass"), newPassword)
        .param(QStringLiteral("sms_code"), smsCode);
}

ZVApiCall ZVAccountApi::userUpdate(
    const QString &phone, const QString &nickname, int age, int height, int weight, const QString &image)
{
    // A named call rather than one chained return, since the last parameter is conditional. The
    // numbers go out as plain decimal text without units: age 20 and height 160 become "20" and
    // "160".
    ZVApiCall call(ZVEndpoints::user_update);
    call.param(QStringLiteral("uid"), ZVSettings::uid())
        .param(QStringLiteral("username"), phone)
        .param(QStringLiteral("nickname"), nickname)
        .param(QStringLiteral("age"), QString::number(age))
        .param(QStringLiteral("height"), QString::number(height))
        .param(QStringLiteral("weight"), QString::number(weight));
    // An empty name leaves the parameter out altogether instead of sending it blank.
    if (!image.isEmpty())
        call.param(QStringLiteral("image"), image);
    return call;
}

ZVTypedCall<QString> ZVAccountApi::uploadImage(const QByteArray &jpeg)
{
    return { ZVApiCall(ZVEndpoints::upload_image).upload(jpeg), &ZVPhotoApi::imageFromUpload };
}

ZVTypedCall<bool> ZVAccountApi::setPushMsg(bool on)
{
    return { ZVApiCall(ZVEndpoints::set_push_msg)
                 .param(QStringLiteral("uid"), ZVSettings::uid())
                 .param(QStringLiteral("is_push"), on ? QStringLiteral("1") : QStringLiteral("0")),
        &ZVAccountApi::pushSwitchFromReply };
}

bool ZVAccountApi::pushSwitchFromReply(const ZVReply &reply)
{
    return reply.dic().getValidBoolValueFromDic("is_push", true);
}

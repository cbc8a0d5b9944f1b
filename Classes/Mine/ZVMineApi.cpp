#include "ZVMineApi.h"

#include "ZVEndpoints.h"
#include "ZVSettings.h"

ZVApiCall ZVMineApi::userInfo(const QString &uid)
{
    return ZVApiCall(ZVEndpoints::user_info).param(QStringLiteral("uid"), uid);
}

ZVApiCall ZVMineApi::getChongzhiType()
{
    // The bare number is no JSON object, so the request hands it on as it is; an envelope
    // is a refusal and takes the failure path.
    return ZVApiCall(ZVEndpoints::get_chongzhi_type);
}

ZVApiCall ZVMineApi::userUpdate(const ProfileUpdate &p)
{
    ZVApiCall call(ZVEndpoints::user_update);
    call.param(QStringLiteral("uid"), ZVSettings::uid())
        .param(QStringLiteral("nickname"), p.nickname)
        .param(QStringLiteral("age"), p.age)
        .param(QStringLiteral("height"), p.height)
        .param(QStringLiteral("weight"), p.weight)
        .param(QStringLiteral("signature"), p.signature)
        .param(QStringLiteral("vocation"), p.vocation)
        .param(QStringLiteral("like"), p.like)
        .param(QStringLiteral("mask_code"), p.mask_code);
    if (!p.city.isEmpty())
        call.param(QStringLiteral("city"), p.city);
    if (!p.image.isEmpty())
        call.param(QStringLiteral("image"), p.image);
    return call;
}

ZVApiCall ZVMineApi::uploadImage(const QByteArray &jpeg)
{
    return ZVApiCall(ZVEndpoints::upload_image).param(QStringLiteral("uid"), ZVSettings::uid()).upload(jpeg);
}

ZVApiCall ZVMineApi::eventInfo()
{
    return ZVApiCall(ZVEndpoints::event_info).param(QStringLiteral("uid"), ZVSettings::uid());
}

ZVApiCall ZVMineApi::updateProfile(const DatingPreferences &p)
{
    return ZVApiCall(ZVEndpoints::update_profile)
        .param(QStringLiteral("uid"), ZVSettings::uid())
        .param(QStringLiteral("city_option"), p.city_option)
        .param(QStringLiteral("sex_option"), p.sex_option)
        .param(QStringLiteral("item_option"), p.item_option)
        .param(QStringLiteral("place_option"), p.place_option)
        .param(QStringLiteral("start_time"), p.start_time)
        .param(QStringLiteral("end_time"), p.end_time)
        .param(QStringLiteral("price_option"), p.price_option)
        .param(QStringLiteral("hide_profile"), p.hide_profile)
        .param(QStringLiteral("comment"), p.comment);
}

ZVApiCall ZVMineApi::getMessage(quint32 page, quint32 limit)
{
    return ZVApiCall(ZVEndpoints::get_message)
        .param(QStringLiteral("uid"), ZVSettings::uid())
        .param(QStringLiteral("page"), QString::number(page))
        .param(QStringLiteral("limit"), QString::number(limit));
}

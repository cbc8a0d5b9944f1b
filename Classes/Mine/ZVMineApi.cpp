/*
 * Builds the requests of the user's own screens and turns the replies into records. Calls that
 * fetch something are mostly paired with their reader as a ZVTypedCall, so a screen receives a
 * finished page; the updates return a plain ZVApiCall, and so does getMessage(), whose reply is
 * read separately by noticesFromPage(). The signed-in user's uid is filled in here from
 * ZVSettings, except in userInfo(), where the caller names the user.
 */
#include "ZVMineApi.h"

#include "ZVEndpoints.h"
#include "ZVPhotoApi.h"
#include "ZVSettings.h"
#include "ZVText.h"

#include <QJsonArray>

ZVTypedCall<ZVMineApi::UserPage> ZVMineApi::userInfo(const QString &uid)
{
    return { ZVApiCall(ZVEndpoints::user_info).param(QStringLiteral("uid"), uid), &ZVMineApi::userPageFromReply };
}

ZVMineApi::UserPage ZVMineApi::userPageFromReply(const ZVReply &reply)
{
    const ZVDictionary user = reply.dataDic();
    UserPage page;
    // A reply counts as a user when it carries a uid. Without one the page goes back with nothing
    // else filled in, and callers must check found before using person.
    page.found = !user.getValidStringValueFromDic("uid").isEmpty();
    if (!page.found)
        return page;
    page.person = ZVPerson::modelWithDictionary(user.object());
    page.registered = ZVText::integerValue(user.getValidStringValueFromDic("reg_time"));
    return page;
}

ZVTypedCall<ZVMineApi::WalletEntry> ZVMineApi::getChongzhiType()
{
    // The bare number is no JSON object, so the request hands it on as it is; an envelope
    // is a refusal and takes the failure path.
    return { ZVApiCall(ZVEndpoints::get_chongzhi_type),
        [](const ZVReply &reply) { return walletEntryFromBody(reply.body()); } };
}

// Reads the leading number of the raw body, so "2" and " 2\n" both give Hidden. An empty body or
// one that starts with other text reads as 0 and, like any number besides 1 and 2, gives
// Unchanged.
ZVMineApi::WalletEntry ZVMineApi::walletEntryFromBody(const QByteArray &body)
{
    switch (ZVText::intValue(QString::fromUtf8(body))) {
    case 1:
        return WalletEntry::Shown;
    case 2:
        return WalletEntry::Hidden;
    default:
        return WalletEntry::Unchanged;
    }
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
    // The fields above are added even when empty, so clearing a signature is passed on. City and
    // image are added only when they have a value, because empty means "nothing chosen" for them
    // and not "clear it".
    if (!p.city.isEmpty())
        call.param(QStringLiteral("city"), p.city);
    if (!p.image.isEmpty())
        call.param(QStringLiteral("image"), p.image);
    return call;
}

ZVTypedCall<QString> ZVMineApi::uploadImage(const QByteArray &jpeg)
{
    return { ZVApiCall(ZVEndpoints::upload_image).param(QStringLiteral("uid"), ZVSettings::uid()).upload(jpeg),
        &ZVPhotoApi::imageFromUpload };
}

ZVTypedCall<ZVMineApi::DatingPage> ZVMineApi::eventInfo()
{
    return { ZVApiCall(ZVEndpoints::event_info).param(QStringLiteral("uid"), ZVSettings::uid()),
        &ZVMineApi::datingPageFromReply };
}

ZVMineApi::DatingPage ZVMineApi::datingPageFromReply(const ZVReply &reply)
{
    const ZVDictionary data = reply.dataDic();
    const auto names = [&](const char *key) {
        QStringList out;
        for (const QJsonValue &value : data.getValidArrayValueFromDic(key)) {
            // Each element is wrapped in a one-key object so that it passes through the same
            // string check as the named fields. Elements that come out empty are dropped, so the
            // screen gets no blank choices.
            const QString name
                = ZVDictionary(QJsonObject { { QStringLiteral("v"), value } }).getValidStringValueFromDic("v");
            if (!name.isEmpty())
                out.append(name);
        }
        return out;
    };
    DatingPage page;
    DatingPreferences &p = page.preferences;
    // The service answers with event_ names but takes the values back under the names
    // updateProfile() uses: event_begintime is read into start_time and sent as start_time. A new
    // preference needs a line in both methods.
    p.city_option = data.getValidStringValueFromDic("event_city");
    p.sex_option = data.getValidStringValueFromDic("event_sex");
    p.item_option = data.getValidStringValueFromDic("event_item");
    p.place_option = data.getValidStringValueFromDic("event_place");
    p.start_time = data.getValidStringValueFromDic("event_begintime");
    p.end_time = data.getValidStringValueFromDic("event_endtime");
    p.price_option = data.getValidStringValueFromDic("event_price");
    p.hide_profile = data.getValidStringValueFromDic("event_hide");
    p.comment = data.getValidStringValueFromDic("comment");
    page.credit = data.getValidStringValueFromDic("event_credit");
    page.items = names("items");
    page.placeItems = names("place_items");
    return page;
}

// Sends the whole set, empty values included, so the caller must fill every field and not just the
// changed ones.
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

QList<ZVNotice> ZVMineApi::noticesFromPage(const ZVReply &reply)
{
    QList<ZVNotice> notices;
    // The list sits under "message" in reply.dic(), not in dataDic() as for the other pages.
    // Entries that are no JSON objects are skipped and the rest keep their order.
    for (const QJsonValue &value : reply.dic().getValidArrayValueFromDic("message")) {
        if (value.isObject())
            notices.append(ZVNotice::modelWithDictionary(value));
    }
    return notices;
}

#include "ZVProfile.h"

#include "ZVDictionary.h"

ZVProfile ZVProfile::modelWithDictionary(const QJsonValue &dictionary)
{
    const ZVDictionary dic(dictionary);
    ZVProfile profile;
    profile.profileId = dic.getValidStringValueFromDic("id");
    profile.uid = dic.getValidStringValueFromDic("uid");
    profile.city_option = dic.getValidStringValueFromDic("city_option");
    profile.sex_option = dic.getValidStringValueFromDic("sex_option");
    profile.item_option = dic.getValidStringValueFromDic("item_option");
    profile.place_option = dic.getValidStringValueFromDic("place_option");
    profile.start_time = dic.getValidStringValueFromDic("start_time");
    profile.end_time = dic.getValidStringValueFromDic("end_time");
    profile.price_option = dic.getValidStringValueFromDic("price_option");
    profile.comment = dic.getValidStringValueFromDic("comment");
    return profile;
}

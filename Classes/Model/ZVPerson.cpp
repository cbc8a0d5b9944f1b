#include "ZVPerson.h"

#include "ZVDictionary.h"
#include "ZVText.h"

ZVPerson ZVPerson::modelWithDictionary(const QJsonValue &dictionary)
{
    const ZVDictionary dic(dictionary);
    ZVPerson person;
    const QString uid = dic.getValidStringValueFromDic("uid");
    person.personId = dic.getValidStringValueFromDic("id", uid);
    person.username = dic.getValidStringValueFromDic("username");
    person.create_time = dic.getValidDateValueFromDic("create_time");
    person.lastlogin_time = dic.getValidDateValueFromDic("lastlogin_time");
    person.status = dic.getValidStringValueFromDic("status");
    person.age = dic.getValidStringValueFromDic("age");
    person.height = dic.getValidStringValueFromDic("height");
    person.weight = dic.getValidStringValueFromDic("weight");
    person.vocation = dic.getValidStringValueFromDic("vocation");
    person.nickname = dic.getValidStringValueFromDic("nickname");
    person.reg_ip = dic.getValidStringValueFromDic("reg_ip");
    person.signature = dic.getValidStringValueFromDic("signature");
    person.like = dic.getValidStringValueFromDic("like");
    person.mask_code = dic.getValidStringValueFromDic("mask_code");
    person.image = dic.getValidStringValueFromDic("image");
    person.sex = dic.getValidStringValueFromDic("sex");
    person.city = dic.getValidStringValueFromDic("city");
    person.lng = dic.getValidStringValueFromDic("lng");
    person.lat = dic.getValidStringValueFromDic("lat");
    person.profile = ZVProfile::modelWithDictionary(dic.getValidDicValueFromDic("profile"));
    person.credit = dic.getValidStringValueFromDic("credit");
    return person;
}

bool ZVPerson::isMale() const
{
    return ZVText::boolValue(sex);
}

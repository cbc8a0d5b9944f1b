/*
 * Builds a profile from a JSON object through a table that pairs each key with a setter for one
 * QString member. The member pointer is a template argument, so a table entry is a plain function
 * that carries no state. Anything but an object is turned into an empty profile before the table
 * is reached.
 */
#include "ZVProfile.h"

#include "ZVRecordReader.h"

namespace {

using namespace Qt::Literals::StringLiterals;

template <QString ZVProfile::*field> void text(ZVProfile &profile, QJsonValueConstRef value)
{
    profile.*field = ZVDictionary::stringValue(value);
}

template <QString ZVProfile::*field> void sharedText(ZVProfile &profile, QJsonValueConstRef value)
{
    profile.*field = ZVDictionary::sharedStringValue(value);
}

} // namespace

ZVProfile ZVProfile::modelWithDictionary(const QJsonValue &dictionary)
{
    return dictionary.isObject() ? fromObject(dictionary.toObject()) : ZVProfile();
}

ZVProfile ZVProfile::fromObject(const QJsonObject &object)
{
    // Built on the first call and shared by later ones. "id" is the key whose member has another
    // name, profileId.
    static const ZVRecordReader<ZVProfile> reader {
        { "id"_L1, text<&ZVProfile::profileId> },
        { "uid"_L1, text<&ZVProfile::uid> },
        { "city_option"_L1, sharedText<&ZVProfile::city_option> },
        { "sex_option"_L1, sharedText<&ZVProfile::sex_option> },
        { "item_option"_L1, sharedText<&ZVProfile::item_option> },
        { "place_option"_L1, sharedText<&ZVProfile::place_option> },
        { "start_time"_L1, sharedText<&ZVProfile::start_time> },
        { "end_time"_L1, sharedText<&ZVProfile::end_time> },
        { "price_option"_L1, sharedText<&ZVProfile::price_option> },
        { "comment"_L1, sharedText<&ZVProfile::comment> },
    };
    ZVProfile profile;
    reader.read(profile, object);
    return profile;
}

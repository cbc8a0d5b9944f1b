/*
 * Reads a person from JSON through a table that pairs each key with a function storing its value.
 * A Reading carries the person being filled through those functions, together with the uid, which
 * is settled only after the object has been read.
 */
#include "ZVPerson.h"

#include "ZVRecordReader.h"
#include "ZVText.h"

namespace {

using namespace Qt::Literals::StringLiterals;

// A person being read: "uid" stands in for "id" only once the whole object has been seen, and
// a date the object lacks stays at the epoch.
struct Reading {
    Reading()
    {
        static const QDateTime epoch = ZVDictionary::epoch();
        // Both dates get their default before reading starts, so a date function only has to run
        // for a key that is present.
        person.create_time = person.lastlogin_time = epoch;
    }
    ZVPerson person;
    QString uid;
};

// The field is a template argument, so each use in the table is an ordinary function for one
// member: text<&ZVPerson::nickname> writes nickname.
template <QString ZVPerson::*field> void text(Reading &r, QJsonValueConstRef value)
{
    r.person.*field = ZVDictionary::stringValue(value);
}

template <QString ZVPerson::*field> void sharedText(Reading &r, QJsonValueConstRef value)
{
    r.person.*field = ZVDictionary::sharedStringValue(value);
}

template <QDateTime ZVPerson::*field> void date(Reading &r, QJsonValueConstRef value)
{
    r.person.*field = ZVDictionary::dateValue(value);
}

// Kept apart from personId, because writing it there could overwrite an "id" already read.
void readUid(Reading &r, QJsonValueConstRef value)
{
    r.uid = ZVDictionary::stringValue(value);
}

void readProfile(Reading &r, QJsonValueConstRef value)
{
    // A value of another type leaves the default profile in place.
    if (value.isObject())
        r.person.profile = ZVProfile::fromObject(value.toObject());
}

} // namespace

ZVPerson ZVPerson::modelWithDictionary(const QJsonValue &dictionary)
{
    // Static, so the table is built on the first call and shared by the later ones.
    static const ZVRecordReader<Reading> reader {
        { "id"_L1, text<&ZVPerson::personId> },
        { "uid"_L1, readUid },
        { "username"_L1, text<&ZVPerson::username> },
        { "create_time"_L1, date<&ZVPerson::create_time> },
        { "lastlogin_time"_L1, date<&ZVPerson::lastlogin_time> },
        { "status"_L1, sharedText<&ZVPerson::status> },
        { "age"_L1, sharedText<&ZVPerson::age> },
        { "height"_L1, sharedText<&ZVPerson::height> },
        { "weight"_L1, sharedText<&ZVPerson::weight> },
        { "vocation"_L1, sharedText<&ZVPerson::vocation> },
        { "nickname"_L1, text<&ZVPerson::nickname> },
        { "reg_ip"_L1, sharedText<&ZVPerson::reg_ip> },
        { "signature"_L1, text<&ZVPerson::signature> },
        { "like"_L1, sharedText<&ZVPerson::like> },
        { "mask_code"_L1, sharedText<&ZVPerson::mask_code> },
        { "image"_L1, text<&ZVPerson::image> },
        { "sex"_L1, sharedText<&ZVPerson::sex> },
        { "city"_L1, sharedText<&ZVPerson::city> },
        { "lng"_L1, sharedText<&ZVPerson::lng> },
        { "lat"_L1, text<&ZVPerson::lat> },
        { "profile"_L1, readProfile },
        { "credit"_L1, sharedText<&ZVPerson::credit> },
    };
    Reading r;
    if (dictionary.isObject())
        reader.read(r, dictionary.toObject());
    // An "id" that is empty or absent gives way to "uid": an empty id with uid "7" gives "7",
    // while id "3" with uid "7" stays "3".
    if (r.person.personId.isEmpty())
        r.person.personId = r.uid;
    // The person is a member of r and not a local variable itself, so without std::move it would
    // be copied.
    return std::move(r.person);
}

bool ZVPerson::isMale() const
{
    return ZVText::boolValue(sex);
}

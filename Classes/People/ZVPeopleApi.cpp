/*
 * Builds the requests of the people screens and reads their replies into ZVPerson lists or a
 * follow flag. The builders send nothing themselves: a screen sends the call and gives the reply
 * to the matching reader here. The acting user is read from ZVSettings::uid() when a call is
 * built, so a call built before a change of account keeps the old id.
 */
#include "ZVPeopleApi.h"

#include "ZVEndpoints.h"
#include "ZVSettings.h"

#include <QJsonArray>

namespace {
// -1 stands for "any" and becomes an empty text. 0 is a real choice and must stay distinct from
// it: sex 0 goes out as 0.
QVariant intOrEmpty(qint32 value)
{
    return value == -1 ? QVariant(QString()) : QVariant(value);
}

// As intOrEmpty, for times; the cast drops the fraction, so 1700000000.9 goes out as 1700000000.
QVariant timeOrEmpty(double value)
{
    return value == -1.0 ? QVariant(QString()) : QVariant(qint64(value));
}
} // namespace

ZVApiCall ZVPeopleApi::userNear(quint32 page, quint32 limit, const QPointF &position, const NearFilter &filter)
{
    // Null means both coordinates are 0, so a point with one zero coordinate still counts. The
    // axes cross over below: (31.2, 121.5) gives lng 121.5 and lat 31.2.
    const bool hasPosition = !position.isNull();
    return ZVApiCall(ZVEndpoints::user_near)
        .param(QStringLiteral("uid"), ZVSettings::uid())
        .param(QStringLiteral("page"), page)
        .param(QStringLiteral("limit"), limit)
        .param(QStringLiteral("lng"), hasPosition ? QVariant(position.y()) : QVariant(QString()))
        .param(QStringLiteral("lat"), hasPosition ? QVariant(position.x()) : QVariant(QString()))
        .param(QStringLiteral("age_area"), intOrEmpty(filter.ageArea))
        .param(QStringLiteral("sex"), intOrEmpty(filter.sex))
        .param(QStringLiteral("city"), filter.city)
        .param(QStringLiteral("start_time"), timeOrEmpty(filter.start_time))
        .param(QStringLiteral("end_time"), timeOrEmpty(filter.end_time));
}

ZVTypedCall<bool> ZVPeopleApi::isFriend(const QString &fid)
{
    return { ZVApiCall(ZVEndpoints::is_friend)
                 .param(QStringLiteral("uid"), ZVSettings::uid())
                 .param(QStringLiteral("fid"), fid),
        &ZVPeopleApi::isFriendFromReply };
}

ZVApiCall ZVPeopleApi::friendNew(const QString &fid)
{
    return ZVApiCall(ZVEndpoints::friend_new)
        .param(QStringLiteral("uid"), ZVSettings::uid())
        .param(QStringLiteral("fid"), fid);
}

ZVApiCall ZVPeopleApi::friendDel(const QString &fid)
{
    return ZVApiCall(ZVEndpoints::friend_del)
        .param(QStringLiteral("uid"), ZVSettings::uid())
        .param(QStringLiteral("fid"), fid);
}

// The two ids are not interchangeable: the signed-in user goes under "uid_report", the person
// complained about under "uid_be_reported".
ZVApiCall ZVPeopleApi::reportNew(const QString &reportedUid)
{
    return ZVApiCall(ZVEndpoints::report_new)
        .param(QStringLiteral("uid_report"), ZVSettings::uid())
        .param(QStringLiteral("uid_be_reported"), reportedUid);
}

ZVApiCall ZVPeopleApi::friendList()
{
    return ZVApiCall(ZVEndpoints::friend_list).param(QStringLiteral("uid"), ZVSettings::uid());
}

QList<ZVPerson> ZVPeopleApi::peopleFromNearReply(const ZVReply &reply)
{
    QList<ZVPerson> people;
    for (const QJsonValue &element : reply.dataList()) {
        if (element.isObject())
            people << ZVPerson::modelWithDictionary(element);
    }
    return people;
}

bool ZVPeopleApi::isFriendFromReply(const ZVReply &reply)
{
    return reply.dic().getValidBoolValueFromDic("is_friend");
}

QList<ZVPerson> ZVPeopleApi::peopleFromFriendList(const ZVReply &reply)
{
    QList<ZVPerson> people;
    for (const QJsonValue &element : reply.dataList()) {
        if (!element.isObject())
            continue;
        // The person sits one level down, inside the follow object. With "data" holding {"user":
        // {...}}, 5 and {"user": {}}, one person comes out; the order of the reply is kept.
        const QJsonObject user = ZVDictionary(element).getValidDicValueFromDic("user");
        if (!user.isEmpty())
            people << ZVPerson::modelWithDictionary(user);
    }
    return people;
}

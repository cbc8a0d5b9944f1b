#pragma once

#include "ZVPerson.h"
#include "ZVReply.h"
#include "ZVTypedCall.h"

#include <QList>
#include <QPointF>
#include <QString>

// The service calls of the people screens: the nearby list, the follow state, follow and
// unfollow, reports and the followed list, each with its parameters in the service's order,
// and the records their replies carry.
class ZVPeopleApi {
public:
    ZVPeopleApi() = delete;

    // What narrows the nearby list; the defaults mean "any".
    struct NearFilter {
        qint32 ageArea = -1;
        qint32 sex = -1;
        QString city;
        double start_time = -1.0;
        double end_time = -1.0;
    };

    // `position`: x latitude, y longitude; (0, 0) is no position and sends both as empty texts.
    static ZVApiCall userNear(quint32 page, quint32 limit, const QPointF &position, const NearFilter &filter);
    // Answers isFriendFromReply.
    static ZVTypedCall<bool> isFriend(const QString &fid);
    static ZVApiCall friendNew(const QString &fid);
    static ZVApiCall friendDel(const QString &fid);
    static ZVApiCall reportNew(const QString &reportedUid);
    // The whole followed list at once: no page, no limit.
    static ZVApiCall friendList();

    // The people of a nearby page: each object of "data"; other elements are skipped.
    static QList<ZVPerson> peopleFromNearReply(const ZVReply &reply);
    // Whether the user follows the person: "is_friend" at the top level, "1" or "true".
    static bool isFriendFromReply(const ZVReply &reply);
    // The followed people: the "user" object of each follow object of "data"; elements that
    // are no object or whose "user" is missing or empty are skipped.
    static QList<ZVPerson> peopleFromFriendList(const ZVReply &reply);
};

#pragma once

#include "ZVApiCall.h"

#include <QString>

class ZVPerson;

// The service calls of appointments: asking, the two lists, the actions on one appointment,
// failure and complaint, and its chat, each with its parameters in the order the service
// expects.
class ZVAppointmentsApi {
public:
    ZVAppointmentsApi() = delete;

    // Asks `person` on `day` (yyyy-MM-dd) at the terms of their profile; the price goes as received.
    static ZVApiCall datingEventAsk(const QString &uidAsk, const ZVPerson &person, const QString &day,
        const QString &content, const QString &address);

    // The appointments the user asked for, and those asked of the user.
    static ZVApiCall userMyDating(const QString &uid, quint32 page, quint32 limit);
    static ZVApiCall userDatingMe(const QString &uid, quint32 page, quint32 limit);

    // The four confirmed actions: `uidOther` is the other party.
    static ZVApiCall datingAgree(const QString &eid, const QString &uid, const QString &uidOther);
    static ZVApiCall datingRefuse(const QString &eid, const QString &uid, const QString &uidOther);
    static ZVApiCall datingStart(const QString &eid, const QString &uid, const QString &uidOther);
    static ZVApiCall datingFinish(const QString &eid, const QString &uid, const QString &uidOther);

    // The asker declares a failure: `otherParty` false is "my fault"; `backCoins` the refund.
    static ZVApiCall datingFailByAsk(const QString &uidAsk, const QString &eid, bool otherParty, const QString &reason,
        int backCoins, const QString &uidRecv);
    // The receiver answers a failure with a reason: `accept` false disputes it.
    static ZVApiCall datingFailByRecv(const QString &eid, const QString &reason, bool accept);
    // The detail screen's direct answer, without a reason; it names the appointment `id`.
    static ZVApiCall datingFailByRecvAtOnce(const QString &id, bool accept);
    static ZVApiCall complainUser(
        const QString &eid, const QString &uid, const QString &text, const QString &complainer);

    // A chat message: the sender travels in `uid_to`, the other party in `uid_from`.
    static ZVApiCall chat(const QString &eid, const QString &uidSelf, const QString &uidOther, const QString &message);
    static ZVApiCall chatInfo(const QString &eid, const QString &uid, quint32 page, quint32 limit);
};

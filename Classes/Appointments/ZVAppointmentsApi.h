#pragma once

#include "ZVAppointments.h"
#include "ZVTalk.h"
#include "ZVTypedCall.h"

#include <QList>
#include <QString>

#include <memory>

class ZVPerson;

// What the service answers an action on an appointment: the appointment as it now stands,
// whose state is the one to show. Unknown when the reply names no state.
struct ZVAppointmentsResult {
    ZVAppointments::State state = ZVAppointments::State::Unknown;
};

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
    using Action = ZVTypedCall<ZVAppointmentsResult>;
    static Action datingAgree(const QString &eid, const QString &uid, const QString &uidOther);
    static Action datingRefuse(const QString &eid, const QString &uid, const QString &uidOther);
    static Action datingStart(const QString &eid, const QString &uid, const QString &uidOther);
    static Action datingFinish(const QString &eid, const QString &uid, const QString &uidOther);

    // The asker declares a failure: `otherParty` false is "my fault"; `backCoins` the refund.
    static Action datingFailByAsk(const QString &uidAsk, const QString &eid, bool otherParty, const QString &reason,
        int backCoins, const QString &uidRecv);
    // The receiver answers a failure with a reason: `accept` false disputes it.
    static Action datingFailByRecv(const QString &eid, const QString &reason, bool accept);
    // The detail screen's direct answer, without a reason; it names the appointment `id`.
    static Action datingFailByRecvAtOnce(const QString &id, bool accept);
    static ZVApiCall complainUser(
        const QString &eid, const QString &uid, const QString &text, const QString &complainer);

    // A chat message: the sender travels in `uid_to`, the other party in `uid_from`.
    static ZVApiCall chat(const QString &eid, const QString &uidSelf, const QString &uidOther, const QString &message);
    // Answers talksFromReply.
    static ZVTypedCall<QList<ZVTalk>> chatInfo(const QString &eid, const QString &uid, quint32 page, quint32 limit);

    // The readers of the replies: an action's new state (`data`'s `event_status`, else its
    // `state`, else `event_status` beside `status`), a page of either list (`data`), and a
    // page of the chat (`chats`, newest first as on the wire).
    static ZVAppointmentsResult resultFromReply(const ZVReply &reply);
    static QList<std::shared_ptr<ZVAppointments>> appointmentsFromPage(const ZVReply &reply);
    static QList<ZVTalk> talksFromReply(const ZVReply &reply);
};

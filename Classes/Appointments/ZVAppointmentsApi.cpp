/*
 * Builds the requests for appointments as calls with named parameters, sending nothing itself, and
 * turns the replies into models. Accepting, refusing, starting, finishing and failing go through
 * actionCall, which pairs the request with resultFromReply so that the caller receives a typed
 * state; chatInfo is paired with talksFromReply in the same way. The two appointment lists are
 * returned as bare calls, and appointmentsFromPage is the separate reader for their replies.
 * Replies with nothing usable give an empty list or an Unknown state.
 */
#include "ZVAppointmentsApi.h"

#include "ZVEndpoints.h"
#include "ZVPerson.h"
#include "ZVReply.h"

#include <QJsonArray>

namespace {
// Binds the request to its reader in one place, so the actions cannot differ in how their replies
// are understood.
ZVAppointmentsApi::Action actionCall(ZVApiCall call)
{
    return ZVAppointmentsApi::Action(std::move(call), &ZVAppointmentsApi::resultFromReply);
}

// The four confirmed actions differ only in the endpoint. uid is the acting user, and the other
// party goes out as uid_recv whatever their role: when a receiver agrees from the detail screen,
// uid_recv holds the asker's id.
ZVAppointmentsApi::Action action(
    QLatin1StringView endpoint, const QString &eid, const QString &uid, const QString &uidOther)
{
    return actionCall(ZVApiCall(endpoint)
                          .param(QStringLiteral("eid"), eid)
                          .param(QStringLiteral("uid"), uid)
                          .param(QStringLiteral("uid_recv"), uidOther));
}

ZVApiCall list(QLatin1StringView endpoint, const QString &uid, quint32 page, quint32 limit)
{
    return ZVApiCall(endpoint)
        .param(QStringLiteral("uid"), uid)
        .param(QStringLiteral("page"), page)
        .param(QStringLiteral("limit"), limit);
}
} // namespace

ZVApiCall ZVAppointmentsApi::datingEventAsk(
    const QString &uidAsk, const ZVPerson &person, const QString &day, const QString &content, const QString &address)
{
    const ZVProfile &profile = person.profile;
    return ZVApiCall(ZVEndpoints::dating_event_ask)
        .param(QStringLiteral("uid_ask"), uidAsk)
        .param(QStringLiteral("uid_recv"), person.personId)
        .param(QStringLiteral("city"), person.city)
        .param(QStringLiteral("item"), profile.item_option)
        .param(QStringLiteral("place"), profile.place_option)
        .param(QStringLiteral("begintime"), profile.start_time)
        .param(QStringLiteral("endtime"), profile.end_time)
        .param(QStringLiteral("begindate"), day)
        .param(QStringLiteral("enddate"), day)
        .param(QStringLiteral("coins"), profile.price_option)
        .param(QStringLiteral("content"), content)
        .param(QStringLiteral("address"), address);
}

ZVApiCall ZVAppointmentsApi::userMyDating(const QString &uid, quint32 page, quint32 limit)
{
    return list(ZVEndpoints::user_my_dating, uid, page, limit);
}

ZVApiCall ZVAppointmentsApi::userDatingMe(const QString &uid, quint32 page, quint32 limit)
{
    return list(ZVEndpoints::user_dating_me, uid, page, limit);
}

ZVAppointmentsApi::Action ZVAppointmentsApi::datingAgree(
    const QString &eid, const QString &uid, const QString &uidOther)
{
    return action(ZVEndpoints::dating_agree, eid, uid, uidOther);
}

ZVAppointmentsApi::Action ZVAppointmentsApi::datingRefuse(
    const QString &eid, const QString &uid, const QString &uidOther)
{
    return action(ZVEndpoints::dating_refuse, eid, uid, uidOther);
}

ZVAppointmentsApi::Action ZVAppointmentsApi::datingStart(
    const QString &eid, const QString &uid, const QString &uidOther)
{
    return action(ZVEndpoints::dating_start, eid, uid, uidOther);
}

ZVAppointmentsApi::Action ZVAppointmentsApi::datingFinish(
    const QString &eid, const QString &uid, const QString &uidOther)
{
    return action(ZVEndpoints::dating_finish, eid, uid, uidOther);
}

ZVAppointmentsApi::Action ZVAppointmentsApi::datingFailByAsk(const QString &uidAsk, const QString &eid, bool otherParty,
    const QString &reason, int backCoins, const QString &uidRecv)
{
    return actionCall(ZVApiCall(ZVEndpoints::dating_failByAsk)
                          .param(QStringLiteral("uid_ask"), uidAsk)
                          .param(QStringLiteral("eid"), eid)
                          .param(QStringLiteral("fail_type"), otherParty ? QStringLiteral("1") : QStringLiteral("0"))
                          .param(QStringLiteral("eventid"), reason)
                          .param(QStringLiteral("back_coins"), QString::number(backCoins))
                          .param(QStringLiteral("uid_recv"), uidRecv)
                          .param(QStringLiteral("is_deal"), QStringLiteral("0")));
}

ZVAppointmentsApi::Action ZVAppointmentsApi::datingFailByRecv(const QString &eid, const QString &reason, bool accept)
{
    return actionCall(ZVApiCall(ZVEndpoints::dating_failByRecv)
                          .param(QStringLiteral("eid"), eid)
                          .param(QStringLiteral("back_content"), reason)
                          .param(QStringLiteral("status"), accept ? QStringLiteral("1") : QStringLiteral("2")));
}

// Goes to the same endpoint as datingFailByRecv, but names the appointment under id instead of
// eid. back_content is still sent, although there is no reason to give.
ZVAppointmentsApi::Action ZVAppointmentsApi::datingFailByRecvAtOnce(const QString &id, bool accept)
{
    return actionCall(ZVApiCall(ZVEndpoints::dating_failByRecv)
                          .param(QStringLiteral("id"), id)
                          .param(QStringLiteral("back_content"), QString())
                          .param(QStringLiteral("status"), accept ? QStringLiteral("1") : QStringLiteral("2")));
}

ZVApiCall ZVAppointmentsApi::complainUser(
    const QString &eid, const QString &uid, const QString &text, const QString &complainer)
{
    return ZVApiCall(ZVEndpoints::complain_user)
        .param(QStringLiteral("eid"), eid)
        .param(QStringLiteral("uid"), uid)
        .param(QStringLiteral("back_coins"), text)
        .param(QStringLiteral("complainer"), complainer);
}

ZVApiCall ZVAppointmentsApi::chat(
    const QString &eid, const QString &uidSelf, const QString &uidOther, const QString &message)
{
    return ZVApiCall(ZVEndpoints::chat)
        .param(QStringLiteral("eid"), eid)
        .param(QStringLiteral("uid_to"), uidSelf)
        .param(QStringLiteral("uid_from"), uidOther)
        .param(QStringLiteral("message"), message);
}

ZVTypedCall<QList<ZVTalk>> ZVAppointmentsApi::chatInfo(
    const QString &eid, const QString &uid, quint32 page, quint32 limit)
{
    return { ZVApiCall(ZVEndpoints::chat_info)
                 .param(QStringLiteral("eid"), eid)
                 .param(QStringLiteral("uid"), uid)
                 .param(QStringLiteral("page"), page)
                 .param(QStringLiteral("limit"), limit),
        &ZVAppointmentsApi::talksFromReply };
}

ZVAppointmentsResult ZVAppointmentsApi::resultFromReply(const ZVReply &reply)
{
    using State = ZVAppointments::State;
    // Accepts 0 up to, but not including, Unknown, so it relies on the real states being numbered
    // below Unknown. The -1 given for an absent number fails the lower bound.
    const auto known = [](int state) { return state >= 0 && state < static_cast<int>(State::Unknown); };
    const ZVDictionary data = reply.dataDic();
    // The order is the precedence. If data has no event_status, the first entry is -1 and is
    // skipped; a state text that maps to a real state then wins, and the outer event_status is not
    // considered. An out-of-range number is passed over in the same way and does not block the
    // later sources.
    const int candidates[] = { data.getValidIntValueFromDic("event_status", -1),
        static_cast<int>(ZVAppointments::stateFromText(data.getValidStringValueFromDic("state"))),
        reply.dic().getValidIntValueFromDic("event_status", -1) };
    ZVAppointmentsResult result;
    for (const int state : candidates) {
        if (known(state)) {
            result.state = static_cast<State>(state);
            break;
        }
    }
    // With no usable candidate the result keeps its default Unknown, which the detail screen takes
    // as a reason to leave the record's state unchanged.
    return result;
}

QList<std::shared_ptr<ZVAppointments>> ZVAppointmentsApi::appointmentsFromPage(const ZVReply &reply)
{
    QList<std::shared_ptr<ZVAppointments>> page;
    for (const QJsonValue &value : reply.dataList()) {
        // Entries that are not objects are skipped, so the page can be shorter than the array
        // received; its size is not a count of what the service sent.
        if (value.isObject())
            page.append(ZVAppointments::modelWithDictionary(value));
    }
    return page;
}

QList<ZVTalk> ZVAppointmentsApi::talksFromReply(const ZVReply &reply)
{
    QList<ZVTalk> talks;
    // The chat lies in chats in the reply's own dictionary, not in data as the appointment lists
    // do. The order of arrival is kept, so any reversal for display is up to the caller.
    for (const QJsonValue &value : reply.dic().getValidArrayValueFromDic("chats")) {
        if (value.isObject())
            talks.append(ZVTalk::modelWithDictionary(value));
    }
    return talks;
}

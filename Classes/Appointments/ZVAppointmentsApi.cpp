#include "ZVAppointmentsApi.h"

#include "ZVEndpoints.h"
#include "ZVPerson.h"

namespace {
ZVApiCall action(QLatin1StringView endpoint, const QString &eid, const QString &uid, const QString &uidOther)
{
    return ZVApiCall(endpoint)
        .param(QStringLiteral("eid"), eid)
        .param(QStringLiteral("uid"), uid)
        .param(QStringLiteral("uid_recv"), uidOther);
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

ZVApiCall ZVAppointmentsApi::datingAgree(const QString &eid, const QString &uid, const QString &uidOther)
{
    return action(ZVEndpoints::dating_agree, eid, uid, uidOther);
}

ZVApiCall ZVAppointmentsApi::datingRefuse(const QString &eid, const QString &uid, const QString &uidOther)
{
    return action(ZVEndpoints::dating_refuse, eid, uid, uidOther);
}

ZVApiCall ZVAppointmentsApi::datingStart(const QString &eid, const QString &uid, const QString &uidOther)
{
    return action(ZVEndpoints::dating_start, eid, uid, uidOther);
}

ZVApiCall ZVAppointmentsApi::datingFinish(const QString &eid, const QString &uid, const QString &uidOther)
{
    return action(ZVEndpoints::dating_finish, eid, uid, uidOther);
}

ZVApiCall ZVAppointmentsApi::datingFailByAsk(const QString &uidAsk, const QString &eid, bool otherParty,
    const QString &reason, int backCoins, const QString &uidRecv)
{
    return ZVApiCall(ZVEndpoints::dating_failByAsk)
        .param(QStringLiteral("uid_ask"), uidAsk)
        .param(QStringLiteral("eid"), eid)
        .param(QStringLiteral("fail_type"), otherParty ? QStringLiteral("1") : QStringLiteral("0"))
        .param(QStringLiteral("eventid"), reason)
        .param(QStringLiteral("back_coins"), QString::number(backCoins))
        .param(QStringLiteral("uid_recv"), uidRecv)
        .param(QStringLiteral("is_deal"), QStringLiteral("0"));
}

ZVApiCall ZVAppointmentsApi::datingFailByRecv(const QString &eid, const QString &reason, bool accept)
{
    return ZVApiCall(ZVEndpoints::dating_failByRecv)
        .param(QStringLiteral("eid"), eid)
        .param(QStringLiteral("back_content"), reason)
        .param(QStringLiteral("status"), accept ? QStringLiteral("1") : QStringLiteral("2"));
}

ZVApiCall ZVAppointmentsApi::datingFailByRecvAtOnce(const QString &id, bool accept)
{
    return ZVApiCall(ZVEndpoints::dating_failByRecv)
        .param(QStringLiteral("id"), id)
        .param(QStringLiteral("back_content"), QString())
        .param(QStringLiteral("status"), accept ? QStringLiteral("1") : QStringLiteral("2"));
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

ZVApiCall ZVAppointmentsApi::chatInfo(const QString &eid, const QString &uid, quint32 page, quint32 limit)
{
    return ZVApiCall(ZVEndpoints::chat_info)
        .param(QStringLiteral("eid"), eid)
        .param(QStringLiteral("uid"), uid)
        .param(QStringLiteral("page"), page)
        .param(QStringLiteral("limit"), limit);
}

/*
 * Turns a push payload into a ZVLiveEvent and copies that event onto an appointment record.
 * fromPayload rejects an event it can't identify, while applyTo decides whether the event concerns
 * the given record. An event may pass the first with an empty state and still be refused by the
 * second.
 */
#include "ZVLiveEvent.h"

#include "ZVAppointments.h"
#include "ZVDictionary.h"

std::optional<ZVLiveEvent> ZVLiveEvent::fromPayload(const QJsonObject &payload)
{
    const QJsonObject object = ZVDictionary(payload).getValidDicValueFromDic("event");
    const ZVDictionary dic(object);
    ZVLiveEvent event;
    const QString kind = dic.getValidStringValueFromDic("kind");
    if (kind == QLatin1String("chat"))
        event.kind = Kind::Chat;
    else if (kind == QLatin1String("appointment"))
        event.kind = Kind::Appointment;
    else
        return std::nullopt;
    event.eid = dic.getValidStringValueFromDic("eid");
    if (event.eid.isEmpty())
        return std::nullopt;
    event.state = dic.getValidStringValueFromDic("state");
    // Presence of the key decides, not its value: a sent 0 is stored and later overwrites the
    // record's coins, while an absent key leaves the optional unset and the record's old value
    // stands.
    if (object.contains(QStringLiteral("back_coins")))
        event.back_coins = dic.getValidIntValueFromDic("back_coins");
    if (object.contains(QStringLiteral("recv_user_coins")))
        event.recv_user_coins = dic.getValidIntValueFromDic("recv_user_coins");
    if (object.contains(QStringLiteral("zelvo_coins")))
        event.zelvo_coins = dic.getValidIntValueFromDic("zelvo_coins");
    if (object.contains(QStringLiteral("back_content")))
        event.back_content = dic.getValidStringValueFromDic("back_content");
    return event;
}

bool ZVLiveEvent::applyTo(ZVAppointments &a) const
{
    if (kind != Kind::Appointment || eid != a.appointmentsId || state.isEmpty())
        return false;
    a.setState(state);
    if (back_coins)
        a.back_coins = *back_coins;
    if (recv_user_coins)
        a.recv_user_coins = *recv_user_coins;
    if (zelvo_coins)
        a.zelvo_coins = *zelvo_coins;
    if (back_content)
        a.back_content = *back_content;
    return true;
}

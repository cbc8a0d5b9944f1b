/*
 * Builds appointment records from JSON and turns their states and coin amounts into the texts
 * shown. The state is kept as the text received, with its label worked out whenever it is set; the
 * enum value is derived from that text on demand. Prices stay decimal text until a number is
 * needed.
 */
#include "ZVAppointments.h"

#include "ZVDictionary.h"
#include "ZVText.h"

#include <cstdio>

std::shared_ptr<ZVAppointments> ZVAppointments::modelWithDictionary(const QJsonValue &dictionary)
{
    const ZVDictionary dic(dictionary);
    auto record = std::make_shared<ZVAppointments>();
    record->appointmentsId = dic.getValidStringValueFromDic("id");
    record->uid_ask = dic.getValidStringValueFromDic("uid_ask");
    record->uid_recv = dic.getValidStringValueFromDic("uid_recv");
    record->city = dic.getValidStringValueFromDic("city");
    record->item = dic.getValidStringValueFromDic("item");
    record->place = dic.getValidStringValueFromDic("place");
    record->begintime = dic.getValidStringValueFromDic("begintime");
    record->endtime = dic.getValidStringValueFromDic("endtime");
    record->begindate = dic.getValidStringValueFromDic("begindate");
    record->enddate = dic.getValidStringValueFromDic("enddate");
    record->coins = dic.getValidStringValueFromDic("coins");
    // Set through setState() so that the label is filled in with it.
    record->setState(dic.getValidStringValueFromDic("state"));
    record->content = dic.getValidStringValueFromDic("content");
    record->create_time = dic.getValidStringValueFromDic("create_time");
    record->start_by = dic.getValidStringValueFromDic("start_by");
    record->close_by = dic.getValidStringValueFromDic("close_by");
    // The list of one's own invitations carries the receiver; the other list, the asker.
    const QJsonObject recv = dic.getValidDicValueFromDic("recv_user_info");
    record->person
        = ZVPerson::modelWithDictionary(recv.isEmpty() ? dic.getValidDicValueFromDic("ask_user_info") : recv);
    record->address = dic.getValidStringValueFromDic("address");
    record->back_coins = dic.getValidIntValueFromDic("back_coins");
    record->recv_user_coins = dic.getValidIntValueFromDic("recv_user_coins");
    record->zelvo_coins = dic.getValidIntValueFromDic("zelvo_coins");
    record->failedReason = dic.getValidStringValueFromDic("failed_reason");
    record->back_content = dic.getValidStringValueFromDic("back_content");
    return record;
}

QString ZVAppointments::stateLabel(const QString &state)
{
    // The length check keeps a text such as "10" from being taken for state 1 by its first
    // character.
    if (state.size() != 1)
        return {};
    switch (state.front().unicode()) {
    case u'0':
        return QStringLiteral("等待同意");
    case u'1':
        return QStringLiteral("准备约会");
    case u'2':
        return QStringLiteral("开始约会");
    case u'3':
        return QStringLiteral("退款处理中");
    case u'4':
        return QStringLiteral("约会失败");
    case u'5':
        return QStringLiteral("约会完成");
    case u'6':
        return QStringLiteral("客服介入处理");
    default:
        return {};
    }
}

ZVAppointments::State ZVAppointments::stateFromText(const QString &state)
{
    // The digit is the enum's number, so "3" gives Refunding. The order of the enum, this range
    // and the labels above must change together.
    if (state.size() != 1 || state.front() < u'0' || state.front() > u'6')
        return State::Unknown;
    return static_cast<State>(state.front().unicode() - u'0');
}

QString ZVAppointments::stateText(State state)
{
    // Unknown gives the empty text, not its number 7, which is no wire value.
    return state == State::Unknown ? QString() : QString::number(static_cast<int>(state));
}

QString ZVAppointments::coinsText(double coins)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", coins);
    return QString::fromLatin1(text);
}

int ZVAppointments::coinsValue() const
{
    return ZVText::intValue(coins);
}

QString ZVAppointments::receiverCoinsText() const
{
    // A price of 100 gives "85"; a price of 10 gives 8.5, printed as "8" because a half goes to
    // the even number.
    return coinsText(coinsValue() * kReceiverShare);
}

void ZVAppointments::setState(const QString &state)
{
    // Text outside "0" to "6" is kept unchanged, with an empty label and the status Unknown.
    m_state = state;
    m_stateMsg = stateLabel(state);
}

#pragma once

#include "ZVPerson.h"

#include <QJsonValue>
#include <QString>

#include <memory>

// One appointment. Held by std::shared_ptr: the list row, the detail screen and the screens
// opened from it share one record, so a state one screen sets after the service accepted an
// action is what the others redraw from. Fields are named after their JSON keys; the state
// goes through setState() so that its label stays in step.
class ZVAppointments {
public:
    // The states as the service numbers them (the wire value is the digit's text); Unknown for
    // any other text.
    enum class State { Waiting = 0, Ready, Started, Refunding, Failed, Finished, Disputed, Unknown };

    // The receiver's share of the price once the appointment is settled: 85 %.
    static constexpr double kReceiverShare = 0.85;

    // Always gives a record; anything but an object gives one with default fields.
    static std::shared_ptr<ZVAppointments> modelWithDictionary(const QJsonValue &dictionary);

    // The label of a state ("0" to "6", exact text); the empty text for any other.
    static QString stateLabel(const QString &state);
    static State stateFromText(const QString &state);
    static QString stateText(State state);
    // Whole coins as the screens print them: the C library's rounding (an exact half to the even
    // number), not Qt's (away from zero).
    static QString coinsText(double coins);

    QString appointmentsId; // "id", sent as "eid"
    QString uid_ask;
    QString uid_recv;
    QString city;
    QString item;
    QString place;
    QString begintime;
    QString endtime;
    QString begindate; // yyyy-MM-dd
    QString enddate;
    QString coins; // decimal text
    QString content;
    QString create_time;
    QString start_by;
    QString close_by;
    ZVPerson person; // the other party: "recv_user_info" when it has a key, else "ask_user_info"
    QString address;
    int back_coins = 0;
    int recv_user_coins = 0; // 0: a full refund
    int zelvo_coins = 0;
    QString failedReason; // "failed_reason"
    QString back_content;

    // The price in whole coins, and the receiver's share of it as printed ("%.0f").
    int coinsValue() const;
    QString receiverCoinsText() const;

    // The wire value ("0" to "6" or whatever came), its state and its label.
    const QString &state() const { return m_state; }
    State status() const { return stateFromText(m_state); }
    const QString &stateMsg() const { return m_stateMsg; }
    void setState(const QString &state);
    void setState(State state) { setState(stateText(state)); }

private:
    QString m_state;
    QString m_stateMsg;
};

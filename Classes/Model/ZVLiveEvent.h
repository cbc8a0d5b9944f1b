#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

class ZVAppointments;

// What the service says changed, carried by a push beside its notice text: a chat message
// stored for an appointment, or an appointment's new state (with the terms of a declared
// failure). Open screens of that appointment follow it.
class ZVLiveEvent {
public:
    enum class Kind { Chat, Appointment };

    // The payload's "event" object; none when it is missing or names no known kind or no id.
    static std::optional<ZVLiveEvent> fromPayload(const QJsonObject &payload);

    // Sets the new state (and the failure's terms when the event carries them) on the record.
    // Only for an appointment event of that record's id; answers whether it changed anything.
    bool applyTo(ZVAppointments &appointments) const;

    Kind kind = Kind::Chat;
    QString eid;
    QString state;
    std::optional<int> back_coins;
    std::optional<int> recv_user_coins;
    std::optional<int> zelvo_coins;
    std::optional<QString> back_content;
};

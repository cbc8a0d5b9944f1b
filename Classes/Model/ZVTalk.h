#pragma once

#include <QJsonValue>
#include <QString>

// One chat message of an appointment. The sender puts its own id in `uid_to` and the other
// party's in `uid_from`, so a message whose `uid_from` is the own id was written by the other
// party.
class ZVTalk {
public:
    // Always gives a message; anything but an object gives one with empty texts.
    static ZVTalk modelWithDictionary(const QJsonValue &dictionary);

    QString talkId; // "id"
    QString uid_to;
    QString uid_from;
    QString message;
    QString chat_date; // shown as the service formats it
};

#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

class PushChannel;
class ServiceClock;
class ServiceDatabase;

// Notices for users. Each is handed out once: when the user's push is on and a channel is
// bound to them, at once over the push channel (and then never by the poll); otherwise by the
// next poll of api/message_push. Every notice also stays in the user's message list
// (Api/get_message).
class NoticeQueue {
public:
    // What a notice is about, for the message list; all optional.
    struct Details {
        qint64 other = 0; // the other user of the event, 0 for none
        QString type; // the kind of event, e.g. "follow"
        QString objectType; // what it is about, e.g. "user"
        QString objectId;
        // What changed, for the open screens of the user's app: sent beside the notice as
        // the push payload's "event" (also when the user switched notifications off). Empty:
        // none.
        QJsonObject event;
    };

    NoticeQueue(ServiceDatabase &db, const ServiceClock &clock, PushChannel &push);

    bool queue(qint64 uid, const QString &msg);
    bool queue(qint64 uid, const QString &msg, const Details &details);
    std::optional<QString> popNext(qint64 uid);

    // The user's notices, newest first, as the message list's notice objects; create_date and
    // modify_date read "yyyy-MM-dd HH:mm:ss" in China Standard Time.
    std::optional<QJsonArray> list(qint64 uid, int offset, int limit);

private:
    ServiceDatabase &m_db;
    const ServiceClock &m_clock;
    PushChannel &m_push;
};

#pragma once

#include <QString>

#include <optional>

class PushChannel;
class ServiceClock;
class ServiceDatabase;
class UserStore;

// Notices for users. Queuing one keeps it for the next poll of api/message_push (each
// notice is handed out by the poll once) and, when the user's push is on, sends it at once
// over the push channel.
class NoticeQueue {
public:
    NoticeQueue(ServiceDatabase &db, const ServiceClock &clock, UserStore &users, PushChannel &push);

    bool queue(qint64 uid, const QString &msg);
    std::optional<QString> popNext(qint64 uid);

private:
    ServiceDatabase &m_db;
    const ServiceClock &m_clock;
    UserStore &m_users;
    PushChannel &m_push;
};

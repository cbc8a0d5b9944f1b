#include "NoticeQueue.h"

#include "PushChannel.h"
#include "ServiceClock.h"
#include "ServiceDatabase.h"
#include "UserStore.h"

#include <QJsonObject>

NoticeQueue::NoticeQueue(ServiceDatabase &db, const ServiceClock &clock, UserStore &users, PushChannel &push)
    : m_db(db)
    , m_clock(clock)
    , m_users(users)
    , m_push(push)
{
}

bool NoticeQueue::queue(qint64 uid, const QString &msg)
{
    if (msg.isEmpty() || !m_users.exists(uid))
        return false;
    if (m_db.insert(QStringLiteral("INSERT INTO notices (uid, msg, create_time) VALUES (?, ?, ?)"),
            { uid, msg, m_clock.nowMs() })
        < 0)
        return false;
    if (m_users.isPushOn(uid)) {
        const QJsonObject aps { { QStringLiteral("alert"), msg },
            { QStringLiteral("sound"), QStringLiteral("default") } };
        m_push.sendToUser(uid, QJsonObject { { QStringLiteral("aps"), aps }, { QStringLiteral("user_msg"), msg } });
    }
    return true;
}

std::optional<QString> NoticeQueue::popNext(qint64 uid)
{
    auto query = m_db.exec(
        QStringLiteral("SELECT id, msg FROM notices WHERE uid = ? AND polled = 0 ORDER BY id LIMIT 1"), { uid });
    if (!query || !query->next())
        return std::nullopt;
    const qint64 id = query->value(0).toLongLong();
    const QString msg = query->value(1).toString();
    query->finish();
    if (!m_db.exec(QStringLiteral("UPDATE notices SET polled = 1 WHERE id = ? AND polled = 0"), { id }))
        return std::nullopt;
    return msg;
}

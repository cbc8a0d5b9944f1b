#include "NoticeQueue.h"

#include "PushChannel.h"
#include "ServiceClock.h"
#include "ServiceDatabase.h"

#include <QDateTime>
#include <QJsonObject>
#include <QTimeZone>

namespace {
// A null QString binds as NULL; the text columns want "".
QString text(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}
} // namespace

NoticeQueue::NoticeQueue(ServiceDatabase &db, const ServiceClock &clock, PushChannel &push)
    : m_db(db)
    , m_clock(clock)
    , m_push(push)
{
}

bool NoticeQueue::queue(qint64 uid, const QString &msg)
{
    return queue(uid, msg, Details());
}

bool NoticeQueue::queue(qint64 uid, const QString &msg, const Details &details)
{
    if (msg.isEmpty())
        return false;
    // The user, their push setting and how many channels are bound to them, in one look.
    auto recipient = m_db.exec(QStringLiteral("SELECT u.is_push, (SELECT COUNT(*) FROM push_channels c WHERE c.uid = "
                                              "u.id) FROM users u WHERE u.id = ?"),
        { uid });
    if (!recipient || !recipient->next())
        return false;
    const bool pushOn = recipient->value(0).toInt() != 0;
    const bool bound = recipient->value(1).toLongLong() > 0;
    recipient->finish();
    const QVariant other = details.other > 0 ? QVariant(details.other) : QVariant(QMetaType(QMetaType::LongLong));
    // Handed to a live channel now, it counts as delivered and the poll does not show it
    // again. A channel that dies before the frame is out loses it for the poll (it stays in
    // the message list); the closed hook follows the drop within moments, and from then on
    // notices wait for the poll.
    const bool pushed = pushOn && bound;
    if (m_db.insert(QStringLiteral("INSERT INTO notices (uid, msg, create_time, other, type, object_type, object_id, "
                                   "polled) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            { uid, msg, m_clock.nowMs(), other, text(details.type), text(details.objectType), text(details.objectId),
                pushed ? 1 : 0 })
        < 0)
        return false;
    if (pushed) {
        const QJsonObject aps { { QStringLiteral("alert"), msg },
            { QStringLiteral("sound"), QStringLiteral("default") } };
        QJsonObject payload { { QStringLiteral("aps"), aps }, { QStringLiteral("user_msg"), msg } };
        if (!details.event.isEmpty())
            payload.insert(QStringLiteral("event"), details.event);
        m_push.sendToUser(uid, payload);
    } else if (bound && !details.event.isEmpty()) {
        // No notification, yet the open chat or appointment follows what happened.
        m_push.sendToUser(uid, QJsonObject { { QStringLiteral("event"), details.event } });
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
    // Both values are copied out first, since finish() ends the result set. Closing it before the
    // update keeps the read from staying open during the write.
    query->finish();
    // If the mark cannot be stored, the message is withheld and its row stays available for a
    // later poll, instead of being handed out twice.
    if (!m_db.exec(QStringLiteral("UPDATE notices SET polled = 1 WHERE id = ? AND polled = 0"), { id }))
        return std::nullopt;
    return msg;
}

std::optional<QJsonArray> NoticeQueue::list(qint64 uid, int offset, int limit)
{
    // Sorting by id and not by time gives a fixed order even for notices created in the same
    // millisecond, so pages have no ties to shuffle.
    auto query = m_db.exec(QStringLiteral("SELECT id, msg, create_time, other, type, object_type, object_id, polled "
                                          "FROM notices WHERE uid = ? ORDER BY id DESC LIMIT ? OFFSET ?"),
        { uid, limit, offset });
    if (!query)
        return std::nullopt;
    // The users live in China; fall back to its fixed offset where the zone database is missing.
    static const QTimeZone china = QTimeZone(QByteArrayLiteral("Asia/Shanghai")).isValid()
        ? QTimeZone(QByteArrayLiteral("Asia/Shanghai"))
        : QTimeZone(8 * 3600);
    QJsonArray out;
    while (query->next()) {
        const QString date = QDateTime::fromMSecsSinceEpoch(query->value(2).toLongLong(), china)
                                 .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QVariant other = query->value(3);
        QJsonObject notice;
        // Ids and flags are sent as decimal strings, not as JSON numbers.
        notice.insert(QStringLiteral("id"), QString::number(query->value(0).toLongLong()));
        notice.insert(QStringLiteral("uid"), QString::number(uid));
        notice.insert(QStringLiteral("other"), other.isNull() ? QString() : QString::number(other.toLongLong()));
        notice.insert(QStringLiteral("me"), QString::number(uid));
        notice.insert(QStringLiteral("type"), query->value(4).toString());
        notice.insert(QStringLiteral("object_type"), query->value(5).toString());
        notice.insert(QStringLiteral("object_id"), query->value(6).toString());
        notice.insert(QStringLiteral("object_msg"), query->value(1).toString());
        notice.insert(QStringLiteral("object_result"), QString());
        // "1" once handed out, by the message poll or by a push to a live channel.
        notice.insert(QStringLiteral("status"), QString::number(query->value(7).toInt()));
        // A notice has one stored time, so both dates carry the same text.
        notice.insert(QStringLiteral("create_date"), date);
        notice.insert(QStringLiteral("modify_date"), date);
        out.append(notice);
    }
    return out;
}

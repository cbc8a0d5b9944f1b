#include "DemoPeople.h"

#include "AppointmentBook.h"
#include "Ledger.h"
#include "ServiceClock.h"
#include "ServiceDatabase.h"

#include <QList>
#include <QPair>
#include <QStringList>

DemoPeople::DemoPeople(ServiceDatabase &db, const ServiceClock &clock, AppointmentBook &book)
    : m_db(db)
    , m_clock(clock)
    , m_book(book)
{
}

bool DemoPeople::isDemo(qint64 uid)
{
    return m_db.scalar(QStringLiteral("SELECT 1 FROM demo_people WHERE uid = ?"), { uid }).isValid();
}

void DemoPeople::tick()
{
    QMutexLocker locker(&m_tickMutex);
    if (!m_answering)
        m_answering = m_db.tryLock(AnswerLockKey);
    if (!m_answering)
        return;
    const qint64 due = m_clock.nowMs() - AnswerDelayMs;
    const auto pending = [&](const QString &state, const QString &timeColumn) {
        QList<QPair<qint64, qint64>> out;
        auto q = m_db.exec(QStringLiteral("SELECT a.id, a.uid_recv FROM appointments a JOIN demo_people d ON d.uid = "
                                          "a.uid_recv WHERE a.state = ? AND a.%1 <= ? ORDER BY a.id LIMIT 200")
                               .arg(timeColumn),
            { state, due });
        while (q && q->next())
            out.append({ q->value(0).toLongLong(), q->value(1).toLongLong() });
        return out;
    };
    for (const auto &[eid, receiver] : pending(QStringLiteral("0"), QStringLiteral("create_time")))
        m_book.agree(receiver, eid);
    for (const auto &[eid, receiver] : pending(QStringLiteral("3"), QStringLiteral("update_time")))
        m_book.failByRecv(receiver, eid, QStringLiteral("1"), QStringLiteral("好的，同意退款"));
}

void DemoPeople::answerChat(qint64 eid, qint64 sender, qint64 recipient)
{
    // A demo sender gets no answer, so two demo people never keep a chat going between themselves.
    if (!isDemo(recipient) || isDemo(sender))
        return;
    static const QStringList replies = { QStringLiteral("好的，到时见！"), QStringLiteral("收到～"),
        QStringLiteral("嗯嗯，没问题"), QStringLiteral("我快到了，稍等一下"), QStringLiteral("哈哈，好呀") };
    // The recipient's own message count rotates the replies: after 7 messages, 7 % 5 = 2 picks the
    // third text.
    const qint64 count
        = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM chats WHERE eid = ? AND sender = ?"), { eid, recipient })
              .toLongLong();
    m_book.chat(recipient, eid, sender, replies.at(int(count % replies.size())));
}

bool DemoPeople::welcome(ServiceDatabase &db, const ServiceClock &clock, qint64 uid)
{
    return Ledger(db, clock).topUp(uid, WelcomeCoins, QStringLiteral("welcome"));
}

/*
 * Keeps a map from number to waiting logins, where a present key with an empty queue means one
 * login is running and none waits. enter() claims the key or queues, and leave() passes it on or
 * erases it.
 */
#include "LoginQueue.h"

ServiceReply LoginQueue::enter(const QString &number, Turn turn)
{
    {
        QMutexLocker locker(&m_mutex);
        if (!m_busy.contains(number)) {
            m_busy.insert(number, {});
            // turn() must run unlocked, and leave() locks this same non-recursive mutex.
            locker.unlock();
            return take(number, turn);
        }
    }
    return ServiceReply::whenResumed([this, number, turn = std::move(turn)](ServiceReply::Resume resume) {
        QMutexLocker locker(&m_mutex);
        // Asked again because the number may have been freed since the first look; queueing then
        // would leave nobody to wake this login.
        if (!m_busy.contains(number)) {
            m_busy.insert(number, {});
            locker.unlock();
            resume(take(number, turn));
            return;
        }
        m_busy[number].push_back({ turn, std::move(resume) });
    });
}

ServiceReply LoginQueue::take(const QString &number, const Turn &turn)
{
    ServiceReply reply = turn();
    if (!reply.offThread)
        leave(number);
    return reply;
}

void LoginQueue::leave(const QString &number)
{
    for (;;) {
        Waiting next;
        {
            QMutexLocker locker(&m_mutex);
            const auto it = m_busy.find(number);
            if (it == m_busy.end())
                return;
            if (it->empty()) {
                m_busy.erase(it);
                return;
            }
            next = std::move(it->front());
            it->pop_front();
        }
        ServiceReply reply = next.turn();
        // Read before the reply is moved away.
        const bool holds = bool(reply.offThread);
        next.resume(std::move(reply));
        // A turn answered at once (blocked, no such account) hands on to the one after it.
        if (holds)
            return;
    }
}

void LoginQueue::dropWaiting()
{
    QHash<QString, std::deque<Waiting>> dropped;
    {
        QMutexLocker locker(&m_mutex);
        // Swapped out so that the waiting logins are destroyed after the lock is released.
        dropped.swap(m_busy);
    }
}

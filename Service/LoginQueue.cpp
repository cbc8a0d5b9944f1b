#include "LoginQueue.h"

ServiceReply LoginQueue::enter(const QString &number, Turn turn)
{
    if (!m_busy.contains(number)) {
        ServiceReply reply = turn();
        if (reply.offThread)
            m_busy.insert(number, {});
        return reply;
    }
    return ServiceReply::whenResumed([this, number, turn = std::move(turn)](ServiceReply::Resume resume) {
        if (!m_busy.contains(number)) {
            resume(enter(number, turn));
            return;
        }
        m_busy[number].push_back({ turn, std::move(resume) });
    });
}

void LoginQueue::leave(const QString &number)
{
    for (;;) {
        const auto it = m_busy.find(number);
        if (it == m_busy.end())
            return;
        if (it->empty()) {
            m_busy.erase(it);
            return;
        }
        Waiting next = std::move(it->front());
        it->pop_front();
        ServiceReply reply = next.turn();
        const bool holds = bool(reply.offThread);
        next.resume(std::move(reply));
        // A turn answered at once (blocked, no such account) hands on to the one after it.
        if (holds)
            return;
    }
}

void LoginQueue::dropWaiting()
{
    m_busy.clear();
}

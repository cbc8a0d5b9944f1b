/*
 * Holds subscribers in a list of weakly held owners and calls them in the order they subscribed.
 * Texts of notices already shown wait in a separate short queue until forgetTaken() claims them.
 */
#include "ZVLiveEvents.h"

ZVLiveEvents *ZVLiveEvents::shared()
{
    static QPointer<ZVLiveEvents> hub;
    if (!hub)
        hub = new ZVLiveEvents;
    return hub;
}

void ZVLiveEvents::subscribe(QObject *owner, Handler handler)
{
    if (!owner || !handler)
        return;
    m_subscribers.append({ owner, std::move(handler) });
}

void ZVLiveEvents::unsubscribe(QObject *owner)
{
    // Entries whose owner has died are swept out in the same pass.
    m_subscribers.removeIf([owner](const Subscriber &s) { return !s.owner || s.owner == owner; });
}

bool ZVLiveEvents::dispatch(const ZVLiveEvent &event)
{
    m_subscribers.removeIf([](const Subscriber &s) { return !s.owner; });
    // A handler may open or close screens: go over a copy, skipping those gone meanwhile.
    const QList<Subscriber> subscribers = m_subscribers;
    bool taken = false;
    for (const Subscriber &s : subscribers) {
        // The handler runs whatever `taken` already holds, so one taker doesn't keep later
        // subscribers from hearing the event.
        if (s.owner && s.handler(event))
            taken = true;
    }
    return taken;
}

void ZVLiveEvents::rememberTaken(const QString &noticeText)
{
    if (noticeText.isEmpty())
        return;
    m_taken.append(noticeText);
    // Oldest goes first: a 21st text pushes out the first.
    while (m_taken.size() > kMaxTakenTexts)
        m_taken.removeFirst();
}

bool ZVLiveEvents::forgetTaken(const QString &noticeText)
{
    return m_taken.removeOne(noticeText);
}

void ZVLiveEvents::setLive(bool live)
{
    if (m_live == live)
        return;
    m_live = live;
    Q_EMIT liveChanged(live);
}

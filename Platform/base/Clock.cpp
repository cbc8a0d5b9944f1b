/*
 * Delayed calls go either to one QTimer each or, in virtual mode, to a queue sorted by due time
 * that moves only through advance(). Ids come from one counter in both modes, so schedule(),
 * cancel() and isScheduled() look the same to callers. Timer is built on top: it holds the id of
 * its next call and schedules again for each repeat.
 */
#include "Clock.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <cmath>

namespace Platform {

namespace {
QElapsedTimer &monotonicTimer()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}
} // namespace

Clock &Clock::instance()
{
    // Not deleted at exit, so a Timer destroyed late can still cancel through it.
    static Clock *clock = new Clock;
    return *clock;
}

Clock::Clock()
    : m_timeZone(QTimeZone::systemTimeZone())
{
    m_realStartMs = monotonicTimer().elapsed();
}

void Clock::useVirtualTime(const QDateTime &start)
{
    Clock &c = instance();
    // Deleting a timer also drops its connection, so no real call can fire into the virtual run.
    for (auto &[id, timer] : c.m_realTimers)
        delete timer;
    c.m_realTimers.clear();
    c.m_virtual = true;
    c.m_virtualElapsed = 0;
    c.m_virtualWallOffsetMs = 0;
    c.m_virtualStart = start.toUTC();
    c.m_queue.clear();
    c.m_index.clear();
}

QDateTime Clock::now() const
{
    if (!m_virtual)
        return QDateTime::currentDateTimeUtc();
    return m_virtualStart.addMSecs(qint64(std::llround(m_virtualElapsed * 1000.0)) + m_virtualWallOffsetMs);
}

double Clock::elapsed() const
{
    if (!m_virtual)
        return double(monotonicTimer().elapsed() - m_realStartMs) / 1000.0;
    return m_virtualElapsed;
}

void Clock::setNow(const QDateTime &instant)
{
    if (!m_virtual)
        return;
    // The offset is measured from the unshifted virtual time. With a start of 08:00 and 60 s
    // elapsed, setNow(09:00) stores 59 minutes; after advance(30), now() gives 09:00:30.
    const QDateTime base = m_virtualStart.addMSecs(qint64(std::llround(m_virtualElapsed * 1000.0)));
    m_virtualWallOffsetMs = base.msecsTo(instant.toUTC());
}

void Clock::advance(double seconds)
{
    if (!m_virtual || seconds < 0)
        return;
    const double target = m_virtualElapsed + seconds;
    // Run due calls one at a time: a call may schedule or cancel others.
    while (!m_queue.empty()) {
        auto it = m_queue.begin();
        // The tolerance absorbs rounding: ten advances of 0.1 add up to just under 1.0, yet must
        // run a call due at 1.0.
        if (it->first.first > target + 1e-9)
            break;
        // The entry leaves both containers before it runs, so the call can change the queue
        // without invalidating anything used here.
        Entry entry = std::move(it->second);
        m_index.erase(it->first.second);
        m_queue.erase(it);
        // Time stops at each due moment, so a call sees its own due time in now() and schedules
        // relative to it.
        if (entry.due > m_virtualElapsed)
            m_virtualElapsed = entry.due;
        if (entry.hasContext && entry.context.isNull())
            continue;
        if (entry.fn)
            entry.fn();
    }
    if (target > m_virtualElapsed)
        m_virtualElapsed = target;
}

int Clock::pendingCount() const
{
    return int(m_queue.size());
}

Clock::TimerId Clock::schedule(double delay, std::function<void()> fn, QObject *context)
{
    const TimerId id = m_nextId++;
    if (delay < 0)
        delay = 0;
    if (m_virtual) {
        Entry e;
        e.fn = std::move(fn);
        e.context = context;
        e.hasContext = context != nullptr;
        e.due = m_virtualElapsed + delay;
        // The id breaks ties: calls due at the same moment run in the order they were scheduled.
        const auto key = std::make_pair(e.due, id);
        m_queue.emplace(key, std::move(e));
        m_index.emplace(id, key);
        return id;
    }
    auto *timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QPointer<QObject> ctx = context;
    const bool hasContext = context != nullptr;
    QObject::connect(timer, &QTimer::timeout, this, [this, id, ctx, hasContext, fn = std::move(fn)]() {
        auto it = m_realTimers.find(id);
        if (it == m_realTimers.end())
            return;
        // Deletion is deferred because this lambda belongs to the timer whose signal is being
        // delivered.
        it->second->deleteLater();
        m_realTimers.erase(it);
        if (hasContext && ctx.isNull())
            return;
        if (fn)
            fn();
    });
    m_realTimers.emplace(id, timer);
    timer->start(int(std::llround(delay * 1000.0)));
    return id;
}

void Clock::cancel(TimerId id)
{
    // Ids start at 1, so 0 can stand for "nothing scheduled".
    if (id == 0)
        return;
    if (m_virtual) {
        auto it = m_index.find(id);
        if (it == m_index.end())
            return;
        m_queue.erase(it->second);
        m_index.erase(it);
        return;
    }
    auto it = m_realTimers.find(id);
    if (it == m_realTimers.end())
        return;
    it->second->stop();
    it->second->deleteLater();
    m_realTimers.erase(it);
}

bool Clock::isScheduled(TimerId id) const
{
    return m_virtual ? m_index.count(id) > 0 : m_realTimers.count(id) > 0;
}

Timer::Timer(QObject *parent)
    : QObject(parent)
{
}

Timer::~Timer()
{
    stop();
}

void Timer::start(double interval, bool repeats, std::function<void()> fn)
{
    stop();
    m_interval = interval;
    m_repeats = repeats;
    m_fn = std::move(fn);
    arm();
}

void Timer::stop()
{
    Clock::instance().cancel(m_id);
    m_id = 0;
}

void Timer::arm()
{
    m_id = Clock::instance().schedule(
        m_interval,
        [this] {
            // Cleared first, so a single-shot timer reads as inactive inside its own call. A
            // repeating one is armed before the call, which lets the call end the series with
            // stop().
            m_id = 0;
            if (m_repeats)
                arm();
            // Copy first: the call may restart or destroy this timer.
            auto fn = m_fn;
            if (fn)
                fn();
        },
        this);
}

} // namespace Platform

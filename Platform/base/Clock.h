#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimeZone>

#include <functional>
#include <map>
#include <unordered_map>

class QTimer;

namespace Platform {

// The one clock of the process: "now", the device time zone, delayed calls and timers.
// In the app it follows real time; in tests it is virtual and moves only when a test
// calls advance(), which runs everything that falls due, in order.
class Clock : public QObject {
    Q_OBJECT
public:
    using TimerId = quint64;

    static Clock &instance();

    // Switches the process to virtual time, starting at `start` (UTC). Call before anything
    // schedules work; pending real timers are dropped.
    static void useVirtualTime(const QDateTime &start = QDateTime(QDate(2026, 12, 18), QTime(8, 0), QTimeZone::utc()));
    bool isVirtual() const { return m_virtual; }

    // The current instant (UTC) and seconds since the clock started (monotonic).
    QDateTime now() const;
    double elapsed() const;

    QTimeZone timeZone() const { return m_timeZone; }
    void setTimeZone(const QTimeZone &zone) { m_timeZone = zone; }

    // Virtual time only: jump the wall clock (monotonic time is unchanged).
    void setNow(const QDateTime &instant);
    // Virtual time only: move time on by `seconds`, running every call that falls due.
    void advance(double seconds);
    // Virtual time only: how many calls are waiting.
    int pendingCount() const;

    // Runs `fn` once after `delay` seconds, unless cancelled or `context` is gone by then.
    TimerId schedule(double delay, std::function<void()> fn, QObject *context = nullptr);
    void cancel(TimerId id);
    bool isScheduled(TimerId id) const;

private:
    Clock();

    struct Entry {
        std::function<void()> fn;
        QPointer<QObject> context;
        bool hasContext = false;
        double due = 0;
    };

    bool m_virtual = false;
    TimerId m_nextId = 1;
    QTimeZone m_timeZone;

    // Real time.
    qint64 m_realStartMs = 0;
    std::unordered_map<TimerId, QTimer *> m_realTimers;

    // Virtual time.
    double m_virtualElapsed = 0;
    qint64 m_virtualWallOffsetMs = 0;
    QDateTime m_virtualStart;
    std::multimap<std::pair<double, TimerId>, Entry> m_queue;
    std::unordered_map<TimerId, std::pair<double, TimerId>> m_index;
};

// A single-shot or repeating timer on the shared clock, stopped when destroyed.
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject *parent = nullptr);
    ~Timer() override;

    void start(double interval, bool repeats, std::function<void()> fn);
    void stop();
    bool isActive() const { return m_id != 0; }
    double interval() const { return m_interval; }

private:
    void arm();

    Clock::TimerId m_id = 0;
    double m_interval = 0;
    bool m_repeats = false;
    std::function<void()> m_fn;
};

} // namespace Platform

#pragma once

#include <QDateTime>

#include <atomic>

// The service's own notion of "now". In --dev mode tests may move it forward so that
// code expiry and throttling windows can be checked without waiting. The network thread
// reads it too (the Date of a refused request), so the offset is atomic.
class ServiceClock {
public:
    qint64 nowMs() const;
    QDateTime now() const;

    void shift(qint64 seconds) { m_offsetMs += seconds * 1000; }
    qint64 offsetSeconds() const { return m_offsetMs / 1000; }

private:
    std::atomic<qint64> m_offsetMs = 0;
};

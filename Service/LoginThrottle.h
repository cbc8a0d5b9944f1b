#pragma once

#include <QString>

class ServiceClock;
class ServiceDatabase;

// Slows down password guessing: after five wrong passwords for one number within fifteen
// minutes, further logins for that number are refused until the window has passed. A try is
// recorded once it has failed; LoginQueue checks one login of a number at a time, so tries
// sent side by side are counted before the next one is hashed.
class LoginThrottle {
public:
    static constexpr int MaxFailures = 5;
    static constexpr qint64 WindowMs = 15 * 60 * 1000;

    LoginThrottle(ServiceDatabase &db, const ServiceClock &clock);

    bool isBlocked(const QString &number);
    void recordFailure(const QString &number);
    void clear(const QString &number);

private:
    ServiceDatabase &m_db;
    const ServiceClock &m_clock;
};

/*
 * Counts failed logins per number as rows in login_failures, so the tally lives in the database
 * and not in this object. isBlocked trims and counts, recordFailure adds a row and clear removes
 * them all.
 */
#include "LoginThrottle.h"

#include "ServiceClock.h"
#include "ServiceDatabase.h"

LoginThrottle::LoginThrottle(ServiceDatabase &db, const ServiceClock &clock)
    : m_db(db)
    , m_clock(clock)
{
}

bool LoginThrottle::isBlocked(const QString &number)
{
    const qint64 windowStart = m_clock.nowMs() - WindowMs;
    // The cutoff is read once, so a row exactly WindowMs old is deleted here and not counted
    // below.
    m_db.exec(
        QStringLiteral("DELETE FROM login_failures WHERE username = ? AND fail_time <= ?"), { number, windowStart });
    const QVariant count
        = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM login_failures WHERE username = ? AND fail_time > ?"),
            { number, windowStart });
    return count.toInt() >= MaxFailures;
}

void LoginThrottle::recordFailure(const QString &number)
{
    m_db.exec(
        QStringLiteral("INSERT INTO login_failures (username, fail_time) VALUES (?, ?)"), { number, m_clock.nowMs() });
}

void LoginThrottle::clear(const QString &number)
{
    m_db.exec(QStringLiteral("DELETE FROM login_failures WHERE username = ?"), { number });
}

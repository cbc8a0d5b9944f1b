/*
 * Adds the shift to the system time; now() builds on nowMs(), so both agree.
 */
#include "ServiceClock.h"

#include <QTimeZone>

qint64 ServiceClock::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch() + m_offsetMs;
}

QDateTime ServiceClock::now() const
{
    return QDateTime::fromMSecsSinceEpoch(nowMs(), QTimeZone::utc());
}

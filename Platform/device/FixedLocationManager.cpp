#include "FixedLocationManager.h"

namespace Platform {

FixedLocationManager::FixedLocationManager(const QGeoCoordinate &position, QObject *parent)
    : LocationManager(parent)
    , m_position(position)
{
}

FixedLocationManager::~FixedLocationManager()
{
    Clock::instance().cancel(m_pending);
}

void FixedLocationManager::startUpdatingLocation()
{
    if (isUpdating())
        return;
    setUpdating(true);
    m_pending = Clock::instance().schedule(
        0,
        [this] {
            m_pending = 0;
            reportLocation(m_position);
        },
        this);
}

void FixedLocationManager::stopUpdatingLocation()
{
    Clock::instance().cancel(m_pending);
    m_pending = 0;
    setUpdating(false);
}

} // namespace Platform

#pragma once

#include "Clock.h"
#include "LocationManager.h"

namespace Platform {

// Answers every run with one configured position, a moment after the start, as a real
// receiver would.
class FixedLocationManager : public LocationManager {
    Q_OBJECT
public:
    explicit FixedLocationManager(const QGeoCoordinate &position, QObject *parent = nullptr);
    ~FixedLocationManager() override;

    void startUpdatingLocation() override;
    void stopUpdatingLocation() override;

private:
    QGeoCoordinate m_position;
    Clock::TimerId m_pending = 0;
};

} // namespace Platform

#pragma once

#include "LocationManager.h"

#include <QGeoPositionInfoSource>
#include <QPointer>

namespace Platform {

// The desktop's own positioning source (QtPositioning), created when updates first start.
class SystemLocationManager : public LocationManager {
    Q_OBJECT
public:
    explicit SystemLocationManager(QObject *parent = nullptr);
    ~SystemLocationManager() override;

    void startUpdatingLocation() override;
    void stopUpdatingLocation() override;

    static Error errorFor(QGeoPositionInfoSource::Error error);

private:
    QPointer<QGeoPositionInfoSource> m_source;
};

} // namespace Platform

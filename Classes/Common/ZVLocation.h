#pragma once

#include "Clock.h"
#include "Error.h"
#include "LocationManager.h"

#include <QObject>
#include <QPointer>

#include <functional>

// Fetches the device's position once per request: exactly one of the two callbacks runs,
// then both are dropped. A second request while one runs replaces the callbacks and starts
// over; the earlier ones are never called. Destroying the fetcher calls neither.
class ZVLocation : public QObject, public Platform::LocationManagerDelegate {
    Q_OBJECT
public:
    using SuccessBlock = std::function<void(double latitude, double longitude)>;
    using FailureBlock = std::function<void(const Platform::Error &error)>;

    static constexpr int kErrorServicesOff = -10010;
    static constexpr int kErrorTimeout = -10086;
    static constexpr double kTimeout = 3.0;
    static constexpr double kDistanceFilter = 10.0;
    static const QString kErrorDomain;

    static ZVLocation *Location(QObject *parent = nullptr);
    explicit ZVLocation(QObject *parent = nullptr);
    ~ZVLocation() override;

    void doGetLocationWithSuccess(SuccessBlock success, FailureBlock failure);

    Platform::LocationManager *locationManager() const { return m_locationManager; }
    bool isFetching() const { return m_timeout.isActive(); }

    void locationManagerDidUpdateToLocation(Platform::LocationManager *manager, const QGeoCoordinate &newLocation,
        const QGeoCoordinate &oldLocation) override;
    void locationManagerDidFailWithError(Platform::LocationManager *manager, const Platform::Error &error) override;

private:
    void didTimeOut();
    void releaseLocationManager();

    QPointer<Platform::LocationManager> m_locationManager;
    SuccessBlock m_success;
    FailureBlock m_failure;
    Platform::Timer m_timeout;
};

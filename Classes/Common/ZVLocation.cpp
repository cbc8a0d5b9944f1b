/*
 * Runs a single position fetch against the platform's location manager, with a timer limiting the
 * wait. A fetch ends in a position, a manager error or a timeout, and each ending clears both
 * stored callbacks before it calls one. After a position or an error the stopped manager stays
 * held until the next fetch or the destructor releases it.
 */
#include "ZVLocation.h"

#include <QDebug>

using Platform::Error;
using Platform::LocationManager;

const QString ZVLocation::kErrorDomain = QStringLiteral("ZVLocation");

// Without a parent the caller owns the returned object.
ZVLocation *ZVLocation::Location(QObject *parent)
{
    return new ZVLocation(parent);
}

ZVLocation::ZVLocation(QObject *parent)
    : QObject(parent)
{
}

ZVLocation::~ZVLocation()
{
    m_timeout.stop();
    m_success = nullptr;
    m_failure = nullptr;
    releaseLocationManager();
}

void ZVLocation::doGetLocationWithSuccess(SuccessBlock success, FailureBlock failure)
{
    m_success = std::move(success);
    m_failure = std::move(failure);
    // Stops the countdown of an earlier fetch, which would otherwise still be running when the
    // branch below returns.
    m_timeout.stop();

    if (!LocationManager::locationServicesEnabled()) {
        qInfo().noquote() << QStringLiteral("定位功能未开启");
        // Drop the callbacks before calling: the callback may start a new fetch or delete us.
        FailureBlock fail = std::move(m_failure);
        m_success = nullptr;
        m_failure = nullptr;
        if (fail)
            fail(Error { kErrorServicesOff, kErrorDomain, QStringLiteral("定位功能未开启") });
        return;
    }

    // Detaching the old manager keeps a late report of the earlier fetch from ending the new one.
    releaseLocationManager();
    m_locationManager = LocationManager::create();
    m_locationManager->setDelegate(this);
    m_locationManager->setDistanceFilter(kDistanceFilter);
    m_locationManager->setDesiredAccuracy(LocationManager::kAccuracyBest);

    // Armed before updates start, so that a report arriving at once finds the timer running and
    // can stop it.
    m_timeout.start(kTimeout, false, [this] { didTimeOut(); });
    m_locationManager->startUpdatingLocation();
}

void ZVLocation::locationManagerDidUpdateToLocation(
    LocationManager *manager, const QGeoCoordinate &newLocation, const QGeoCoordinate &oldLocation)
{
    Q_UNUSED(oldLocation);
    manager->stopUpdatingLocation();
    const double latitude = newLocation.latitude();
    const double longitude = newLocation.longitude();
    qInfo().noquote() << QString::asprintf("定位成功：%f,%f", latitude, longitude);
    m_timeout.stop();
    SuccessBlock success = std::move(m_success);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    m_success = nullptr;
    m_failure = nullptr;
    if (success)
        success(latitude, longitude);
}

void ZVLocation::locationManagerDidFailWithError(LocationManager *manager, const Error &error)
{
    manager->stopUpdatingLocation();
    qInfo().noquote() << QStringLiteral("定位失败");
    m_timeout.stop();
    FailureBlock fail = std::move(m_failure);
    m_success = nullptr;
    m_failure = nullptr;
    if (fail)
        fail(error);
}

void ZVLocation::didTimeOut()
{
    // Released before the callback runs, so no position can follow the timeout.
    releaseLocationManager();
    FailureBlock fail = std::move(m_failure);
    m_success = nullptr;
    m_failure = nullptr;
    if (fail)
        fail(Error { kErrorTimeout, kErrorDomain, QStringLiteral("定位超时") });
}

void ZVLocation::releaseLocationManager()
{
    // The QPointer is also null when the manager was deleted elsewhere.
    if (!m_locationManager)
        return;
    LocationManager *manager = m_locationManager;
    m_locationManager = nullptr;
    manager->setDelegate(nullptr);
    manager->stopUpdatingLocation();
    // Later, not now: we may be inside one of its own callbacks.
    manager->deleteLater();
}

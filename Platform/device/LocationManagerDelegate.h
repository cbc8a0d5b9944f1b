#pragma once

#include "Error.h"

#include <QGeoCoordinate>

namespace Platform {

class LocationManager;

// What a location manager tells its owner. Calls a delegate does not need stay empty.
class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;

    // `oldLocation` is invalid for the first fix of a run.
    virtual void locationManagerDidUpdateToLocation(
        LocationManager *manager, const QGeoCoordinate &newLocation, const QGeoCoordinate &oldLocation)
    {
        Q_UNUSED(manager);
        Q_UNUSED(newLocation);
        Q_UNUSED(oldLocation);
    }
    virtual void locationManagerDidFailWithError(LocationManager *manager, const Error &error)
    {
        Q_UNUSED(manager);
        Q_UNUSED(error);
    }
};

} // namespace Platform

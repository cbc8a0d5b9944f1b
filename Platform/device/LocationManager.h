#pragma once

#include "Error.h"
#include "LocationManagerDelegate.h"
#include "WeakDelegate.h"

#include <QGeoCoordinate>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace Platform {

// The device's location service. Where the fix comes from is decided once per manager:
// a position configured on the command line (--position LAT,LNG) or in the settings
// (ZVDevicePosition = "LAT,LNG") wins; otherwise the system's positioning source, if the
// desktop has one; with neither, location services count as switched off. Tests install a
// factory (ScriptedLocationManager) instead.
class LocationManager : public QObject {
    Q_OBJECT
public:
    static constexpr double kDistanceFilterNone = -1.0;
    static constexpr double kAccuracyBest = -1.0;

    // Platform error codes, as the phone's location framework numbers them.
    enum ErrorCode { ErrorLocationUnknown = 0, ErrorDenied = 1, ErrorNetwork = 2 };
    static const QString kErrorDomain;

    // The settings key of a fixed device position.
    static const QString kDevicePositionKey;

    using Factory = std::function<LocationManager *()>;
    using ServicesCheck = std::function<bool()>;

    ~LocationManager() override;

    // A new manager for the current configuration (never null; the caller owns it).
    static LocationManager *create();
    static bool locationServicesEnabled();

    // Tests replace where managers come from and whether services count as on; empty
    // functions restore the platform's own.
    static void setFactory(Factory factory, ServicesCheck servicesCheck = {});

    // "LAT,LNG" in decimal degrees, latitude -90..90, longitude -180..180.
    static std::optional<QGeoCoordinate> parsePosition(const QString &text);
    // Takes "--position LAT,LNG" or "--position=LAT,LNG" from the program's arguments.
    // Returns false (and keeps the earlier value) when the option is there but malformed.
    static bool configureFromArguments(const QStringList &arguments);
    static void setConfiguredPosition(const std::optional<QGeoCoordinate> &position);
    // The command-line position, else the settings one, else none.
    static std::optional<QGeoCoordinate> configuredPosition();
    // Whether the system's positioning plugins may be asked (tests switch them off so the
    // outcome does not depend on the machine).
    static void setSystemSourcesAllowed(bool allowed);

    void setDelegate(LocationManagerDelegate *delegate) { m_delegate = delegate; }
    LocationManagerDelegate *delegate() const { return m_delegate.get(); }

    // Metres a fix must move before it is reported again (kDistanceFilterNone: every fix).
    void setDistanceFilter(double metres) { m_distanceFilter = metres; }
    double distanceFilter() const { return m_distanceFilter; }
    void setDesiredAccuracy(double metres) { m_desiredAccuracy = metres; }
    double desiredAccuracy() const { return m_desiredAccuracy; }

    virtual void startUpdatingLocation() = 0;
    virtual void stopUpdatingLocation() = 0;
    bool isUpdating() const { return m_updating; }
    QGeoCoordinate location() const { return m_location; }

protected:
    explicit LocationManager(QObject *parent = nullptr);

    // Implementations report through these; both respect the run state, the distance
    // filter and a delegate that has gone away.
    void reportLocation(const QGeoCoordinate &coordinate);
    void reportError(const Error &error);
    void setUpdating(bool updating) { m_updating = updating; }

private:
    WeakDelegate<LocationManagerDelegate> m_delegate;
    double m_distanceFilter = kDistanceFilterNone;
    double m_desiredAccuracy = kAccuracyBest;
    bool m_updating = false;
    QGeoCoordinate m_location;
    QGeoCoordinate m_lastReported;
};

} // namespace Platform

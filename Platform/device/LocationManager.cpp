#include "LocationManager.h"

#include "FixedLocationManager.h"
#include "SettingsStore.h"
#include "SystemLocationManager.h"

#include <QGeoPositionInfoSource>

#include <cmath>

namespace Platform {

const QString LocationManager::kErrorDomain = QStringLiteral("kCLErrorDomain");
const QString LocationManager::kDevicePositionKey = QStringLiteral("ZVDevicePosition");

namespace {
struct Configuration {
    LocationManager::Factory factory;
    LocationManager::ServicesCheck servicesCheck;
    std::optional<QGeoCoordinate> commandLinePosition;
    bool systemSourcesAllowed = true;
};

Configuration &configuration()
{
    static Configuration c;
    return c;
}

bool systemSourceAvailable()
{
    if (!configuration().systemSourcesAllowed)
        return false;
    // Looking the plugins up costs a little; only the first fetch pays it.
    static const bool available = !QGeoPositionInfoSource::availableSources().isEmpty();
    return available;
}
} // namespace

LocationManager::LocationManager(QObject *parent)
    : QObject(parent)
{
}

LocationManager::~LocationManager() = default;

LocationManager *LocationManager::create()
{
    const Configuration &c = configuration();
    if (c.factory) {
        if (LocationManager *m = c.factory())
            return m;
    }
    if (const auto position = configuredPosition())
        return new FixedLocationManager(*position);
    return new SystemLocationManager;
}

bool LocationManager::locationServicesEnabled()
{
    const Configuration &c = configuration();
    if (c.servicesCheck)
        return c.servicesCheck();
    return configuredPosition().has_value() || systemSourceAvailable();
}

void LocationManager::setFactory(Factory factory, ServicesCheck servicesCheck)
{
    configuration().factory = std::move(factory);
    configuration().servicesCheck = std::move(servicesCheck);
}

std::optional<QGeoCoordinate> LocationManager::parsePosition(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return std::nullopt;
    bool okLat = false;
    bool okLng = false;
    const double lat = parts[0].trimmed().toDouble(&okLat);
    const double lng = parts[1].trimmed().toDouble(&okLng);
    if (!okLat || !okLng || !std::isfinite(lat) || !std::isfinite(lng))
        return std::nullopt;
    if (lat < -90.0 || lat > 90.0 || lng < -180.0 || lng > 180.0)
        return std::nullopt;
    return QGeoCoordinate(lat, lng);
}

bool LocationManager::configureFromArguments(const QStringList &arguments)
{
    static const QString option = QStringLiteral("--position");
    for (int i = 0; i < arguments.size(); ++i) {
        QString value;
        if (arguments[i] == option) {
            value = i + 1 < arguments.size() ? arguments[i + 1] : QString();
        } else if (arguments[i].startsWith(option + QLatin1Char('='))) {
            value = arguments[i].mid(option.size() + 1);
        } else {
            continue;
        }
        const auto position = parsePosition(value);
        if (!position) {
            qWarning().noquote() << "ignoring --position: expected LAT,LNG in degrees";
            return false;
        }
        configuration().commandLinePosition = position;
        return true;
    }
    return true;
}

void LocationManager::setConfiguredPosition(const std::optional<QGeoCoordinate> &position)
{
    configuration().commandLinePosition = position;
}

std::optional<QGeoCoordinate> LocationManager::configuredPosition()
{
    if (configuration().commandLinePosition)
        return configuration().commandLinePosition;
    const QString stored = SettingsStore::standard().stringForKey(kDevicePositionKey);
    if (stored.isEmpty())
        return std::nullopt;
    return parsePosition(stored);
}

void LocationManager::setSystemSourcesAllowed(bool allowed)
{
    configuration().systemSourcesAllowed = allowed;
}

void LocationManager::reportLocation(const QGeoCoordinate &coordinate)
{
    if (!m_updating || !coordinate.isValid())
        return;
    m_location = coordinate;
    if (m_distanceFilter > 0 && m_lastReported.isValid() && m_lastReported.distanceTo(coordinate) < m_distanceFilter)
        return;
    const QGeoCoordinate previous = m_lastReported;
    m_lastReported = coordinate;
    if (LocationManagerDelegate *d = m_delegate.get())
        d->locationManagerDidUpdateToLocation(this, coordinate, previous);
}

void LocationManager::reportError(const Error &error)
{
    if (!m_updating)
        return;
    if (LocationManagerDelegate *d = m_delegate.get())
        d->locationManagerDidFailWithError(this, error);
}

} // namespace Platform

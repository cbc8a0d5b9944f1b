/*
 * Passes the positions and errors of QtPositioning's default source on to the base class's
 * reports. The source is made on the first start and kept across stops, so a later start reuses it
 * with its connections. errorFor() turns the source's errors into this program's codes and
 * messages.
 */
#include "SystemLocationManager.h"

#include "Clock.h"

#include <QGeoPositionInfo>

namespace Platform {

SystemLocationManager::SystemLocationManager(QObject *parent)
    : LocationManager(parent)
{
}

SystemLocationManager::~SystemLocationManager()
{
    // Null when no start has happened or no source could be made.
    if (m_source)
        m_source->stopUpdates();
}

Error SystemLocationManager::errorFor(QGeoPositionInfoSource::Error error)
{
    switch (error) {
    case QGeoPositionInfoSource::AccessError:
        return { ErrorDenied, kErrorDomain, QStringLiteral("没有访问位置信息的权限") };
    case QGeoPositionInfoSource::ClosedError:
        return { ErrorLocationUnknown, kErrorDomain, QStringLiteral("定位服务已关闭") };
    case QGeoPositionInfoSource::UpdateTimeoutError:
        return { ErrorLocationUnknown, kErrorDomain, QStringLiteral("暂时无法获取位置") };
    // Both fall to the general message below; a missing source is reported through the same path.
    case QGeoPositionInfoSource::NoError:
    case QGeoPositionInfoSource::UnknownSourceError:
        break;
    }
    return { ErrorLocationUnknown, kErrorDomain, QStringLiteral("无法获取位置") };
}

void SystemLocationManager::startUpdatingLocation()
{
    if (isUpdating())
        return;
    setUpdating(true);
    if (!m_source) {
        m_source = QGeoPositionInfoSource::createDefaultSource(this);
        // Connected only where the source is made: doing it on each start would deliver every
        // position once more after each restart.
        if (m_source) {
            // Satellite and other methods alike may supply the position.
            m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
            connect(m_source, &QGeoPositionInfoSource::positionUpdated, this,
                [this](const QGeoPositionInfo &info) { reportLocation(info.coordinate()); });
            connect(m_source, &QGeoPositionInfoSource::errorOccurred, this,
                [this](QGeoPositionInfoSource::Error e) { reportError(errorFor(e)); });
        }
    }
    if (!m_source) {
        // The plugin list promised a source that could not be made: report it as the
        // platform would, after the start returns.
        Clock::instance().schedule(
            0, [this] { reportError(errorFor(QGeoPositionInfoSource::UnknownSourceError)); }, this);
        return;
    }
    m_source->startUpdates();
}

void SystemLocationManager::stopUpdatingLocation()
{
    // The source is stopped but not deleted, ready for the next start.
    setUpdating(false);
    if (m_source)
        m_source->stopUpdates();
}

} // namespace Platform

#include "DeviceInfo.h"

#include "SettingsStore.h"

#include <QLocale>
#include <QNetworkInterface>
#include <QSysInfo>
#include <QUuid>
#include <QVersionNumber>

namespace Platform {

namespace {
const QString kAdvertisingIdentifierKey = QStringLiteral("ZVInstallIdentifier");
}

DeviceInfo &DeviceInfo::current()
{
    static DeviceInfo info;
    return info;
}

DeviceInfo::DeviceInfo()
    : m_bundleIdentifier(QStringLiteral("com.zelvo.client"))
    , m_buildVersion(QStringLiteral("1.0.0"))
    , m_model(QStringLiteral("Linux Desktop"))
    , m_systemVersion(QSysInfo::productVersion())
{
    const QLocale locale = QLocale::system();
    m_localeCountry = QLocale::territoryToCode(locale.territory());
    for (const QString &lang : locale.uiLanguages())
        m_preferredLanguages << lang;
    if (m_preferredLanguages.isEmpty())
        m_preferredLanguages << QStringLiteral("zh-Hans");
}

QString DeviceInfo::advertisingIdentifier() const
{
    SettingsStore &store = SettingsStore::standard();
    // Every request carries the identifier: read the store once per settings file, not per call.
    if (!m_advertisingIdentifier.isEmpty() && m_identifierStore == store.filePath())
        return m_advertisingIdentifier;
    QString id = store.stringForKey(kAdvertisingIdentifierKey);
    if (QUuid::fromString(id).isNull()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        store.setValue(kAdvertisingIdentifierKey, id);
        store.flush();
    }
    m_advertisingIdentifier = id;
    m_identifierStore = store.filePath();
    return id;
}

QString DeviceInfo::macAddress() const
{
    const QNetworkInterface en0 = QNetworkInterface::interfaceFromName(QStringLiteral("en0"));
    if (!en0.isValid())
        return {};
    QString mac = en0.hardwareAddress().remove(QLatin1Char(':')).toUpper();
    return mac.size() == 12 ? mac : QString();
}

QString DeviceInfo::deviceIdentifier() const
{
    const QVersionNumber version = QVersionNumber::fromString(m_systemVersion);
    if (!version.isNull() && version < QVersionNumber(7, 0)) {
        const QString mac = macAddress();
        if (!mac.isEmpty())
            return mac;
    }
    return advertisingIdentifier();
}

} // namespace Platform

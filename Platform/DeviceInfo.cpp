/*
 * Describes the device and client: fixed app strings and system values are read once, when the
 * shared object is built, while the install identifier is fetched on demand from the settings
 * store and remembered together with the file path it came from.
 */
#include "DeviceInfo.h"

#include "SettingsStore.h"

#include <QLocale>
#include <QSysInfo>
#include <QUuid>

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
    // Empty when the system locale names no territory.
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
    // Missing or malformed text parses to a null UUID and is replaced. The stored form, upper case
    // without braces, parses again on the next run, so the identifier stays the same.
    if (QUuid::fromString(id).isNull()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        store.setValue(kAdvertisingIdentifierKey, id);
        store.flush();
    }
    m_advertisingIdentifier = id;
    m_identifierStore = store.filePath();
    return id;
}

} // namespace Platform

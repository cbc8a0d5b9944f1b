#pragma once

#include <QString>
#include <QStringList>

namespace Platform {

// Facts about the device and the installed app that the client reports to the service.
// Tests may override any of them.
class DeviceInfo {
public:
    static DeviceInfo &current();

    QString bundleIdentifier() const { return m_bundleIdentifier; }
    QString buildVersion() const { return m_buildVersion; }
    QString model() const { return m_model; }
    QString systemVersion() const { return m_systemVersion; }
    QString localeCountry() const { return m_localeCountry; }
    QStringList preferredLanguages() const { return m_preferredLanguages; }

    // Stands in for the phone's advertising identifier: a random UUID made once per install
    // and kept in the settings store, upper-case, 36 characters.
    QString advertisingIdentifier() const;
    // The "en0" interface's hardware address, 12 upper-case hex digits; none where there is no
    // such interface.
    QString macAddress() const;
    // What tells this device apart to the service: before system version 7.0 the MAC address
    // (the per-install identifier when none can be read), from 7.0 on the advertising identifier.
    QString deviceIdentifier() const;

    void setBundleIdentifier(const QString &v) { m_bundleIdentifier = v; }
    void setBuildVersion(const QString &v) { m_buildVersion = v; }
    void setModel(const QString &v) { m_model = v; }
    void setSystemVersion(const QString &v) { m_systemVersion = v; }
    void setLocaleCountry(const QString &v) { m_localeCountry = v; }
    void setPreferredLanguages(const QStringList &v) { m_preferredLanguages = v; }

private:
    DeviceInfo();

    QString m_bundleIdentifier;
    QString m_buildVersion;
    QString m_model;
    QString m_systemVersion;
    QString m_localeCountry;
    QStringList m_preferredLanguages;
    mutable QString m_advertisingIdentifier;
    mutable QString m_identifierStore;
};

} // namespace Platform

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

namespace Platform {

// The per-user settings store (an INI file under the XDG config directory): text key to text,
// number, bytes or date. Not for secrets: those go to the CredentialStore.
class SettingsStore {
public:
    static SettingsStore &standard();

    // Points the standard store at another file (tests, or a second profile).
    static void setFilePath(const QString &path);
    QString filePath() const;

    bool contains(const QString &key) const;
    QVariant value(const QString &key) const; // invalid when absent
    QString stringForKey(const QString &key) const; // empty when absent
    QByteArray dataForKey(const QString &key) const; // empty unless the stored value is bytes
    bool isData(const QString &key) const;
    qint64 integerForKey(const QString &key) const; // 0 when absent or not a number
    QDateTime dateForKey(const QString &key) const; // invalid unless the stored value is a date

    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    void flush();

private:
    explicit SettingsStore(const QString &path);
    std::unique_ptr<QSettings> m_settings;
};

} // namespace Platform

/*
 * Keeps typed settings in an INI file through one process-wide store, created on first use. Reads
 * pass through value(), and the typed getters then check the stored type, so bytes never come back
 * as text or a number. Writes go to QSettings, which may hold them in memory until flush() or its
 * own later sync.
 */
#include "SettingsStore.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include "Profile.h"

namespace Platform {

namespace {
std::unique_ptr<SettingsStore> &standardStore()
{
    static std::unique_ptr<SettingsStore> store;
    return store;
}

QString defaultPath()
{
    // A non-empty environment value is used whole as the file path, with no profile name added.
    const QByteArray env = qgetenv("ZELVO_SETTINGS_FILE");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config");
    return dir + QStringLiteral("/zelvo/") + Profile::qualified(QStringLiteral("zelvo")) + QStringLiteral(".ini");
}
} // namespace

SettingsStore::SettingsStore(const QString &path)
    : m_settings(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
}

SettingsStore &SettingsStore::standard()
{
    auto &store = standardStore();
    if (!store)
        store.reset(new SettingsStore(defaultPath()));
    return *store;
}

void SettingsStore::setFilePath(const QString &path)
{
    auto &store = standardStore();
    if (store)
        store->flush();
    // This destroys the old store, so a reference taken earlier from standard() must not be used
    // afterwards; call standard() again.
    store.reset(new SettingsStore(path));
}

QString SettingsStore::filePath() const
{
    return m_settings->fileName();
}

bool SettingsStore::contains(const QString &key) const
{
    return m_settings->contains(key);
}

QVariant SettingsStore::value(const QString &key) const
{
    return m_settings->value(key);
}

QString SettingsStore::stringForKey(const QString &key) const
{
    const QVariant v = value(key);
    // Bytes give an empty string here, the same as an absent key; isData() tells the two apart.
    if (!v.isValid() || v.typeId() == QMetaType::QByteArray)
        return {};
    return v.toString();
}

QByteArray SettingsStore::dataForKey(const QString &key) const
{
    const QVariant v = value(key);
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

bool SettingsStore::isData(const QString &key) const
{
    return value(key).typeId() == QMetaType::QByteArray;
}

qint64 SettingsStore::integerForKey(const QString &key) const
{
    const QVariant v = value(key);
    if (!v.isValid() || v.typeId() == QMetaType::QByteArray)
        return 0;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok)
        return n;
    // INI files keep numbers as text; "true" stands for 1.
    const QString s = v.toString().trimmed();
    if (s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return 1;
    // Text with a fraction fails the integer parse and is cut toward zero here: "2.7" gives 2,
    // while "false" parses as neither and gives 0.
    const double d = s.toDouble(&ok);
    return ok ? qint64(d) : 0;
}

QDateTime SettingsStore::dateForKey(const QString &key) const
{
    const QVariant v = value(key);
    // Only a stored date-time counts; text that looks like a date is not parsed.
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime() : QDateTime();
}

void SettingsStore::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
}

void SettingsStore::remove(const QString &key)
{
    m_settings->remove(key);
}

void SettingsStore::flush()
{
    m_settings->sync();
}

} // namespace Platform

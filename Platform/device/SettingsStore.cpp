/*
 * Keeps one settings object for the whole process over an INI file, and reads typed values back
 * out of it. The path is ZELVO_SETTINGS_FILE when that is set, else a file in the client's folder
 * under the user's config location. The file is created for the owner alone before QSettings opens
 * it. The typed getters start from value() and keep bytes apart from text and numbers, so a key of
 * the wrong kind reads as empty, zero or invalid.
 */
#include "SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "Profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {
std::unique_ptr<SettingsStore> &standardStore()
{
    static std::unique_ptr<SettingsStore> store;
    return store;
}

QString defaultFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config");
    return dir + QStringLiteral("/zelvo");
}

QString defaultPath()
{
    const QByteArray env = qgetenv("ZELVO_SETTINGS_FILE");
    // Taken as the whole file path: neither the default folder nor the profile's name is added to
    // it.
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return defaultFolder() + QLatin1Char('/') + Profile::qualified(QStringLiteral("zelvo")) + QStringLiteral(".ini");
}

constexpr QFileDevice::Permissions OwnerFolder
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// The file holds the account number and the live push token: the owner's alone. A folder made
// here, and the client's own settings folder, are too (another folder named by a setting,
// such as a test's, is left as it is). Rewrites keep the file's mode.
void makeOwnerOnly(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (QDir().mkpath(folder))
            QFile::setPermissions(folder, OwnerFolder);
    } else if (QFileInfo(folder).canonicalFilePath() == QFileInfo(defaultFolder()).canonicalFilePath()) {
        QFile::setPermissions(folder, OwnerFolder);
    }
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());
    // Creating the file here gives it mode 0600 from its first moment. There is no O_TRUNC, so
    // settings already in the file survive; the chmod below is for such a file, since open()
    // applies the mode only when it creates.
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    ::chmod(file.constData(), 0600);
}
} // namespace

SettingsStore::SettingsStore(const QString &path)
{
    // Must come before QSettings, which would otherwise create the file with the process's default
    // mode.
    makeOwnerOnly(path);
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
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
    // Pending writes reach the old file before its store is destroyed. A reference taken from
    // standard() earlier dangles after the reset below.
    if (store)
        store->flush();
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
    // Bytes are not decoded as text: the caller gets an empty string and can use dataForKey().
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
    // Text such as "3.7" fails as a whole number above, is read as a double here and cut to 3;
    // "abc" fails both ways and gives 0.
    const double d = s.toDouble(&ok);
    return ok ? qint64(d) : 0;
}

QDateTime SettingsStore::dateForKey(const QString &key) const
{
    const QVariant v = value(key);
    // Text that merely looks like a date is not parsed.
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

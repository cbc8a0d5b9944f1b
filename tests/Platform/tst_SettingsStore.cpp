// The settings file holds the account number and the live push token: owner-only.
#include "SettingsStore.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {
// Gives only the permission bits: a regular file's st_mode of 0100600 masked with 0777 is 0600. A
// failed stat gives -1, which no real mode equals, so a missing file fails the comparison.
int mode(const QString &path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}
} // namespace

class tst_SettingsStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }

    void newFileAndFolderAreOwnerOnly()
    {
        QTemporaryDir root;
        // Only the root exists at this point; the zelvo folder has to come from the store, so its
        // mode is the store's doing.
        const QString path = root.filePath(QStringLiteral("zelvo/settings.ini"));
        Platform::SettingsStore::setFilePath(path);
        Platform::SettingsStore::standard().setValue(QStringLiteral("ZVUserName"), QStringLiteral("13800000001"));
        // The mode is read from disk, so the value has to be written out first.
        Platform::SettingsStore::standard().flush();
        QCOMPARE(mode(path), 0600);
        QCOMPARE(mode(root.filePath(QStringLiteral("zelvo"))), 0700);
    }

    void readableFileIsTightenedAndStaysSo()
    {
        QTemporaryDir root;
        const QString path = root.filePath(QStringLiteral("settings.ini"));
        {
            // The inner scope closes the file, putting its bytes on disk before the store opens
            // it.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("[General]\nZVUserName=13800000002\n");
        }
        // Set explicitly because the mode a new file gets depends on the umask.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        Platform::SettingsStore::setFilePath(path);
        // Checked before any read or write through the store: setting the path alone must tighten
        // the file.
        QCOMPARE(mode(path), 0600);
        auto &store = Platform::SettingsStore::standard();
        QCOMPARE(store.stringForKey(QStringLiteral("ZVUserName")), QStringLiteral("13800000002"));
        // A rewrite (a new file put in place) keeps the mode.
        store.setValue(QStringLiteral("ZVPushToken"), QStringLiteral("abc"));
        store.flush();
        QCOMPARE(mode(path), 0600);
    }
};

QTEST_MAIN(tst_SettingsStore)
#include "tst_SettingsStore.moc"

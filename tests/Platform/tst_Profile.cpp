// A named client keeps its settings, secrets, pictures and hand-over socket apart.
#include "ImageCache.h"
#include "Profile.h"
#include "TestEnvironment.h"
#include "UrlSchemeRouter.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

class tst_Profile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }
    // The name is shared by the whole process, so a row that sets one would otherwise change the
    // next row's result.
    void cleanup() { Platform::Profile::setName(QString()); }

    void arguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("name");
        QTest::newRow("none") << QStringList { "zelvo", "--position", "31,121" } << true << "";
        QTest::newRow("separate") << QStringList { "zelvo", "--profile", "bob_2" } << true << "bob_2";
        QTest::newRow("joined") << QStringList { "zelvo", "--profile=alice" } << true << "alice";
        // The name becomes part of a folder name, as the cache check below shows, so text that
        // reads as a path is refused.
        QTest::newRow("a path") << QStringList { "zelvo", "--profile", "../x" } << false << "";
        QTest::newRow("missing") << QStringList { "zelvo", "--profile" } << false << "";
        // Every letter here is allowed, which leaves the length of 33 as the only reason to refuse
        // it.
        QTest::newRow("too long") << QStringList { "zelvo", "--profile", QString(33, QLatin1Char('a')) } << false << "";
    }
    void arguments()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, ok);
        QFETCH(QString, name);
        QString error;
        QCOMPARE(Platform::Profile::applyArguments(args, &error), ok);
        // An error text is given exactly when the arguments are refused, and the name then stays
        // empty.
        QCOMPARE(error.isEmpty(), ok);
        QCOMPARE(Platform::Profile::name(), name);
    }

    void namedClientKeepsItsOwnPlaces()
    {
        // The hand-over socket lives in the session's private runtime folder; a run without
        // one (ctest from a plain shell) gets a folder of its own.
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        // A runtime folder is expected to be open to its owner alone.
        QVERIFY(QFile::setPermissions(
            runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        // An unset variable and an empty one both read as an empty array, so whether it was set
        // has to be noted separately.
        const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        // A failed check returns from the function at once; the guard puts the environment back on
        // that way out too.
        const auto restore = qScopeGuard([&] {
            if (hadRuntime)
                qputenv("XDG_RUNTIME_DIR", savedRuntime);
            else
                qunsetenv("XDG_RUNTIME_DIR");
        });

        // Both default places have to be read before setName(), which changes what the same calls
        // return.
        const QString defaultCache = Platform::ImageCache::cacheDirectory();
        const QString defaultSocket
            = Platform::UrlSchemeRouter::defaultServerName(Platform::Profile::qualified(QStringLiteral("zelvo")));
        Platform::Profile::setName(QStringLiteral("bob"));
        QCOMPARE(Platform::Profile::qualified(QStringLiteral("zelvo")), QStringLiteral("zelvo-bob"));
        QCOMPARE(Platform::ImageCache::cacheDirectory(), defaultCache + QStringLiteral("-bob"));
        QVERIFY(Platform::UrlSchemeRouter::defaultServerName(Platform::Profile::qualified(QStringLiteral("zelvo")))
            != defaultSocket);
    }
};

QTEST_MAIN(tst_Profile)
#include "tst_Profile.moc"

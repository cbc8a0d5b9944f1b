/*
 * Checks that plain settings reach the settings file, that tokens go to the keyring and stay out
 * of that file, and that a missing or locked keyring does not hold up the caller. Values are
 * written through ZVSettings and read back from the file's bytes or through a new CredentialStore,
 * so that a value held in memory cannot pass for a stored one. The tests share one set of stores,
 * which is why init() removes the keys before each of them. Two cases need another environment and
 * start this program again as a child process. ZV_CREDENTIAL_CHILD tells such a child apart, and
 * the parent judges it by exit code and output.
 */
#include "CredentialStore.h"
#include "SettingsStore.h"
#include "TestEnvironment.h"
#include "ZVSettings.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimeZone>

// Settings and secrets against the real stores: the INI file of the settings store and the
// Secret Service of the test session.
class tst_ZVSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void firstLaunch();
    void registerDefaultsKeepsChoices();
    void loginThenLogout();
    void secretsStayOutOfTheSettingsFile_data();
    void secretsStayOutOfTheSettingsFile();
    void emptyTokenReadsAsAbsent();
    void keyNames();
    void valueKinds();
    void serverTimeAddition();
    void noCredentialStoreKeepsSecretsInMemory();
    // The two child slots skip themselves unless the environment variable set by their parent test
    // is present, so an ordinary run passes over them.
    void memoryFallbackChild();
    void lockedKeyringNeverHoldsTheCaller();
    void lockedKeyringChild();

private:
    QByteArray settingsFileBytes();
    void clearAll();
};

void tst_ZVSettings::initTestCase()
{
    ZVTest::useFreshEnvironment();
    // A child runs without a bus or is about to lock its keyring, so the demand for a working
    // keyring below must not apply to it.
    if (qEnvironmentVariableIsSet("ZV_CREDENTIAL_CHILD"))
        return;
    // The store finds out by use whether it is available; memoryFallbackChild has to wait for that
    // answer. So one lookup is made before isAvailable() is asked, and its result does not matter.
    Platform::CredentialStore::standard().contains(QStringLiteral("probe"));
    QVERIFY2(Platform::CredentialStore::standard().isAvailable(),
        "no Secret Service: run the tests through scripts/with-test-session.sh");
}

void tst_ZVSettings::clearAll()
{
    // A test that writes a key missing from this list has to remove it itself, as
    // secretsStayOutOfTheSettingsFile does. Otherwise the value reaches the tests after it.
    const QStringList keys { ZVSettings::ZVUID, ZVSettings::ZVTOKEN, ZVSettings::ZVUSERNAME, ZVSettings::ZVNeedNotif,
        ZVSettings::ZVNeedSound, ZVSettings::ZVNeedShock, ZVSettings::pToken, ZVSettings::TTpToken,
        ZVSettings::serverTimeAddition, ZVSettings::UserID(ZVSettings::SinaWeibo),
        ZVSettings::AccessToken(ZVSettings::SinaWeibo), ZVSettings::ExpirationDate(ZVSettings::SinaWeibo) };
    for (const QString &key : keys)
        ZVSettings::remove(key);
    ZVSettings::flush();
}

void tst_ZVSettings::init()
{
    clearAll();
}

// Flushes first, so that pending writes are in the bytes. A file that cannot be opened gives an
// empty array, in which a search for a secret finds nothing; a caller that checks for absence
// should first look for something that must be there.
QByteArray tst_ZVSettings::settingsFileBytes()
{
    ZVSettings::flush();
    QFile file(Platform::SettingsStore::standard().filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void tst_ZVSettings::firstLaunch()
{
    QVERIFY(!ZVSettings::isLoggedIn());
    QCOMPARE(ZVSettings::token(), QString());
    // token() turns a missing value into an empty string; value() keeps the difference and answers
    // with an invalid QVariant.
    QVERIFY(!ZVSettings::value(ZVSettings::ZVTOKEN).isValid());
    // An unset integer reads as 0, so the flags count as off until registerDefaults() has stored 1
    // for them.
    QCOMPARE(ZVSettings::integerForKey(ZVSettings::ZVNeedShock), 0);

    ZVSettings::registerDefaults();
    for (const QString &flag : { ZVSettings::ZVNeedNotif, ZVSettings::ZVNeedSound, ZVSettings::ZVNeedShock })
        QCOMPARE(ZVSettings::integerForKey(flag), 1);
    QVERIFY(!ZVSettings::contains(ZVSettings::ZVUID));
}

void tst_ZVSettings::registerDefaultsKeepsChoices()
{
    // A stored 0 reads the same as no value at all. The defaults therefore have to go by whether
    // the key exists, or they would turn this choice back on.
    ZVSettings::setValue(ZVSettings::ZVNeedSound, 0);
    ZVSettings::registerDefaults();
    QCOMPARE(ZVSettings::integerForKey(ZVSettings::ZVNeedSound), 0);
    QCOMPARE(ZVSettings::integerForKey(ZVSettings::ZVNeedNotif), 1);
}

void tst_ZVSettings::loginThenLogout()
{
    // Planted before the login with the value 0, so that the 1 read after storeLogin() can only
    // come from the login.
    ZVSettings::setValue(ZVSettings::ZVNeedShock, 0);
    // Six bytes: two control bytes and four letters. They come back unchanged further down only if
    // the value is kept as bytes.
    ZVSettings::setValue(ZVSettings::pToken, QByteArray("\x01\x02push", 6));
    ZVSettings::setValue(ZVSettings::UserID(ZVSettings::SinaWeibo), QStringLiteral("weibo-1"));
    ZVSettings::setValue(ZVSettings::AccessToken(ZVSettings::SinaWeibo), QStringLiteral("weibo-secret"));
    ZVSettings::setServerTimeAddition(30);

    ZVSettings::storeLogin(QStringLiteral("1001"), QStringLiteral("tok-abc"), QStringLiteral("13800138000"));
    QVERIFY(ZVSettings::isLoggedIn());
    QCOMPARE(ZVSettings::uid(), QStringLiteral("1001"));
    QCOMPARE(ZVSettings::token(), QStringLiteral("tok-abc"));
    QCOMPARE(ZVSettings::username(), QStringLiteral("13800138000"));
    QCOMPARE(ZVSettings::integerForKey(ZVSettings::ZVNeedShock), 1); // login resets the flags

    // Read back from the keyring itself, not from this run's memory.
    Platform::CredentialStore fresh(Platform::CredentialStore::standard().serviceName());
    QCOMPARE(fresh.value(ZVSettings::ZVTOKEN), QStringLiteral("tok-abc"));

    // Switched off again after the login, so that the 0 read after logout() shows that logging out
    // leaves the flags alone.
    ZVSettings::setValue(ZVSettings::ZVNeedShock, 0);
    ZVSettings::logout();
    QVERIFY(!ZVSettings::isLoggedIn());
    QCOMPARE(ZVSettings::token(), QString());
    // Uses another new store object instead of fresh, which has already read the token and could
    // answer from what it knows.
    QVERIFY(!Platform::CredentialStore(fresh.serviceName()).contains(ZVSettings::ZVTOKEN));

    // Everything else stays.
    QCOMPARE(ZVSettings::username(), QStringLiteral("13800138000"));
    QCOMPARE(ZVSettings::integerForKey(ZVSettings::ZVNeedShock), 0);
    QCOMPARE(ZVSettings::integerForKey(ZVSettings::ZVNeedNotif), 1);
    QCOMPARE(ZVSettings::dataForKey(ZVSettings::pToken), QByteArray("\x01\x02push", 6));
    QCOMPARE(ZVSettings::serverTimeAdditionValue(), 30);
    QCOMPARE(ZVSettings::stringForKey(ZVSettings::UserID(ZVSettings::SinaWeibo)), QStringLiteral("weibo-1"));
    QCOMPARE(ZVSettings::stringForKey(ZVSettings::AccessToken(ZVSettings::SinaWeibo)), QStringLiteral("weibo-secret"));

    // A new launch keeps the flags as the user left them.
    ZVSettings::registerDefaults();
    QCOMPARE(ZVSettings::integerForKey(ZVSettings::ZVNeedShock), 0);
}

void tst_ZVSettings::secretsStayOutOfTheSettingsFile_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("login token") << ZVSettings::ZVTOKEN;
    QTest::newRow("Sina Weibo token") << ZVSettings::AccessToken(ZVSettings::SinaWeibo);
    QTest::newRow("Tencent token") << ZVSettings::AccessToken(ZVSettings::TencentOAuth);
}

void tst_ZVSettings::secretsStayOutOfTheSettingsFile()
{
    QFETCH(QString, key);
    // The key in the text makes the secret differ from row to row, and the last two characters
    // test non-ASCII text on its way through the keyring. The file is searched for the ASCII part,
    // which would be found even if the rest were written in escaped form.
    const QString secret = QStringLiteral("s3cret-%1-令牌").arg(key);
    QVERIFY(ZVSettings::isSecret(key));
    // A plain setting goes along so that the file has known content; without it, an empty or wrong
    // file would pass the checks for absence.
    ZVSettings::setValue(ZVSettings::ZVUID, QStringLiteral("1"));
    ZVSettings::setValue(key, secret);
    QCOMPARE(ZVSettings::stringForKey(key), secret);
    QCOMPARE(ZVSettings::value(key).toString(), secret);

    const QByteArray ini = settingsFileBytes();
    QVERIFY(ini.contains("ZVUID")); // the file is really the one written
    QVERIFY(!ini.contains(key.toUtf8()));
    QVERIFY(!ini.contains("s3cret"));
    QVERIFY(!Platform::SettingsStore::standard().contains(key));

    Platform::CredentialStore fresh(Platform::CredentialStore::standard().serviceName());
    QCOMPARE(fresh.value(key), secret);
    ZVSettings::remove(key);
    QVERIFY(!Platform::CredentialStore(fresh.serviceName()).contains(key));
}

void tst_ZVSettings::emptyTokenReadsAsAbsent()
{
    // An empty string is still a stored value: the key exists, although token() gives the same
    // answer as for a missing one.
    ZVSettings::setValue(ZVSettings::ZVTOKEN, QString());
    QVERIFY(ZVSettings::contains(ZVSettings::ZVTOKEN));
    QCOMPARE(ZVSettings::token(), QString());
    ZVSettings::setValue(ZVSettings::ZVTOKEN, QVariant()); // setting nothing removes
    QVERIFY(!ZVSettings::contains(ZVSettings::ZVTOKEN));
    // Logged in needs a non-empty uid.
    ZVSettings::setValue(ZVSettings::ZVUID, QString());
    // The key is present here but empty, so a check for its existence alone would wrongly report a
    // login.
    QVERIFY(!ZVSettings::isLoggedIn());
}

void tst_ZVSettings::keyNames()
{
    // Stored values are found under these exact names. A change to the pattern would leave the
    // values of existing users out of reach.
    QCOMPARE(ZVSettings::UserID(ZVSettings::SinaWeibo), QStringLiteral("UserID_SinaWeibo"));
    QCOMPARE(ZVSettings::AccessToken(ZVSettings::TencentOAuth), QStringLiteral("AccessToken_TencentOAuth"));
    QCOMPARE(ZVSettings::ExpirationDate(ZVSettings::SinaWeibo), QStringLiteral("ExpirationDate_SinaWeibo"));
    // Of the three keys per platform just the access token is secret; the user id and the expiry
    // date go into the plain file.
    QVERIFY(!ZVSettings::isSecret(ZVSettings::UserID(ZVSettings::SinaWeibo)));
    QVERIFY(!ZVSettings::isSecret(ZVSettings::ExpirationDate(ZVSettings::SinaWeibo)));
    QVERIFY(!ZVSettings::isSecret(ZVSettings::ZVUID));
}

void tst_ZVSettings::valueKinds()
{
    // Push registration: bytes under both keys, or the empty text when it failed.
    const QByteArray push("\x00\xff\x10token", 8);
    // Eight bytes with a zero in front and 0xff after it. Treated as a C string this would be
    // empty, and as text it would not survive.
    ZVSettings::setValue(ZVSettings::TTpToken, push);
    QVERIFY(ZVSettings::isData(ZVSettings::TTpToken));
    QCOMPARE(ZVSettings::dataForKey(ZVSettings::TTpToken), push);
    // The text replaces the bytes under the same key. Reading it as data then gives nothing, while
    // contains() still tells a failed registration from one that was never tried.
    ZVSettings::setValue(ZVSettings::TTpToken, QString());
    QVERIFY(!ZVSettings::isData(ZVSettings::TTpToken));
    QVERIFY(ZVSettings::dataForKey(ZVSettings::TTpToken).isEmpty());
    QVERIFY(ZVSettings::contains(ZVSettings::TTpToken));

    const QDateTime expires(QDate(2027, 3, 1), QTime(12, 0), QTimeZone::utc());
    ZVSettings::setValue(ZVSettings::ExpirationDate(ZVSettings::SinaWeibo), expires);
    ZVSettings::flush();
    QCOMPARE(
        Platform::SettingsStore::standard().dateForKey(ZVSettings::ExpirationDate(ZVSettings::SinaWeibo)), expires);
}

void tst_ZVSettings::serverTimeAddition()
{
    QCOMPARE(ZVSettings::serverTimeAdditionValue(), 0);
    // The addition is signed, so a negative one must come back with its sign; a missing one reads
    // as 0.
    ZVSettings::setServerTimeAddition(-60);
    QCOMPARE(ZVSettings::serverTimeAdditionValue(), -60);
    QCOMPARE(ZVSettings::integerForKey(ZVSettings::serverTimeAddition), -60);
}

// Without any Secret Service, the token lives in memory for the run and one line says so.
void tst_ZVSettings::noCredentialStoreKeepsSecretsInMemory()
{
    // The bus address comes from the environment and the bus connection is shared within a
    // process, so this case gets a process of its own with an address where nothing listens.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZV_CREDENTIAL_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/zelvo-bus"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The argument names the one test function to run; initTestCase still runs before it.
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("memoryFallbackChild") });
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    // A QTest program exits with its number of failures, so 0 means that all went well. Otherwise
    // the child's output becomes the failure text.
    QVERIFY2(child.exitCode() == 0, output.constData());
    // The child stores two secrets, one before and one after the failure is known, and still a
    // single line may report it.
    QCOMPARE(output.count("credential store unavailable"), 1);
    QVERIFY(!output.contains("child-secret"));
}

void tst_ZVSettings::memoryFallbackChild()
{
    if (!qEnvironmentVariableIsSet("ZV_CREDENTIAL_CHILD"))
        QSKIP("runs only as the child of noCredentialStoreKeepsSecretsInMemory");
    ZVSettings::storeLogin(QStringLiteral("2"), QStringLiteral("child-secret"), QStringLiteral("139"));
    // The writes fail in the background; the secret is readable at once all the same.
    QCOMPARE(ZVSettings::token(), QStringLiteral("child-secret"));
    // Keeps the event loop running until the background write has failed. The checks after it
    // cover the state in which the store knows that it has no keyring.
    QTRY_VERIFY(!Platform::CredentialStore::standard().isAvailable());
    QCOMPARE(ZVSettings::token(), QStringLiteral("child-secret"));
    ZVSettings::setValue(ZVSettings::AccessToken(ZVSettings::SinaWeibo), QStringLiteral("child-secret-2"));
    QCOMPARE(
        ZVSettings::stringForKey(ZVSettings::AccessToken(ZVSettings::SinaWeibo)), QStringLiteral("child-secret-2"));
    QVERIFY(!settingsFileBytes().contains("child-secret"));
    ZVSettings::logout();
    QCOMPARE(ZVSettings::token(), QString());
}

// A locked keyring whose unlock prompt nobody answers (it waits on a display of its own): login
// and the launch read go on at once; the secret lives in memory for the run. Runs in a test
// session of its own, since locking the shared keyring would hold every other test.
void tst_ZVSettings::lockedKeyringNeverHoldsTheCaller()
{
    if (qEnvironmentVariableIsEmpty("ZV_X11_DISPLAY"))
        QSKIP("the unlock prompt needs an X display to wait on (scripts/with-test-session.sh starts one)");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The variables of the present session are dropped, so that the script sets up a new one
    // instead of taking this one as given.
    env.remove(QStringLiteral("ZV_IN_TEST_SESSION"));
    env.remove(QStringLiteral("ZV_X11_DISPLAY"));
    env.insert(QStringLiteral("ZV_CREDENTIAL_CHILD"), QStringLiteral("locked"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("bash"),
        { QStringLiteral(ZV_SOURCE_DIR "/scripts/with-test-session.sh"), QCoreApplication::applicationFilePath(),
            QStringLiteral("lockedKeyringChild") });
    QVERIFY(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    // The child's own verdict lines, not the bus's chatter.
    QByteArray verdict;
    for (const QByteArray &line : output.split('\n'))
        if (line.startsWith("FAIL!") || line.startsWith("   Loc:") || line.startsWith("PASS"))
            verdict += line + '\n';
    QVERIFY2(child.exitCode() == 0, verdict.constData());
    // An exit code of 0 is not enough, because a skipped test also ends with it. The PASS line
    // proves that the child slot ran to its end.
    QVERIFY2(verdict.contains("PASS   : tst_ZVSettings::lockedKeyringChild()"), verdict.constData());
    QVERIFY(!output.contains("child-secret"));
}

void tst_ZVSettings::lockedKeyringChild()
{
    // Tests for the exact value, since the other child test sets the same variable to 1.
    if (qEnvironmentVariable("ZV_CREDENTIAL_CHILD") != QStringLiteral("locked"))
        QSKIP("runs only as the child of lockedKeyringNeverHoldsTheCaller");
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The keyring's prompt (started by the bus) shows on this session's own X server.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    // The new display reaches only services that the bus starts afterwards, so this call has to
    // come before the first one to the keyring.
    QDBusInterface dbus(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), bus);
    const QMap<QString, QString> display { { QStringLiteral("DISPLAY"), qEnvironmentVariable("ZV_X11_DISPLAY") } };
    QVERIFY(dbus.call(QStringLiteral("UpdateActivationEnvironment"), QVariant::fromValue(display)).type()
        != QDBusMessage::ErrorMessage);
    QDBusInterface secrets(QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), bus);
    // Lock takes object paths, so the alias is first resolved to the collection it stands for.
    const QDBusReply<QDBusObjectPath> collection = secrets.call(QStringLiteral("ReadAlias"), QStringLiteral("default"));
    QVERIFY(collection.isValid());
    const QDBusMessage locked
        = secrets.call(QStringLiteral("Lock"), QVariant::fromValue(QList<QDBusObjectPath> { collection.value() }));
    QVERIFY2(locked.type() != QDBusMessage::ErrorMessage, qPrintable(locked.errorMessage()));

    QElapsedTimer clock;
    clock.start();
    ZVSettings::storeLogin(QStringLiteral("3"), QStringLiteral("child-secret"), QStringLiteral("13900000000"));
    // Answered from memory, since the write to the locked keyring cannot have gone through.
    QCOMPARE(ZVSettings::token(), QStringLiteral("child-secret"));
    QVERIFY2(clock.elapsed() < 500, qPrintable(QStringLiteral("login held the caller %1 ms").arg(clock.elapsed())));

    // The launch read of another run: answered with "absent" once the keyring has had its time.
    Platform::CredentialStore launch(Platform::CredentialStore::standard().serviceName());
    bool known = false;
    clock.restart();
    launch.prefetch({ ZVSettings::ZVTOKEN }, [&] { known = true; });
    QVERIFY(clock.elapsed() < 500);
    // Until the keyring has answered, the token reads as empty instead of making the caller wait.
    QCOMPARE(launch.value(ZVSettings::ZVTOKEN), QString());
    // prefetch() must report back even though the keyring gives no answer. Twice the time-out of
    // one call leaves room for that without waiting forever.
    QVERIFY(ZVTest::waitFor([&] { return known; }, 2 * Platform::CredentialStore::callTimeoutMs));
    QVERIFY(!launch.isAvailable());
    QCOMPARE(launch.value(ZVSettings::ZVTOKEN), QString());
}

QTEST_MAIN(tst_ZVSettings)
#include "tst_ZVSettings.moc"

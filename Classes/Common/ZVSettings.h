#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>

// The client's settings keys and the one access point for them. The login token and the
// social-service access tokens are secrets: they live only in the credential store, never in
// the settings file. Every other key goes to the settings store.
class ZVSettings {
public:
    ZVSettings() = delete;

    static inline const QString ZVUID = QStringLiteral("ZVUID");
    static inline const QString ZVTOKEN = QStringLiteral("ZVTOKEN");
    static inline const QString ZVUSERNAME = QStringLiteral("ZVUSERNAME");
    static inline const QString ZVNeedNotif = QStringLiteral("ZVNeedNotif");
    static inline const QString ZVNeedSound = QStringLiteral("ZVNeedSound");
    static inline const QString ZVNeedShock = QStringLiteral("ZVNeedShock");
    static inline const QString pToken = QStringLiteral("pToken");
    static inline const QString TTpToken = QStringLiteral("TTpToken");
    static inline const QString serverTimeAddition = QStringLiteral("serverTimeAddition");

    // Share targets' names for the per-service keys.
    static inline const QString SinaWeibo = QStringLiteral("SinaWeibo");
    static inline const QString TencentOAuth = QStringLiteral("TencentOAuth");

    static QString UserID(const QString &target); // "UserID_<target>"
    static QString AccessToken(const QString &target); // "AccessToken_<target>" (secret)
    static QString ExpirationDate(const QString &target); // "ExpirationDate_<target>"

    // Whether a key lives in the credential store rather than the settings file.
    static bool isSecret(const QString &key);

    static bool contains(const QString &key);
    static QVariant value(const QString &key); // invalid when absent
    static QString stringForKey(const QString &key); // empty when absent
    static QByteArray dataForKey(const QString &key); // empty unless the stored value is bytes
    static bool isData(const QString &key);
    static qint64 integerForKey(const QString &key); // 0 when absent
    static void setValue(const QString &key, const QVariant &value);
    static void remove(const QString &key);
    static void flush();

    // Logged in means ZVUID holds a non-empty text.
    static bool isLoggedIn();
    static QString uid();
    static QString token(); // empty when absent
    static QString username();

    // Device clock minus server clock, in seconds; 0 until a reply has told. (The key of the
    // same name holds it; hence the reader's longer name.)
    static qint64 serverTimeAdditionValue();
    static void setServerTimeAddition(qint64 seconds);

    // Launch: reads the secrets (login token, access tokens) from the credential store in the
    // background, so no later read waits for it; `done` runs once they are known.
    static void prefetchSecrets(std::function<void()> done = {});
    // While the launch read of the login token has not answered, a request to the service
    // would go without it (and find the session dead): such requests wait for it here.
    static bool isTokenPending();
    static void whenTokenKnown(QObject *context, std::function<void()> then);
    // Launch: each absent notification flag becomes true.
    static void registerDefaults();
    // A login or registration that succeeded, stored in its fixed order.
    static void storeLogin(const QString &uid, const QString &token, const QString &username);
    // Forgets the user (ZVUID and ZVTOKEN); everything else stays.
    static void logout();
};

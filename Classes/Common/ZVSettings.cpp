/*
 * Sends each settings key to one of two stores: isSecret picks the credential store for tokens,
 * and the settings store takes the rest. The login state is built on these keyed readers and
 * writers. Because the login token may still be loading at launch, code that needs it can queue in
 * whenTokenKnown, and prefetchSecrets releases that queue once the read has ended.
 */
#include "ZVSettings.h"

#include <QPointer>

#include "CredentialStore.h"
#include "SettingsStore.h"

namespace {

const QString accessTokenPrefix = QStringLiteral("AccessToken_");

Platform::SettingsStore &store()
{
    return Platform::SettingsStore::standard();
}

Platform::CredentialStore &secrets()
{
    return Platform::CredentialStore::standard();
}

} // namespace

QString ZVSettings::UserID(const QString &target)
{
    return QStringLiteral("UserID_") + target;
}

QString ZVSettings::AccessToken(const QString &target)
{
    return accessTokenPrefix + target;
}

QString ZVSettings::ExpirationDate(const QString &target)
{
    return QStringLiteral("ExpirationDate_") + target;
}

bool ZVSettings::isSecret(const QString &key)
{
    // The prefix match makes the access token of any target a secret, "AccessToken_SinaWeibo" for
    // example, without a list of targets.
    return key == ZVTOKEN || key.startsWith(accessTokenPrefix);
}

bool ZVSettings::contains(const QString &key)
{
    return isSecret(key) ? secrets().contains(key) : store().contains(key);
}

QVariant ZVSettings::value(const QString &key)
{
    // The contains check tells an absent secret (invalid QVariant) from a stored empty text.
    if (isSecret(key))
        return secrets().contains(key) ? QVariant(secrets().value(key)) : QVariant();
    return store().value(key);
}

QString ZVSettings::stringForKey(const QString &key)
{
    return isSecret(key) ? secrets().value(key) : store().stringForKey(key);
}

QByteArray ZVSettings::dataForKey(const QString &key)
{
    // Secrets are texts, never bytes.
    return isSecret(key) ? QByteArray() : store().dataForKey(key);
}

bool ZVSettings::isData(const QString &key)
{
    return !isSecret(key) && store().isData(key);
}

qint64 ZVSettings::integerForKey(const QString &key)
{
    // Secrets are stored as text, so the number is parsed here; text that is not a number gives 0.
    return isSecret(key) ? secrets().value(key).trimmed().toLongLong() : store().integerForKey(key);
}

void ZVSettings::setValue(const QString &key, const QVariant &value)
{
    // Setting nothing removes the key, as the platform store does.
    if (!value.isValid()) {
        remove(key);
        return;
    }
    if (isSecret(key))
        secrets().setValue(key, value.toString());
    else
        store().setValue(key, value);
}

void ZVSettings::remove(const QString &key)
{
    if (isSecret(key))
        secrets().remove(key);
    else
        store().remove(key);
}

void ZVSettings::flush()
{
    store().flush();
}

bool ZVSettings::isLoggedIn()
{
    return !uid().isEmpty();
}

QString ZVSettings::uid()
{
    return stringForKey(ZVUID);
}

QString ZVSettings::token()
{
    return stringForKey(ZVTOKEN);
}

QString ZVSettings::username()
{
    return stringForKey(ZVUSERNAME);
}

qint64 ZVSettings::serverTimeAdditionValue()
{
    return store().integerForKey(serverTimeAddition);
}

// An absent key reads as 0, so the contains check is what lets a first offset of 0 be stored.
void ZVSettings::setServerTimeAddition(qint64 seconds)
{
    // Every reply reports the offset; rewrite the settings file only when it changes.
    if (store().contains(serverTimeAddition) && store().integerForKey(serverTimeAddition) == seconds)
        return;
    store().setValue(serverTimeAddition, seconds);
}

namespace {
struct TokenWaiter {
    // Becomes null when the context object is destroyed, and its callback is then skipped.
    QPointer<QObject> context;
    std::function<void()> then;
};
QList<TokenWaiter> &tokenWaiters()
{
    static QList<TokenWaiter> waiters;
    return waiters;
}
void tokenKnown()
{
    // The queue is emptied before any callback runs, so a callback may queue again without
    // changing the list being walked, and a second call does not run the same waiters twice.
    const QList<TokenWaiter> waiters = std::exchange(tokenWaiters(), {});
    for (const TokenWaiter &w : waiters) {
        if (w.context)
            w.then();
    }
}
} // namespace

void ZVSettings::prefetchSecrets(std::function<void()> done)
{
    // Waiters run before `done`, so requests held back for the token go first.
    secrets().prefetch({ ZVTOKEN, AccessToken(SinaWeibo), AccessToken(TencentOAuth) }, [done = std::move(done)] {
        tokenKnown();
        if (done)
            done();
    });
    // Nothing to wait for (already known, or no keychain): let the waiters go.
    if (!isTokenPending())
        tokenKnown();
}

bool ZVSettings::isTokenPending()
{
    return secrets().isReading(ZVTOKEN);
}

void ZVSettings::whenTokenKnown(QObject *context, std::function<void()> then)
{
    // With the token known, `then` runs at once, inside this call, and `context` is not used.
    if (!isTokenPending()) {
        then();
        return;
    }
    tokenWaiters().append({ context, std::move(then) });
}

void ZVSettings::registerDefaults()
{
    // Only absent flags are written, so a flag the user switched off stays off at the next launch.
    for (const QString *flag : { &ZVNeedNotif, &ZVNeedSound, &ZVNeedShock }) {
        if (!store().contains(*flag))
            store().setValue(*flag, 1);
    }
}

// ZVUID is written after ZVTOKEN, because isLoggedIn looks only at ZVUID: it must not turn true
// while the new token is still unset. The three notification flags are switched on again at each
// login, whatever they were.
void ZVSettings::storeLogin(const QString &uid, const QString &token, const QString &username)
{
    setValue(ZVNeedNotif, 1);
    setValue(ZVNeedSound, 1);
    setValue(ZVNeedShock, 1);
    setValue(ZVTOKEN, token);
    setValue(ZVUID, uid);
    setValue(ZVUSERNAME, username);
}

// ZVUID goes first, the reverse of storeLogin, so the user never counts as logged in with the
// token already removed.
void ZVSettings::logout()
{
    remove(ZVUID);
    remove(ZVTOKEN);
}

/*
 * Keeps one row per number in sms_codes: issue() writes a keyed hash of a new code, check()
 * compares against it, and consume() empties the hash once the caller's action is done.
 * setSecret() has to come before issue() and check(), and the secret must stay the same in
 * between, or codes already sent stop matching. The number is both the row's key and part of the
 * hash, so callers must spell it the same way each time.
 */
#include "SmsCodes.h"

#include "ServiceClock.h"
#include "ServiceCrypto.h"
#include "ServiceDatabase.h"

#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

SmsCodes::SmsCodes(ServiceDatabase &db, const ServiceClock &clock)
    : m_db(db)
    , m_clock(clock)
{
}

// A file that exists but cannot be read, or is not exactly 32 bytes long, is an error and is not
// replaced: a new secret would invalidate the hashes already stored.
QByteArray SmsCodes::loadSecret(const QString &path, QString *error)
{
    constexpr int SecretBytes = 32;
    QFile file(path);
    if (file.exists()) {
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray secret = file.readAll();
            if (secret.size() == SecretBytes)
                return secret;
        }
        *error = QStringLiteral("cannot read the secret in %1").arg(path);
        return {};
    }
    // NewOnly makes the open fail if another process created the file since the test above, so
    // neither overwrites the other's secret. Permissions are narrowed before the bytes are
    // written, and flush() brings a write error out here.
    const QByteArray secret = ServiceCrypto::randomBytes(SecretBytes);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || file.write(secret) != SecretBytes
        || !file.flush()) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return {};
    }
    return secret;
}

// With the number inside the hash, the same code sent to two numbers is stored as two different
// values.
QByteArray SmsCodes::codeHash(const QString &number, const QString &code) const
{
    return QMessageAuthenticationCode::hash(
        (number + QLatin1Char(':') + code).toUtf8(), m_secret, QCryptographicHash::Sha256);
}

SmsCodes::Issue SmsCodes::issue(const QString &number, QString *code)
{
    const qint64 now = m_clock.nowMs();
    const QVariant lastSent
        = m_db.scalar(QStringLiteral("SELECT sent_time FROM sms_codes WHERE username = ?"), { number });
    // A number without a row passes. For a code sent at 100,000 ms, 159,999 is too soon and
    // 160,000 is allowed, the same edge the write below uses.
    if (lastSent.isValid() && now - lastSent.toLongLong() < ResendIntervalMs)
        return Issue::TooSoon;

    // Draws 0 to 999999 and pads with zeros, so 42 becomes "000042".
    const QString fresh
        = QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
    // The plain code is kept only in development, for /dev/sms on whichever instance asks.
    const QVariant plain = m_remember ? QVariant(fresh) : QVariant(QMetaType(QMetaType::QString));
    // The minute is checked again in the write itself, so two requests racing (on two
    // instances, say) send one code between them.
    const auto stored = m_db.exec(
        QStringLiteral("INSERT INTO sms_codes (username, code_hash, sent_time, expire_time, wrong_tries, dev_code) "
                       "VALUES (?, ?, ?, ?, 0, ?) ON CONFLICT (username) DO UPDATE SET code_hash = excluded.code_hash, "
                       "sent_time = excluded.sent_time, expire_time = excluded.expire_time, wrong_tries = 0, "
                       "dev_code = excluded.dev_code WHERE sms_codes.sent_time <= ?"),
        { number, codeHash(number, fresh), now, now + LifetimeMs, plain, now - ResendIntervalMs });
    if (!stored)
        return Issue::Failed;
    // No row changed means another request stored its code first. That one stays in force and this
    // one is dropped undelivered.
    if (stored->numRowsAffected() != 1)
        return Issue::TooSoon;
    // The caller may pass null, and gets a code only when it was really stored.
    if (code)
        *code = fresh;
    return Issue::Sent;
}

QString SmsCodes::lastPlainCode(const QString &number)
{
    if (!m_remember)
        return {};
    return m_db.scalar(QStringLiteral("SELECT dev_code FROM sms_codes WHERE username = ?"), { number }).toString();
}

SmsCodes::Check SmsCodes::check(const QString &number, const QString &code)
{
    auto query = m_db.exec(
        QStringLiteral("SELECT code_hash, expire_time, wrong_tries FROM sms_codes WHERE username = ?"), { number });
    if (!query || !query->next())
        return Check::NoCode;
    const QByteArray stored = query->value(0).toByteArray();
    const qint64 expires = query->value(1).toLongLong();
    const int wrongTries = query->value(2).toInt();
    // Ends the read before the update below writes to the same table.
    query->finish();

    // Tested first, so a code that was used and has since expired still answers Used.
    if (stored.isEmpty())
        return Check::Used;
    // After five wrong tries even the right code is refused, until issue() sets the count back to
    // 0.
    if (wrongTries >= MaxWrongTries)
        return Check::TooManyTries;
    // The end is exclusive: a code sent at 0 works at 599,999 ms and not at 600,000.
    if (m_clock.nowMs() >= expires)
        return Check::Expired;
    if (!ServiceCrypto::constantTimeEquals(codeHash(number, code.trimmed()), stored)) {
        // Added up in the database and not from the value read above, so wrong tries arriving
        // together are all counted.
        m_db.exec(QStringLiteral("UPDATE sms_codes SET wrong_tries = wrong_tries + 1 WHERE username = ?"), { number });
        return Check::Wrong;
    }
    return Check::Accepted;
}

void SmsCodes::consume(const QString &number)
{
    // The row stays so the one-per-minute rule still holds; the hash is what made it usable.
    m_db.exec(
        QStringLiteral("UPDATE sms_codes SET code_hash = %1, dev_code = NULL WHERE username = ?").arg(m_db.emptyBlob()),
        { number });
}

QString SmsCodes::infoFor(Check result)
{
    switch (result) {
    case Check::Accepted:
        return QString();
    case Check::Wrong:
        return QStringLiteral("验证码错误");
    case Check::NoCode:
        return QStringLiteral("请先获取验证码");
    case Check::Expired:
        return QStringLiteral("验证码已过期，请重新获取");
    case Check::Used:
        return QStringLiteral("验证码已使用，请重新获取");
    case Check::TooManyTries:
        return QStringLiteral("验证码错误次数过多，请重新获取");
    }
    // Reached only by a value outside the enum. With no default case, a compiler can warn when a
    // new result lacks its text.
    return QString();
}

/*
 * Keeps the accounts, tokens and posts of the social services in the database. grant() finds or
 * creates the account and stores the hash of a fresh token, check() turns a presented token back
 * into its account, and post() saves text for the account id that check() gave.
 */
#include "SocialTokens.h"

#include "ServiceClock.h"
#include "ServiceCrypto.h"
#include "ServiceDatabase.h"

#include <QRegularExpression>

namespace {

// For "qq" the 16 random bytes become 32 hex digits; every other service gets a decimal number.
QString newOpenId(const QString &service)
{
    const QByteArray bytes = ServiceCrypto::randomBytes(16);
    if (service == QLatin1String("qq"))
        return QString::fromLatin1(bytes.toHex()).toUpper();
    // A ten-digit user id that never starts with 0.
    quint64 n = 0;
    // The cast to quint8 matters where char is signed: a byte of 0xFF would otherwise widen to all
    // ones and wipe out the bytes before it.
    for (const char b : bytes.left(8))
        n = (n << 8) | quint8(b);
    // The remainder runs from 0 to 8999999999, so the result runs from 1000000000 to 9999999999.
    return QString::number(1000000000ULL + n % 9000000000ULL);
}

} // namespace

SocialTokens::SocialTokens(ServiceDatabase &db, const ServiceClock &clock)
    : m_db(db)
    , m_clock(clock)
{
}

std::optional<qint64> SocialTokens::accountFor(const QString &service, const QString &name, QString *openId)
{
    auto query = m_db.exec(
        QStringLiteral("SELECT id, open_id FROM social_accounts WHERE service = ? AND name = ?"), { service, name });
    if (!query)
        return std::nullopt;
    if (query->next()) {
        *openId = query->value(1).toString();
        return query->value(0).toLongLong();
    }
    // Ends the SELECT before the INSERT, so no read is left open during the write.
    query->finish();
    *openId = newOpenId(service);
    const qint64 id
        = m_db.insert(QStringLiteral("INSERT INTO social_accounts (service, name, open_id) VALUES (?, ?, ?)"),
            { service, name, *openId });
    if (id < 0)
        return std::nullopt;
    return id;
}

std::optional<SocialTokens::Grant> SocialTokens::grant(
    const QString &service, const QString &accountName, const QString &clientId)
{
    Grant g;
    const auto account = accountFor(service, accountName, &g.openId);
    if (!account)
        return std::nullopt;
    // The hash is taken over the 64 hex characters, not the 32 raw bytes; check() has to hash the
    // same form.
    g.accessToken = QString::fromLatin1(ServiceCrypto::randomBytes(32).toHex());
    g.expiresIn = LifetimeSeconds;
    // LifetimeSeconds is 64 bits wide, so 2592000 * 1000 does not overflow.
    const qint64 expires = m_clock.nowMs() + LifetimeSeconds * 1000;
    if (!m_db.exec(QStringLiteral("INSERT INTO social_tokens (token_hash, account_id, client_id, expire_time) VALUES "
                                  "(?, ?, ?, ?)"),
            { ServiceCrypto::sha256(g.accessToken.toLatin1()), *account, clientId, expires }))
        return std::nullopt;
    return g;
}

// A malformed token, one of another service and a failed query all leave the holder at its
// default, Unknown.
SocialTokens::Holder SocialTokens::check(const QString &service, const QString &accessToken)
{
    Holder holder;
    static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{64}$"));
    if (!shape.match(accessToken).hasMatch())
        return holder;
    auto query = m_db.exec(QStringLiteral("SELECT t.expire_time, a.id, a.open_id FROM social_tokens t JOIN "
                                          "social_accounts a ON a.id = t.account_id WHERE t.token_hash = ? AND "
                                          "a.service = ?"),
        { ServiceCrypto::sha256(accessToken.toLatin1()), service });
    if (!query || !query->next())
        return holder;
    holder.accountId = query->value(1).toLongLong();
    holder.openId = query->value(2).toString();
    // A token is expired from its expiry millisecond on: with 5000 stored it is valid at 4999 and
    // expired at 5000.
    holder.check = query->value(0).toLongLong() <= m_clock.nowMs() ? Check::Expired : Check::Valid;
    return holder;
}

qint64 SocialTokens::post(qint64 accountId, const QString &content)
{
    return m_db.insert(QStringLiteral("INSERT INTO social_posts (account_id, content, create_time) VALUES (?, ?, ?)"),
        { accountId, content, m_clock.nowMs() });
}

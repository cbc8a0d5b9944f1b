/*
 * Turns a random token into a database row found by its hash, and a presented token back into a
 * user id. create() and userForToken() must hash the same form, the 64 hex characters and not the
 * 32 raw bytes, or no token would match. The last_used time, in clock milliseconds, decides when a
 * session ends.
 */
#include "SessionStore.h"

#include "ServiceClock.h"
#include "ServiceCrypto.h"
#include "ServiceDatabase.h"

#include <QRegularExpression>

namespace {
constexpr int TokenBytes = 32;
// The first 8 bytes of the hash. Rows stored with another length would no longer be found.
constexpr int LookupHexChars = 16;
// 2,592,000,000 ms, too large for a 32-bit int; IdleDays being qint64 keeps the product in 64
// bits.
constexpr qint64 IdleMs = SessionStore::IdleDays * 24 * 3600 * 1000;
} // namespace

SessionStore::SessionStore(ServiceDatabase &db, const ServiceClock &clock)
    : m_db(db)
    , m_clock(clock)
{
}

QString SessionStore::create(qint64 uid)
{
    const QByteArray token = ServiceCrypto::randomBytes(TokenBytes).toHex();
    const QByteArray hash = ServiceCrypto::sha256(token);
    const qint64 now = m_clock.nowMs();
    const qint64 id = m_db.insert(QStringLiteral("INSERT INTO sessions (uid, token_lookup, token_hash, create_time, "
                                                 "last_used) VALUES (?, ?, ?, ?, ?)"),
        { uid, QString::fromLatin1(hash.toHex().left(LookupHexChars)), hash, now, now });
    return id < 0 ? QString() : QString::fromLatin1(token);
}

std::optional<qint64> SessionStore::userForToken(const QString &token)
{
    // Tokens are issued in lower-case hex, so other shapes are turned away without a query.
    static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{64}$"));
    if (!shape.match(token).hasMatch())
        return std::nullopt;
    const QByteArray hash = ServiceCrypto::sha256(token.toLatin1());
    auto query = m_db.exec(QStringLiteral("SELECT id, uid, token_hash, last_used FROM sessions WHERE token_lookup = ?"),
        { QString::fromLatin1(hash.toHex().left(LookupHexChars)) });
    if (!query)
        return std::nullopt;
    std::optional<qint64> found;
    qint64 sessionId = -1;
    qint64 lastUsed = 0;
    // Two hashes may share the prefix, so the full comparison picks the row.
    while (query->next()) {
        if (ServiceCrypto::constantTimeEquals(query->value(2).toByteArray(), hash)) {
            sessionId = query->value(0).toLongLong();
            found = query->value(1).toLongLong();
            lastUsed = query->value(3).toLongLong();
        }
    }
    if (!found)
        return std::nullopt;
    // If the clock was set back, the age is negative: the session stays alive and the update below
    // pulls last_used back to the present.
    const qint64 now = m_clock.nowMs();
    if (now - lastUsed > IdleMs) {
        m_db.exec(QStringLiteral("DELETE FROM sessions WHERE id = ?"), { sessionId });
        return std::nullopt;
    }
    // To the minute is plenty for a 30-day limit, and spares most requests a write.
    if (now - lastUsed >= 60 * 1000 || now < lastUsed)
        m_db.exec(QStringLiteral("UPDATE sessions SET last_used = ? WHERE id = ?"), { now, sessionId });
    return found;
}

bool SessionStore::revokeAll(qint64 uid)
{
    // Tells whether the statement ran, not whether the user had sessions.
    return m_db.exec(QStringLiteral("DELETE FROM sessions WHERE uid = ?"), { uid }).has_value();
}

bool SessionStore::hasLiveSession(qint64 uid)
{
    // Agrees with userForToken(): a session idle for exactly 30 days is still alive.
    return m_db
        .scalar(QStringLiteral("SELECT 1 FROM sessions WHERE uid = ? AND last_used >= ? LIMIT 1"),
            { uid, m_clock.nowMs() - IdleMs })
        .isValid();
}

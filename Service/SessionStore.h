#pragma once

#include <QString>

#include <optional>

class ServiceClock;
class ServiceDatabase;

// Login sessions. A token is 32 random bytes handed out once as hex; only its SHA-256 is
// kept. A short prefix of the hash finds the candidate rows, and the full hash is compared
// in constant time. A session unused for IdleDays ends.
class SessionStore {
public:
    static constexpr qint64 IdleDays = 30;

    SessionStore(ServiceDatabase &db, const ServiceClock &clock);

    // A new session for `uid`; answers the token, or an empty text when it could not be stored.
    QString create(qint64 uid);
    std::optional<qint64> userForToken(const QString &token);
    bool revokeAll(qint64 uid);
    // Whether `uid` has a session that has not ended.
    bool hasLiveSession(qint64 uid);

private:
    ServiceDatabase &m_db;
    const ServiceClock &m_clock;
};

#pragma once

#include <QString>

#include <optional>

class ServiceClock;
class ServiceDatabase;

// Accounts and access tokens of the two stand-in social services ("sina", "qq"). An account
// is named by what the user types on the sign-in page and gets an open id there (Sina's
// numeric user id, QQ's 32-digit open id). Tokens are 32 random bytes handed out once as hex;
// only their SHA-256 is kept.
class SocialTokens {
public:
    static constexpr qint64 LifetimeSeconds = 30LL * 24 * 3600;

    struct Grant {
        QString openId;
        QString accessToken;
        qint64 expiresIn = 0; // seconds
    };
    enum class Check { Valid, Unknown, Expired };
    struct Holder {
        Check check = Check::Unknown;
        qint64 accountId = 0;
        QString openId;
    };

    SocialTokens(ServiceDatabase &db, const ServiceClock &clock);

    // Signs `accountName` in to `service` for the application `clientId`; none on a storage failure.
    std::optional<Grant> grant(const QString &service, const QString &accountName, const QString &clientId);
    Holder check(const QString &service, const QString &accessToken);
    // Answers the new post's id, or -1.
    qint64 post(qint64 accountId, const QString &content);

private:
    std::optional<qint64> accountFor(const QString &service, const QString &name, QString *openId);

    ServiceDatabase &m_db;
    const ServiceClock &m_clock;
};

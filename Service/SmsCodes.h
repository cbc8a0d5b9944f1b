#pragma once

#include <QString>

class ServiceClock;
class ServiceDatabase;

// One-time SMS codes per mobile number: six digits, valid ten minutes, one new code per
// number per minute, dead after five wrong tries, gone once used. Only an HMAC under the data
// folder's secret is stored, so the database alone does not give the codes away.
class SmsCodes {
public:
    static constexpr qint64 LifetimeMs = 10 * 60 * 1000;
    static constexpr qint64 ResendIntervalMs = 60 * 1000;
    static constexpr int MaxWrongTries = 5;

    enum class Issue { Sent, TooSoon, Failed };
    enum class Check { Accepted, Wrong, NoCode, Used, Expired, TooManyTries };

    SmsCodes(ServiceDatabase &db, const ServiceClock &clock);

    // The secret kept in `path` (32 random bytes, made on first use, owner-only); answers it,
    // or empty with `error` set.
    static QByteArray loadSecret(const QString &path, QString *error);
    void setSecret(const QByteArray &secret) { m_secret = secret; }

    // Makes a new code for `number`; `code` receives it so the caller can deliver it.
    Issue issue(const QString &number, QString *code);
    // Checks `code` without using it up.
    Check check(const QString &number, const QString &code);
    // Uses up the code of `number` (after the action it allowed has been done).
    void consume(const QString &number);

    // Development only: the last code sent to each number, for /dev/sms.
    void setRememberPlainCodes(bool remember) { m_remember = remember; }
    QString lastPlainCode(const QString &number);

    static QString infoFor(Check result);

private:
    QByteArray codeHash(const QString &number, const QString &code) const;

    ServiceDatabase &m_db;
    const ServiceClock &m_clock;
    QByteArray m_secret;
    bool m_remember = false;
};

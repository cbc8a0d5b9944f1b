#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace Platform {

// The protected credential store (the Secret Service through QtKeychain) for the login token
// and the social-service access tokens. Reads are synchronous: the first read of a key asks
// the keychain and waits a short, real-time-bounded while; later reads come from memory.
// Writes go through at once. When no credential store answers, secrets are kept in memory
// for this run only and one line says so (never the secret).
class CredentialStore {
public:
    static constexpr const char *defaultServiceName = "zelvo";

    explicit CredentialStore(const QString &serviceName = QString::fromLatin1(defaultServiceName));

    static CredentialStore &standard();
    // Points the standard store at another keychain service (tests use one of their own);
    // its cache starts empty.
    static void setStandardServiceName(const QString &serviceName);

    QString serviceName() const { return m_service; }

    bool contains(const QString &key);
    QString value(const QString &key); // empty when absent
    void setValue(const QString &key, const QString &secret);
    void remove(const QString &key);

    // False once the keychain has failed to answer in this run.
    bool isAvailable() const { return m_available; }

    // How long one keychain call may hold the caller (real time, milliseconds).
    static constexpr int callTimeoutMs = 3000;

private:
    std::optional<QString> load(const QString &key);
    void markUnavailable(const QString &why);

    QString m_service;
    // Known state per key: a value, or nullopt for "known absent".
    QHash<QString, std::optional<QString>> m_cache;
    bool m_available = true;
};

} // namespace Platform

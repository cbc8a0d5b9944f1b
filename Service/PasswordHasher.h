#pragma once

#include <QByteArray>
#include <QString>

// PBKDF2-HMAC-SHA256 with a per-user random salt. The iteration count is stored with each
// hash so that raising the setting later keeps old hashes verifiable.
class PasswordHasher {
public:
    static constexpr int DefaultIterations = 100000;

    struct Hash {
        QByteArray salt;
        QByteArray key;
        int iterations = 0;
    };

    explicit PasswordHasher(int iterations = DefaultIterations);

    // The count from ZELVO_SERVICE_PBKDF2_ITERATIONS (tests lower it), else the default.
    static int configuredIterations();

    int iterations() const { return m_iterations; }
    Hash hash(const QString &password) const;
    bool verify(const QString &password, const QByteArray &salt, const QByteArray &key, int iterations) const;

private:
    int m_iterations;
};

/*
 * Derives password keys with PBKDF2, once for storing and again for checking. hash draws a new
 * salt and hands back salt, key and iteration count together, because verify needs the same salt
 * and count to reach the same key.
 */
#include "PasswordHasher.h"

#include "ServiceCrypto.h"

#include <QPasswordDigestor>

namespace {
constexpr int SaltBytes = 16;
constexpr int KeyBytes = 32;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, KeyBytes);
}
} // namespace

// Zero or a negative count falls back to the default, so hash never produces a count that verify
// refuses.
PasswordHasher::PasswordHasher(int iterations)
    : m_iterations(iterations > 0 ? iterations : DefaultIterations)
{
}

int PasswordHasher::configuredIterations()
{
    bool ok = false;
    const int fromEnv = qEnvironmentVariableIntValue("ZELVO_SERVICE_PBKDF2_ITERATIONS", &ok);
    return ok && fromEnv > 0 ? fromEnv : DefaultIterations;
}

PasswordHasher::Hash PasswordHasher::hash(const QString &password) const
{
    Hash h;
    h.salt = ServiceCrypto::randomBytes(SaltBytes);
    h.iterations = m_iterations;
    h.key = derive(password, h.salt, h.iterations);
    return h;
}

bool PasswordHasher::verify(
    const QString &password, const QByteArray &salt, const QByteArray &key, int iterations) const
{
    // An incomplete record matches no password, and the costly derivation is skipped.
    if (salt.isEmpty() || key.isEmpty() || iterations <= 0)
        return false;
    return ServiceCrypto::constantTimeEquals(derive(password, salt, iterations), key);
}

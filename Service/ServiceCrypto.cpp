/*
 * Wraps Qt's system random generator and SHA-256, and compares byte arrays.
 */
#include "ServiceCrypto.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

QByteArray ServiceCrypto::randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    auto *gen = QRandomGenerator::system();
    // Overwrites every byte left uninitialized above; bounded(256) gives 0 to 255.
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(gen->bounded(256));
    return bytes;
}

QByteArray ServiceCrypto::sha256(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

bool ServiceCrypto::constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // Differences are gathered without an early exit; one differing bit keeps diff nonzero.
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

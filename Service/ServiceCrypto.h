#pragma once

#include <QByteArray>

// Small cryptographic helpers the stores share: random bytes from the system source,
// SHA-256, and comparison that takes the same time wherever the inputs differ.
class ServiceCrypto {
public:
    static QByteArray randomBytes(int count);
    static QByteArray sha256(const QByteArray &data);
    static bool constantTimeEquals(const QByteArray &a, const QByteArray &b);
};

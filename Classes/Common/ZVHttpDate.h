#pragma once

#include <QByteArray>
#include <QDateTime>

// The HTTP Date header, read where the server clock offset is taken from every reply.
class ZVHttpDate {
public:
    ZVHttpDate() = delete;
    // "Sun, 06 Nov 1994 08:49:37 GMT" (English names; GMT, UTC, Z or a numeric zone); invalid
    // when the text is anything else.
    static QDateTime parse(const QByteArray &value);
};

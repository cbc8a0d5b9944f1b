#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// What a handler answers: HTTP status, content type, body and any extra headers.
// The server adds the Date header to every reply.
struct ServiceReply {
    int httpStatus = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

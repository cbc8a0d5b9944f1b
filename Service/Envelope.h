#pragma once

#include "ServiceReply.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// The JSON envelope every API reply carries: {status, info, data}. Status 0 is success;
// any other status is a refusal whose info is shown to the user as it stands.
class Envelope {
public:
    enum Status {
        Ok = 0,
        Refused = 1, // also "number already registered" for Api/user_check
        BadInput = 2,
        NotFound = 3,
        TooMany = 4,
        LoginRequired = 10,
        Forbidden = 11,
        ServerError = 99,
    };

    // `extra` fields stand beside status at the top level (some endpoints put their answer there).
    static ServiceReply ok(const QJsonValue &data = QJsonObject(), const QString &info = QStringLiteral("成功"),
        const QJsonObject &extra = {});
    static ServiceReply fail(int status, const QString &info, int httpStatus = 200);

    static ServiceReply loginRequired();
    static ServiceReply forbidden();
    static ServiceReply serverError();
    static ServiceReply notFound();
    static ServiceReply methodNotAllowed();

    static ServiceReply page(const QByteArray &contentType, const QByteArray &body, int httpStatus = 200);

    // RFC 7231 date in GMT with English names, e.g. "Fri, 18 Dec 2026 08:00:00 GMT".
    static QByteArray httpDate(const QDateTime &instant);
};

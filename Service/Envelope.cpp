/*
 * Builds the service's replies: ok() and fail() fill a JSON object and hand it to jsonReply(), and
 * the named refusals are fail() with a fixed status and text. A refusal travels as HTTP 200 unless
 * a code is given, so a client has to read the status inside the body. page() skips the envelope
 * and carries ready-made bytes with their own content type.
 */
#include "Envelope.h"

#include <QJsonDocument>
#include <QLocale>
#include <QTimeZone>

namespace {
ServiceReply jsonReply(const QJsonObject &object, int httpStatus)
{
    ServiceReply reply;
    reply.httpStatus = httpStatus;
    reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return reply;
}
} // namespace

ServiceReply Envelope::ok(const QJsonValue &data, const QString &info, const QJsonObject &extra)
{
    // The extra fields go in first, so one named status, info or data is overwritten by the
    // envelope's own value.
    QJsonObject object = extra;
    object.insert(QStringLiteral("status"), Ok);
    object.insert(QStringLiteral("info"), info);
    object.insert(QStringLiteral("data"), data);
    return jsonReply(object, 200);
}

ServiceReply Envelope::fail(int status, const QString &info, int httpStatus)
{
    QJsonObject object;
    object.insert(QStringLiteral("status"), status);
    object.insert(QStringLiteral("info"), info);
    object.insert(QStringLiteral("data"), QJsonObject());
    return jsonReply(object, httpStatus);
}

ServiceReply Envelope::loginRequired()
{
    return fail(LoginRequired, QStringLiteral("登录已失效，请重新登录"));
}

ServiceReply Envelope::forbidden()
{
    return fail(Forbidden, QStringLiteral("无权进行此操作"));
}

ServiceReply Envelope::serverError()
{
    return fail(ServerError, QStringLiteral("服务器繁忙，请稍后再试"));
}

ServiceReply Envelope::notFound()
{
    return fail(NotFound, QStringLiteral("请求的内容不存在"), 404);
}

ServiceReply Envelope::methodNotAllowed()
{
    return fail(BadInput, QStringLiteral("不支持的请求方式"), 405);
}

ServiceReply Envelope::page(const QByteArray &contentType, const QByteArray &body, int httpStatus)
{
    ServiceReply reply;
    reply.httpStatus = httpStatus;
    reply.contentType = contentType;
    reply.body = body;
    return reply;
}

QByteArray Envelope::httpDate(const QDateTime &instant)
{
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    // GMT is literal text in the format, so the instant must be converted to UTC first: 16:00 at
    // +08:00 prints as 08:00:00 GMT.
    return english.toString(instant.toTimeZone(QTimeZone::utc()), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"))
        .toLatin1();
}

#include "DevApi.h"

#include "Authorizer.h"
#include "Envelope.h"
#include "NoticeQueue.h"
#include "ServiceClock.h"
#include "ServiceContext.h"
#include "ServiceRequest.h"
#include "ServiceRouter.h"
#include "SmsCodes.h"

#include <QJsonObject>

DevApi::DevApi(ServiceContext &ctx)
    : m_ctx(ctx)
{
}

void DevApi::registerRoutes(ServiceRouter &router)
{
    router.add(QStringLiteral("dev/sms"), [this](const ServiceRequest &r) { return sms(r); });
    router.add(QStringLiteral("dev/message"), [this](const ServiceRequest &r) { return message(r); });
    router.add(QStringLiteral("dev/clock"), [this](const ServiceRequest &r) { return clock(r); });
}

ServiceReply DevApi::sms(const ServiceRequest &request)
{
    const QString code = m_ctx.sms.lastPlainCode(request.param(QStringLiteral("username")));
    if (code.isEmpty())
        return Envelope::fail(Envelope::NotFound, QStringLiteral("该手机号没有待用的验证码"));
    return Envelope::ok(QJsonObject { { QStringLiteral("sms_code"), code } });
}

ServiceReply DevApi::message(const ServiceRequest &request)
{
    if (request.method() != ServiceRequest::Method::Post)
        return Envelope::methodNotAllowed();
    const auto uid = Authorizer::parseId(request.param(QStringLiteral("uid")));
    const QString msg = request.param(QStringLiteral("msg"));
    if (!uid || msg.isEmpty())
        return Envelope::fail(Envelope::BadInput, QStringLiteral("参数不正确"));
    if (!m_ctx.notices.queue(*uid, msg))
        return Envelope::fail(Envelope::NotFound, QStringLiteral("用户不存在"));
    return Envelope::ok();
}

ServiceReply DevApi::clock(const ServiceRequest &request)
{
    if (request.method() != ServiceRequest::Method::Post)
        return Envelope::methodNotAllowed();
    bool ok = false;
    const qint64 seconds = request.param(QStringLiteral("offset")).toLongLong(&ok);
    if (!ok)
        return Envelope::fail(Envelope::BadInput, QStringLiteral("参数不正确"));
    m_ctx.clock.shift(seconds);
    return Envelope::ok(QJsonObject { { QStringLiteral("offset"), m_ctx.clock.offsetSeconds() } });
}

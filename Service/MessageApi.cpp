/*
 * Serves two routes for a signed-in user: one hands out the next waiting notice, the other stores
 * the push switch. Each handler first resolves the caller and returns the prepared refusal if
 * there is none.
 */
#include "MessageApi.h"

#include "Authorizer.h"
#include "Envelope.h"
#include "NoticeQueue.h"
#include "ServiceContext.h"
#include "ServiceRequest.h"
#include "ServiceRouter.h"
#include "UserStore.h"

#include <QJsonObject>

MessageApi::MessageApi(ServiceContext &ctx)
    : m_ctx(ctx)
{
}

void MessageApi::registerRoutes(ServiceRouter &router)
{
    router.add(QStringLiteral("api/message_push"), [this](const ServiceRequest &r) { return messagePush(r); });
    router.add(QStringLiteral("api/set_push_msg"), [this](const ServiceRequest &r) { return setPushMsg(r); });
}

ServiceReply MessageApi::messagePush(const ServiceRequest &request)
{
    ServiceReply refusal;
    const auto uid = m_ctx.auth.requireCaller(request, &refusal);
    if (!uid)
        return refusal;
    // No waiting notice and a failed read both become an empty user_msg, so the poll still gets a
    // normal reply.
    const QString msg = m_ctx.notices.popNext(*uid).value_or(QString());
    return Envelope::ok(QJsonObject(), QString(), { { QStringLiteral("user_msg"), msg } });
}

ServiceReply MessageApi::setPushMsg(const ServiceRequest &request)
{
    ServiceReply refusal;
    const auto uid = m_ctx.auth.requireCaller(request, &refusal);
    if (!uid)
        return refusal;
    const QString wanted = request.param(QStringLiteral("is_push"));
    // Only the exact texts 0 and 1 pass, so a missing value cannot silently switch push off.
    if (wanted != QLatin1String("0") && wanted != QLatin1String("1"))
        return Envelope::fail(Envelope::BadInput, QStringLiteral("参数不正确"));
    const bool on = wanted == QLatin1String("1");
    if (!m_ctx.users.setPush(*uid, on))
        return Envelope::serverError();
    // The same number goes into the data object and the top level of the reply.
    const int value = on ? 1 : 0;
    return Envelope::ok(QJsonObject { { QStringLiteral("is_push"), value } },
        on ? QStringLiteral("已开启推送通知") : QStringLiteral("已关闭推送通知"),
        { { QStringLiteral("is_push"), value } });
}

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
    router.authed(QStringLiteral("api/message_push"), m_ctx.auth,
        [this](qint64 caller, const ServiceRequest &r) { return messagePush(caller, r); });
    router.authed(QStringLiteral("api/set_push_msg"), m_ctx.auth,
        [this](qint64 caller, const ServiceRequest &r) { return setPushMsg(caller, r); });
}

ServiceReply MessageApi::messagePush(qint64 caller, const ServiceRequest &)
{
    const QString msg = m_ctx.notices.popNext(caller).value_or(QString());
    return Envelope::ok(QJsonObject(), QString(), { { QStringLiteral("user_msg"), msg } });
}

ServiceReply MessageApi::setPushMsg(qint64 caller, const ServiceRequest &request)
{
    const QString wanted = request.param(QStringLiteral("is_push"));
    if (wanted != QLatin1String("0") && wanted != QLatin1String("1"))
        return Envelope::fail(Envelope::BadInput, QStringLiteral("参数不正确"));
    const bool on = wanted == QLatin1String("1");
    if (!m_ctx.users.setPush(caller, on))
        return Envelope::serverError();
    const int value = on ? 1 : 0;
    return Envelope::ok(QJsonObject { { QStringLiteral("is_push"), value } },
        on ? QStringLiteral("已开启推送通知") : QStringLiteral("已关闭推送通知"),
        { { QStringLiteral("is_push"), value } });
}

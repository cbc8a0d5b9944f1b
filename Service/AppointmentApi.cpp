#include "AppointmentApi.h"

#include "AppointmentBook.h"
#include "Authorizer.h"
#include "Envelope.h"
#include "PageRequest.h"
#include "ServiceContext.h"
#include "ServiceRequest.h"
#include "ServiceRouter.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

namespace {

ServiceReply badInput()
{
    return Envelope::fail(Envelope::BadInput, QStringLiteral("参数不正确"));
}

// `info` is used only on success; a failed result brings its own status and text.
ServiceReply replyFor(const AppointmentBook::Result &r, const QString &info, bool withEventStatus = false)
{
    if (!r.ok())
        return Envelope::fail(r.status, r.info);
    QJsonObject data = r.appointment;
    QJsonObject extra;
    if (withEventStatus) {
        // The client reads the new state from event_status.
        const int state = r.state.toInt();
        // The state is sent twice: inside the data object and, by way of `extra`, beside the
        // reply's status.
        data.insert(QStringLiteral("event_status"), state);
        extra.insert(QStringLiteral("event_status"), state);
    }
    return Envelope::ok(data, info, extra);
}

} // namespace

// Both references are kept, so the context and the book must outlive this object.
AppointmentApi::AppointmentApi(ServiceContext &ctx, AppointmentBook &book)
    : m_ctx(ctx)
    , m_book(book)
{
}

void AppointmentApi::registerRoutes(ServiceRouter &router)
{
    using Action = ServiceReply (AppointmentApi::*)(qint64, const ServiceRequest &);
    // Due lapses are swept before anything is checked, refused requests included. `named` is
    // the parameter that must name the caller; `mustName` refuses a request without it first.
    const auto route
        = [&](const char *path, Action action, const QString &named = QStringLiteral("uid"), bool mustName = false) {
              const auto authed = ServiceRouter::authedHandler(m_ctx.auth, std::bind_front(action, this), named);
              router.add(QString::fromLatin1(path), [this, authed, named, mustName](const ServiceRequest &r) {
                  beforeEach();
                  if (mustName && !r.has(named))
                      return badInput();
                  return authed(r);
              });
          };
    route("Api/dating_event_ask", &AppointmentApi::ask, QStringLiteral("uid_ask"));
    route("Api/user_my_dating", &AppointmentApi::myDating);
    route("Api/user_dating_me", &AppointmentApi::datingMe);
    route("api/dating_agree", &AppointmentApi::agree);
    route("api/dating_refuse", &AppointmentApi::refuse);
    route("api/dating_start", &AppointmentApi::start);
    route("api/dating_finish", &AppointmentApi::finish);
    route("api/dating_failByAsk", &AppointmentApi::failByAsk, QStringLiteral("uid_ask"));
    route("Api/dating_failByRecv", &AppointmentApi::failByRecv);
    route("Api/complain_user", &AppointmentApi::complain);
    // The writer's id travels in `uid_to`, the reader's in `uid_from`.
    route("Api/chat", &AppointmentApi::chat, QStringLiteral("uid_to"), true);
    route("Api/chat_info", &AppointmentApi::chatInfo);
}

// Runs even for requests whose caller is refused afterwards, because the handler does the
// identifying. Without a hook it does nothing.
void AppointmentApi::beforeEach()
{
    if (m_beforeEach)
        m_beforeEach();
}

std::optional<PageRequest> AppointmentApi::paging(const ServiceRequest &request)
{
    return PageRequest::from(request, DefaultLimit, MaxLimit, PageRequest::AboveMax::Refuse);
}

ServiceReply AppointmentApi::ask(qint64 caller, const ServiceRequest &request)
{
    const auto receiver = Authorizer::parseId(request.param(QStringLiteral("uid_recv")));
    if (!receiver)
        return Envelope::fail(Envelope::NotFound, QStringLiteral("该用户不存在"));
    AppointmentBook::Ask in;
    in.receiver = *receiver;
    in.begindate = request.param(QStringLiteral("begindate"));
    in.enddate = request.param(QStringLiteral("enddate"));
    in.coins = request.param(QStringLiteral("coins"));
    in.content = request.param(QStringLiteral("content"));
    in.address = request.param(QStringLiteral("address"));
    return replyFor(m_book.ask(caller, in), QStringLiteral("约会邀请已发出，请等待对方同意"));
}

ServiceReply AppointmentApi::myDating(qint64 caller, const ServiceRequest &request)
{
    return list(caller, request, true);
}

ServiceReply AppointmentApi::datingMe(qint64 caller, const ServiceRequest &request)
{
    return list(caller, request, false);
}

ServiceReply AppointmentApi::list(qint64 caller, const ServiceRequest &request, bool asked)
{
    const auto page = paging(request);
    if (!page)
        return badInput();
    return Envelope::ok(m_book.list(caller, asked, page->page, page->limit, request.baseUrl()), QString());
}

ServiceReply AppointmentApi::agree(qint64 caller, const ServiceRequest &request)
{
    return simpleAction(caller, request, Action::Agree);
}

ServiceReply AppointmentApi::refuse(qint64 caller, const ServiceRequest &request)
{
    return simpleAction(caller, request, Action::Refuse);
}

ServiceReply AppointmentApi::start(qint64 caller, const ServiceRequest &request)
{
    return simpleAction(caller, request, Action::Start);
}

ServiceReply AppointmentApi::finish(qint64 caller, const ServiceRequest &request)
{
    return simpleAction(caller, request, Action::Finish);
}

ServiceReply AppointmentApi::simpleAction(qint64 caller, const ServiceRequest &request, Action action)
{
    const auto eid = Authorizer::parseId(request.param(QStringLiteral("eid")));
    if (!eid)
        return badInput();
    // `uid_recv` names the other party; a record of someone else's appointment is refused.
    if (request.has(QStringLiteral("uid_recv"))) {
        const auto row = m_book.load(*eid);
        const auto other = Authorizer::parseId(request.param(QStringLiteral("uid_recv")));
        if (row && (!other || (*other != (caller == row->uidAsk ? row->uidRecv : row->uidAsk))))
            return badInput();
    }
    switch (action) {
    case Action::Agree:
        return replyFor(m_book.agree(caller, *eid), QStringLiteral("已接受约会"));
    case Action::Refuse:
        return replyFor(m_book.refuse(caller, *eid), QStringLiteral("已拒绝约会"));
    case Action::Start:
        return replyFor(m_book.start(caller, *eid), QStringLiteral("约会已开始"));
    case Action::Finish:
        return replyFor(m_book.finish(caller, *eid), QStringLiteral("约会已完成"));
    }
    return Envelope::serverError();
}

ServiceReply AppointmentApi::failByAsk(qint64 caller, const ServiceRequest &request)
{
    const auto eid = Authorizer::parseId(request.param(QStringLiteral("eid")));
    if (!eid)
        return badInput();
    if (request.has(QStringLiteral("uid_recv"))) {
        const auto row = m_book.load(*eid);
        if (row && Authorizer::parseId(request.param(QStringLiteral("uid_recv"))) != row->uidRecv)
            return badInput();
    }
    // The reason travels in `eventid`.
    return replyFor(m_book.failByAsk(caller, *eid, request.param(QStringLiteral("fail_type")),
                        request.param(QStringLiteral("eventid")), request.param(QStringLiteral("back_coins"))),
        QStringLiteral("已提交"), true);
}

ServiceReply AppointmentApi::failByRecv(qint64 caller, const ServiceRequest &request)
{
    // The answer screen sends `eid`, the detail screen's direct answers `id`.
    const QString eidText = request.has(QStringLiteral("eid")) ? request.param(QStringLiteral("eid"))
                                                               : request.param(QStringLiteral("id"));
    const auto eid = Authorizer::parseId(eidText);
    if (!eid)
        return badInput();
    return replyFor(m_book.failByRecv(caller, *eid, request.param(QStringLiteral("status")),
                        request.param(QStringLiteral("back_content"))),
        QStringLiteral("已提交"), true);
}

ServiceReply AppointmentApi::complain(qint64 caller, const ServiceRequest &request)
{
    const auto eid = Authorizer::parseId(request.param(QStringLiteral("eid")));
    const auto accused = Authorizer::parseId(request.param(QStringLiteral("complainer")));
    if (!eid || !accused)
        return badInput();
    // The complaint text travels in `back_coins`.
    const auto r = m_book.complain(caller, *eid, *accused, request.param(QStringLiteral("back_coins")));
    if (!r.ok())
        return Envelope::fail(r.status, r.info);
    return Envelope::ok(QJsonObject(), QStringLiteral("成功投诉该用户"));
}

ServiceReply AppointmentApi::chat(qint64 caller, const ServiceRequest &request)
{
    const auto eid = Authorizer::parseId(request.param(QStringLiteral("eid")));
    const auto recipient = Authorizer::parseId(request.param(QStringLiteral("uid_from")));
    if (!eid || !recipient)
        return badInput();
    const auto r = m_book.chat(caller, *eid, *recipient, request.param(QStringLiteral("message")));
    if (!r.ok())
        return Envelope::fail(r.status, r.info);
    if (m_afterChat)
        m_afterChat(*eid, caller, *recipient);
    return Envelope::ok(QJsonObject(), QStringLiteral("发送成功"));
}

ServiceReply AppointmentApi::chatInfo(qint64 caller, const ServiceRequest &request)
{
    const auto eid = Authorizer::parseId(request.param(QStringLiteral("eid")));
    if (!eid)
        return badInput();
    const auto page = paging(request);
    if (!page)
        return badInput();
    AppointmentBook::Result refused;
    const auto chats = m_book.chats(caller, *eid, page->page, page->limit, &refused);
    if (!chats)
        return Envelope::fail(refused.status, refused.info);
    // The client reads `chats` beside status.
    return Envelope::ok(*chats, QString(), { { QStringLiteral("chats"), *chats } });
}

/*
 * Connects the appointment and chat routes to the appointment book. Handlers identify the caller,
 * parse the ids and paging they need, hand the rest to the book and wrap its result in an
 * envelope. A refusal from the book is passed on with its own status and text. Two optional hooks
 * surround this work: one runs before every routed request, the other after a chat message has
 * been accepted.
 */
#include "AppointmentApi.h"

#include "AppointmentBook.h"
#include "Authorizer.h"
#include "Envelope.h"
#include "ServiceContext.h"
#include "ServiceRequest.h"
#include "ServiceRouter.h"

#include <QJsonArray>
#include <QJsonObject>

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
    // Wraps a member function so that the hook runs before it. The inner lambda copies the handler
    // pointer and `this`, so it stays valid after `route` is gone, but this object must outlive
    // the router's use of it.
    const auto route = [&](const char *path, ServiceReply (AppointmentApi::*handler)(const ServiceRequest &)) {
        router.add(QString::fromLatin1(path), [this, handler](const ServiceRequest &r) {
            beforeEach();
            return (this->*handler)(r);
        });
    };
    route("Api/dating_event_ask", &AppointmentApi::ask);
    route("Api/user_my_dating", &AppointmentApi::myDating);
    route("Api/user_dating_me", &AppointmentApi::datingMe);
    route("api/dating_agree", &AppointmentApi::agree);
    route("api/dating_refuse", &AppointmentApi::refuse);
    route("api/dating_start", &AppointmentApi::start);
    route("api/dating_finish", &AppointmentApi::finish);
    route("api/dating_failByAsk", &AppointmentApi::failByAsk);
    route("Api/dating_failByRecv", &AppointmentApi::failByRecv);
    route("Api/complain_user", &AppointmentApi::complain);
    route("Api/chat", &AppointmentApi::chat);
    route("Api/chat_info", &AppointmentApi::chatInfo);
}

// Runs even for requests whose caller is refused afterwards, because the handler does the
// identifying. Without a hook it does nothing.
void AppointmentApi::beforeEach()
{
    if (m_beforeEach)
        m_beforeEach();
}

// A missing or empty parameter keeps its default, page 1 or 20 entries. Returns false with
// `refusal` filled in when a value is not acceptable; the caller must then return that reply and
// ignore the numbers.
bool AppointmentApi::readPaging(const ServiceRequest &request, int *page, int *limit, ServiceReply *refusal)
{
    *page = 1;
    *limit = 20;
    const QString pageText = request.param(QStringLiteral("page"));
    const QString limitText = request.param(QStringLiteral("limit"));
    if (!pageText.isEmpty()) {
        const auto p = Authorizer::parseId(pageText);
        if (!p || *p > 100000) {
            *refusal = badInput();
            return false;
        }
        *page = int(*p);
    }
    if (!limitText.isEmpty()) {
        const auto l = Authorizer::parseId(limitText);
        // Values too large are refused, not cut down: 100 passes and 101 does not. The bound also
        // keeps the cast to int below from losing anything.
        if (!l || *l > 100) {
            *refusal = badInput();
            return false;
        }
        *limit = int(*l);
    }
    return true;
}

ServiceReply AppointmentApi::ask(const ServiceRequest &request)
{
    ServiceReply refusal;
    // The last argument names the parameter that carries the caller's id on this route.
    const auto uid = m_ctx.auth.requireCaller(request, &refusal, QStringLiteral("uid_ask"));
    if (!uid)
        return refusal;
    const auto receiver = Authorizer::parseId(request.param(QStringLiteral("uid_recv")));
    if (!receiver)
        return Envelope::fail(Envelope::NotFound, QStringLiteral("该用户不存在"));
    // Dates, coins and texts are handed over as received, without parsing; a refusal over them
    // would come from the book's result.
    AppointmentBook::Ask in;
    in.receiver = *receiver;
    in.begindate = request.param(QStringLiteral("begindate"));
    in.enddate = request.param(QStringLiteral("enddate"));
    in.coins = request.param(QStringLiteral("coins"));
    in.content = request.param(QStringLiteral("content"));
    in.address = request.param(QStringLiteral("address"));
    return replyFor(m_book.ask(*uid, in), QStringLiteral("约会邀请已发出，请等待对方同意"));
}

ServiceReply AppointmentApi::myDating(const ServiceRequest &request)
{
    return list(request, true);
}

ServiceReply AppointmentApi::datingMe(const ServiceRequest &request)
{
    return list(request, false);
}

// Shared by both list routes: `asked` is true for myDating and false for datingMe, and goes to the
// book unchanged.
ServiceReply AppointmentApi::list(const ServiceRequest &request, bool asked)
{
    ServiceReply refusal;
    const auto uid = m_ctx.auth.requireCaller(request, &refusal);
    if (!uid)
        return refusal;
    int page = 1;
    int limit = 20;
    if (!readPaging(request, &page, &limit, &refusal))
        return refusal;
    return Envelope::ok(m_book.list(*uid, asked, page, limit, request.baseUrl()), QString());
}

ServiceReply AppointmentApi::agree(const ServiceRequest &request)
{
    return simpleAction(request, Action::Agree);
}

ServiceReply AppointmentApi::refuse(const ServiceRequest &request)
{
    return simpleAction(request, Action::Refuse);
}

ServiceReply AppointmentApi::start(const ServiceRequest &request)
{
    return simpleAction(request, Action::Start);
}

ServiceReply AppointmentApi::finish(const ServiceRequest &request)
{
    return simpleAction(request, Action::Finish);
}

// The four plain state changes share the caller check, the id parsing and the check of the other
// party; they differ only in the book call and the success text.
ServiceReply AppointmentApi::simpleAction(const ServiceRequest &request, Action action)
{
    ServiceReply refusal;
    const auto uid = m_ctx.auth.requireCaller(request, &refusal);
    if (!uid)
        return refusal;
    const auto eid = Authorizer::parseId(request.param(QStringLiteral("eid")));
    if (!eid)
        return badInput();
    // `uid_recv` names the other party; a record of someone else's appointment is refused.
    if (request.has(QStringLiteral("uid_recv"))) {
        const auto row = m_book.load(*eid);
        const auto other = Authorizer::parseId(request.param(QStringLiteral("uid_recv")));
        // If user 7 asked user 9, then 7 must send 9 and 9 must send 7; an unreadable id is
        // refused as well. When no row loads, the request goes on, and the book's own result
        // decides the reply.
        if (row && (!other || (*other != (*uid == row->uidAsk ? row->uidRecv : row->uidAsk))))
            return badInput();
    }
    // There is no default case, so a compiler that checks enum switches can point out a new Action
    // that was not added here.
    switch (action) {
    case Action::Agree:
        return replyFor(m_book.agree(*uid, *eid), QStringLiteral("已接受约会"));
    case Action::Refuse:
        return replyFor(m_book.refuse(*uid, *eid), QStringLiteral("已拒绝约会"));
    case Action::Start:
        return replyFor(m_book.start(*uid, *eid), QStringLiteral("约会已开始"));
    case Action::Finish:
        return replyFor(m_book.finish(*uid, *eid), QStringLiteral("约会已完成"));
    }
    return Envelope::serverError();
}

ServiceReply AppointmentApi::failByAsk(const ServiceRequest &request)
{
    ServiceReply refusal;
    const auto uid = m_ctx.auth.requireCaller(request, &refusal, QStringLiteral("uid_ask"));
    if (!uid)
        return refusal;
    const auto eid = Authorizer::parseId(request.param(QStringLiteral("eid")));
    if (!eid)
        return badInput();
    if (request.has(QStringLiteral("uid_recv"))) {
        const auto row = m_book.load(*eid);
        // On the asker's route the other party is the receiver, so there is no need to pick a
        // side. An id that cannot be parsed is an empty optional, which equals no id and is
        // refused.
        if (row && Authorizer::parseId(request.param(QStringLiteral("uid_recv"))) != row->uidRecv)
            return badInput();
    }
    // The reason travels in `eventid`.
    return replyFor(m_book.failByAsk(*uid, *eid, request.param(QStringLiteral("fail_type")),
                        request.param(QStringLiteral("eventid")), request.param(QStringLiteral("back_coins"))),
        QStringLiteral("已提交"), true);
}

ServiceReply AppointmentApi::failByRecv(const ServiceRequest &request)
{
    ServiceReply refusal;
    const auto uid = m_ctx.auth.requireCaller(request, &refusal);
    if (!uid)
        return refusal;
    // The answer screen sends `eid`, the detail screen's direct answers `id`.
    const QString eidText = request.has(QStringLiteral("eid")) ? request.param(QStringLiteral("eid"))
                                                               : request.param(QStringLiteral("id"));
    // If `eid` is present it wins, even when it cannot be parsed; `id` is not tried after that.
    const auto eid = Authorizer::parseId(eidText);
    if (!eid)
        return badInput();
    return replyFor(m_book.failByRecv(*uid, *eid, request.param(QStringLiteral("status")),
                        request.param(QStringLiteral("back_content"))),
        QStringLiteral("已提交"), true);
}

ServiceReply AppointmentApi::complain(const ServiceRequest &request)
{
    ServiceReply refusal;
    const auto uid = m_ctx.auth.requireCaller(request, &refusal);
    if (!uid)
        return refusal;
    const auto eid = Authorizer::parseId(request.param(QStringLiteral("eid")));
    // `complainer` carries the id of the user complained about, not of the caller.
    const auto accused = Authorizer::parseId(request.param(QStringLiteral("complainer")));
    if (!eid || !accused)
        return badInput();
    // The complaint text travels in `back_coins`.
    const auto r = m_book.complain(*uid, *eid, *accused, request.param(QStringLiteral("back_coins")));
    if (!r.ok())
        return Envelope::fail(r.status, r.info);
    // The appointment is left out of the reply, which is why replyFor is not used here.
    return Envelope::ok(QJsonObject(), QStringLiteral("成功投诉该用户"));
}

ServiceReply AppointmentApi::chat(const ServiceRequest &request)
{
    ServiceReply refusal;
    // The writer's id travels in `uid_to`, the reader's in `uid_from`.
    if (!request.has(QStringLiteral("uid_to")))
        return badInput();
    // The test above makes `uid_to` mandatory, so this route never goes on without a named writer.
    const auto uid = m_ctx.auth.requireCaller(request, &refusal, QStringLiteral("uid_to"));
    if (!uid)
        return refusal;
    const auto eid = Authorizer::parseId(request.param(QStringLiteral("eid")));
    const auto recipient = Authorizer::parseId(request.param(QStringLiteral("uid_from")));
    if (!eid || !recipient)
        return badInput();
    const auto r = m_book.chat(*uid, *eid, *recipient, request.param(QStringLiteral("message")));
    if (!r.ok())
        return Envelope::fail(r.status, r.info);
    // Reached only after the book accepted the message, so a refused one triggers nothing. The
    // hook receives the appointment, then the writer, then the reader.
    if (m_afterChat)
        m_afterChat(*eid, *uid, *recipient);
    return Envelope::ok(QJsonObject(), QStringLiteral("发送成功"));
}

ServiceReply AppointmentApi::chatInfo(const ServiceRequest &request)
{
    ServiceReply refusal;
    const auto uid = m_ctx.auth.requireCaller(request, &refusal);
    if (!uid)
        return refusal;
    const auto eid = Authorizer::parseId(request.param(QStringLiteral("eid")));
    if (!eid)
        return badInput();
    int page = 1;
    int limit = 20;
    if (!readPaging(request, &page, &limit, &refusal))
        return refusal;
    // Filled by the book when it returns no chats, to tell why the caller was refused.
    AppointmentBook::Result refused;
    const auto chats = m_book.chats(*uid, *eid, page, limit, &refused);
    if (!chats)
        return Envelope::fail(refused.status, refused.info);
    // The client reads `chats` beside status.
    return Envelope::ok(*chats, QString(), { { QStringLiteral("chats"), *chats } });
}

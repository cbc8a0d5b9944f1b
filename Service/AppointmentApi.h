#pragma once

#include "PageRequest.h"
#include "ServiceReply.h"

#include <functional>
#include <optional>

class AppointmentBook;
struct ServiceContext;
class ServiceRequest;
class ServiceRouter;

// The appointment endpoints: asking, the two lists, the actions of both parties, failure and
// its answer, complaints and the chat. The checks and the coins are the book's; this class
// reads parameters, names the caller and shapes the replies.
class AppointmentApi {
public:
    using ChatHook = std::function<void(qint64 eid, qint64 sender, qint64 recipient)>;

    AppointmentApi(ServiceContext &ctx, AppointmentBook &book);
    void registerRoutes(ServiceRouter &router);

    // Runs before every request (due lapses, the demo people's answers), so that what a
    // request reads is up to date with the service clock.
    void setBeforeEach(std::function<void()> hook) { m_beforeEach = std::move(hook); }
    // Runs after a chat message was stored.
    void setAfterChat(ChatHook hook) { m_afterChat = std::move(hook); }

    // `page` from 1 and `limit` 1..100 (default 20) of both lists and the chat history.
    static constexpr int DefaultLimit = 20;
    static constexpr int MaxLimit = 100;

    ServiceReply ask(qint64 caller, const ServiceRequest &request);
    ServiceReply myDating(qint64 caller, const ServiceRequest &request);
    ServiceReply datingMe(qint64 caller, const ServiceRequest &request);
    ServiceReply agree(qint64 caller, const ServiceRequest &request);
    ServiceReply refuse(qint64 caller, const ServiceRequest &request);
    ServiceReply start(qint64 caller, const ServiceRequest &request);
    ServiceReply finish(qint64 caller, const ServiceRequest &request);
    ServiceReply failByAsk(qint64 caller, const ServiceRequest &request);
    ServiceReply failByRecv(qint64 caller, const ServiceRequest &request);
    ServiceReply complain(qint64 caller, const ServiceRequest &request);
    ServiceReply chat(qint64 caller, const ServiceRequest &request);
    ServiceReply chatInfo(qint64 caller, const ServiceRequest &request);

private:
    enum class Action { Agree, Refuse, Start, Finish };
    ServiceReply simpleAction(qint64 caller, const ServiceRequest &request, Action action);
    ServiceReply list(qint64 caller, const ServiceRequest &request, bool asked);
    // A limit above the maximum is refused here, not cut to it.
    static std::optional<PageRequest> paging(const ServiceRequest &request);
    void beforeEach();

    ServiceContext &m_ctx;
    AppointmentBook &m_book;
    std::function<void()> m_beforeEach;
    ChatHook m_afterChat;
};

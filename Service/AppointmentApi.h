#pragma once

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

    ServiceReply ask(const ServiceRequest &request);
    ServiceReply myDating(const ServiceRequest &request);
    ServiceReply datingMe(const ServiceRequest &request);
    ServiceReply agree(const ServiceRequest &request);
    ServiceReply refuse(const ServiceRequest &request);
    ServiceReply start(const ServiceRequest &request);
    ServiceReply finish(const ServiceRequest &request);
    ServiceReply failByAsk(const ServiceRequest &request);
    ServiceReply failByRecv(const ServiceRequest &request);
    ServiceReply complain(const ServiceRequest &request);
    ServiceReply chat(const ServiceRequest &request);
    ServiceReply chatInfo(const ServiceRequest &request);

    // `page` from 1 and `limit` (default 20, at most 100); none with the refusal when malformed.
    static bool readPaging(const ServiceRequest &request, int *page, int *limit, ServiceReply *refusal);

private:
    enum class Action { Agree, Refuse, Start, Finish };
    ServiceReply simpleAction(const ServiceRequest &request, Action action);
    ServiceReply list(const ServiceRequest &request, bool asked);
    void beforeEach();

    ServiceContext &m_ctx;
    AppointmentBook &m_book;
    std::function<void()> m_beforeEach;
    ChatHook m_afterChat;
};

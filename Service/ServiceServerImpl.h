#pragma once

#include "HandlerPool.h"
#include "ServiceRequest.h"
#include "ServiceServer.h"

#include <QThreadPool>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

class ServiceClock;
class ServiceRouter;
struct ServiceReply;

// The network side: one class per connection kind, on Boost.Beast.
namespace ServiceNet {
class HttpConnection;
class PushConnection;
} // namespace ServiceNet

// What the server and its connections share. The network thread runs `io`; the router,
// `callerCheck` and `answer`/`finish` run on the handler threads; `hooks` on the service thread.
struct ServiceServer::Impl {
    Impl(ServiceServer *owner, const ServiceRouter &router, const ServiceClock &clock)
        : q(owner)
        , router(router)
        , clock(clock)
        , acceptor(io)
        , acceptRetry(io)
    {
    }

    void accept();
    // Out of descriptors (or another accept failure): try again after a growing pause
    // instead of spinning on a listen queue that cannot be served.
    void acceptLater();

    // One peer address's share of the connections, HTTP and push counted apart; the total
    // bound counts both. Answers whether the connection was admitted (and counted).
    enum class Kind { Http, Push };
    bool admit(Kind kind, const std::string &address);
    void release(Kind kind, const std::string &address);

    // The bytes of bodies held in memory at once. `go` runs on the network thread once the
    // bytes are granted; grants are first come, first served.
    void reserveBody(qint64 bytes, std::function<void()> go);
    void releaseBody(qint64 bytes);

    // Runs `call` on the service thread (the thread the server object lives on): the push
    // hooks, so that a channel's frames are taken in the order they came.
    template <typename Call> void toServiceThread(Call call)
    {
        QMetaObject::invokeMethod(q, std::move(call), Qt::QueuedConnection);
    }
    // Runs `call` on whichever handler thread is free first.
    template <typename Call> void toHandler(Call call) { handlers.post(std::move(call)); }
    // Handler thread: runs the handler (and any slow work it asks for), then writes the reply.
    void answer(std::shared_ptr<ServiceNet::HttpConnection> connection, ServiceRequest request);
    void finish(std::shared_ptr<ServiceNet::HttpConnection> connection, ServiceReply reply);
    boost::beast::http::response<boost::beast::http::string_body> response(const ServiceReply &reply) const;

    ServiceServer *q;
    const ServiceRouter &router;
    const ServiceClock &clock;
    Limits limits;
    ChannelHooks hooks;
    CallerCheck callerCheck;
    mutable std::mutex authorityMutex;
    QString authority;

    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor;
    std::thread thread;
    QThreadPool workers;
    HandlerPool handlers;
    bool stopped = false;
    std::atomic<int> connections = 0;
    boost::asio::steady_timer acceptRetry;
    int acceptPauseMs = 0;

    std::mutex addressMutex;
    std::unordered_map<std::string, int> httpByAddress;
    std::unordered_map<std::string, int> pushByAddress;

    std::mutex bodyMutex;
    qint64 bodyBytesHeld = 0;
    std::deque<std::pair<qint64, std::function<void()>>> bodyWaiters;

    std::mutex channelsMutex;
    ChannelId nextChannel = 1;
    std::unordered_map<ChannelId, std::weak_ptr<ServiceNet::PushConnection>> channels;
};

#pragma once

#include "ServiceRequest.h"
#include "ServiceServer.h"

#include <QThreadPool>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <memory>
#include <mutex>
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

// What the server and its connections share. The network thread runs `io`; `hooks`, the
// router and `answer`/`finish` are only used on the service thread.
struct ServiceServer::Impl {
    Impl(ServiceServer *owner, const ServiceRouter &router, const ServiceClock &clock)
        : q(owner)
        , router(router)
        , clock(clock)
        , acceptor(io)
    {
    }

    void accept();
    // Runs `call` on the service thread (the thread the server object lives on).
    template <typename Call> void toServiceThread(Call call)
    {
        QMetaObject::invokeMethod(q, std::move(call), Qt::QueuedConnection);
    }
    // Service thread: runs the handler (and any slow work it asks for), then writes the reply.
    void answer(std::shared_ptr<ServiceNet::HttpConnection> connection, ServiceRequest request);
    void finish(std::shared_ptr<ServiceNet::HttpConnection> connection, ServiceReply reply);
    boost::beast::http::response<boost::beast::http::string_body> response(const ServiceReply &reply) const;

    ServiceServer *q;
    const ServiceRouter &router;
    const ServiceClock &clock;
    Limits limits;
    ChannelHooks hooks;
    mutable std::mutex authorityMutex;
    QString authority;

    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor;
    std::thread thread;
    QThreadPool workers;
    std::atomic<int> connections = 0;

    std::mutex channelsMutex;
    ChannelId nextChannel = 1;
    std::unordered_map<ChannelId, std::weak_ptr<ServiceNet::PushConnection>> channels;
};

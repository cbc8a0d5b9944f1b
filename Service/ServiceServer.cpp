/*
 * Accepts connections on the network thread, counts them against the limits, runs parsed requests
 * through the router on handler threads and turns the final reply into a Beast response. A reply
 * that is parked or asks for slow work comes back through finish() until a plain one is left.
 * Connection counts, body bytes and the channel table have a mutex each, because several threads
 * reach them. Limits, hooks and the caller check are stored without a lock, so set them before
 * listen() starts the network thread.
 */
#include "ServiceServer.h"

#include "Envelope.h"
#include "HttpConnection.h"
#include "PushConnection.h"
#include "ServiceClock.h"
#include "ServiceReply.h"
#include "ServiceRouter.h"
#include "ServiceServerImpl.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimeZone>

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include <algorithm>
#include <vector>

using namespace ServiceNet;

void ServiceServer::Impl::accept()
{
    acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted)
            return;
        // An aborted connection means the peer left while queued. That is no shortage, so
        // accepting goes on at once without a pause.
        if (ec && ec != asio::error::connection_aborted) {
            acceptLater();
            return;
        }
        // The shortage is over, so the next failure starts again from the shortest pause.
        acceptPauseMs = 0;
        if (!ec) {
            auto connection = std::make_shared<HttpConnection>(*this, std::move(socket));
            if (connection->admit())
                connection->start();
            else
                connection->refuseBusy();
        }
        // One accept is outstanding at a time; without this call no further connection would be
        // taken.
        accept();
    });
}

void ServiceServer::Impl::acceptLater()
{
    // EMFILE/ENFILE: the waiting peer stays in the listen queue; a connection that ends
    // frees a descriptor, and the next try takes it.
    acceptPauseMs = acceptPauseMs == 0 ? 10 : std::min(acceptPauseMs * 2, 500);
    // Repeated failures wait 10, 20, 40, 80, 160, 320 and then 500 ms each time.
    acceptRetry.expires_after(std::chrono::milliseconds(acceptPauseMs));
    acceptRetry.async_wait([this](beast::error_code ec) {
        if (!ec)
            accept();
    });
}

// Both bounds are tested and both counters raised under one lock, so two connections cannot share
// the last place. Each true must be matched by one release() with the same kind and address; a
// false has counted nothing.
bool ServiceServer::Impl::admit(Kind kind, const std::string &address)
{
    std::lock_guard lock(addressMutex);
    if (connections >= limits.maxConnections)
        return false;
    auto &byAddress = kind == Kind::Http ? httpByAddress : pushByAddress;
    int &count = byAddress[address];
    if (count >= limits.maxPerAddress) {
        // The lookup above created this entry. It is still 0 here only when the limit itself is 0
        // or less, and erasing it keeps refused addresses from piling up in the map.
        if (count == 0)
            byAddress.erase(address);
        return false;
    }
    ++count;
    ++connections;
    return true;
}

void ServiceServer::Impl::release(Kind kind, const std::string &address)
{
    std::lock_guard lock(addressMutex);
    auto &byAddress = kind == Kind::Http ? httpByAddress : pushByAddress;
    const auto it = byAddress.find(address);
    if (it != byAddress.end() && --it->second <= 0)
        byAddress.erase(it);
    --connections;
}

// A newcomer queues behind earlier waiters even if it would fit, so small bodies cannot keep
// overtaking a large one. With 60 of 64 MB held, a 10 MB body waits, and a 1 MB body after it
// waits too. What is granted must be given back through releaseBody() with the same number.
void ServiceServer::Impl::reserveBody(qint64 bytes, std::function<void()> go)
{
    {
        std::lock_guard lock(bodyMutex);
        if (bodyWaiters.empty() && (bodyBytesHeld == 0 || bodyBytesHeld + bytes <= limits.bodyBudgetBytes)) {
            bodyBytesHeld += bytes;
        } else {
            bodyWaiters.emplace_back(bytes, std::move(go));
            return;
        }
    }
    // Called after the lock is dropped, so `go` may itself reserve or release bytes without a
    // deadlock.
    go();
}

void ServiceServer::Impl::releaseBody(qint64 bytes)
{
    std::vector<std::function<void()>> granted;
    {
        std::lock_guard lock(bodyMutex);
        bodyBytesHeld -= bytes;
        // A body larger than the whole budget still goes alone.
        while (!bodyWaiters.empty()
            && (bodyBytesHeld == 0 || bodyBytesHeld + bodyWaiters.front().first <= limits.bodyBudgetBytes)) {
            // Counted at the grant, before the read starts, so the next loop test sees it. With 40
            // MB held and waiters of 10 and 20 MB, the first makes 50 and the second, at 70, stays
            // queued.
            bodyBytesHeld += bodyWaiters.front().first;
            granted.push_back(std::move(bodyWaiters.front().second));
            bodyWaiters.pop_front();
        }
    }
    // Released on either thread; the reads go on on the network thread.
    for (auto &go : granted)
        asio::post(io, std::move(go));
}

void ServiceServer::Impl::answer(std::shared_ptr<HttpConnection> connection, ServiceRequest request)
{
    finish(std::move(connection), router.dispatch(request));
}

void ServiceServer::Impl::finish(std::shared_ptr<HttpConnection> connection, ServiceReply reply)
{
    if (reply.parked) {
        const ServiceReply::Park park = std::move(reply.parked);
        // The callback holds the connection, which keeps it alive while parked. The resumed reply
        // passes through all the tests again, so it may park once more or ask for slow work.
        park([this, connection](ServiceReply resumed) { finish(connection, std::move(resumed)); });
        return;
    }
    if (!reply.offThread) {
        connection->reply(response(reply));
        return;
    }
    // The slow part runs on a worker and leaves the handler thread free. The function it returns
    // runs on a handler thread and makes the next reply.
    workers.start([this, connection, work = std::move(reply.offThread)] {
        ServiceReply::Finish done = work();
        toHandler([this, connection, done = std::move(done)] { finish(connection, done()); });
    });
}

http::response<http::string_body> ServiceServer::Impl::response(const ServiceReply &reply) const
{
    http::response<http::string_body> out;
    out.version(11);
    out.result(unsigned(reply.httpStatus));
    out.set(http::field::content_type, beast::string_view(reply.contentType.constData(), reply.contentType.size()));
    // The date changes once a second; formatting it is dear next to a small reply. The
    // handler threads and the network thread answer, so each keeps its own.
    thread_local qint64 dateSecond = -1;
    thread_local QByteArray date;
    const qint64 second = clock.nowMs() / 1000;
    // Whole seconds decide: 5000 and 5999 ms both give 5 and share one text, while 6000 formats a
    // new one.
    if (second != dateSecond) {
        date = Envelope::httpDate(QDateTime::fromSecsSinceEpoch(second, QTimeZone::utc()));
        dateSecond = second;
    }
    out.set(http::field::date, beast::string_view(date.constData(), date.size()));
    out.set(http::field::cache_control, "no-store");
    // set() replaces a field of the same name, so a reply can override the values above, and the
    // last of two equal names wins.
    for (const auto &[name, value] : reply.headers)
        out.set(beast::string_view(name.constData(), name.size()), beast::string_view(value.constData(), value.size()));
    out.body().assign(reply.body.constData(), std::size_t(reply.body.size()));
    // Derives the Content-Length from the body, so it has to follow the assignment.
    out.prepare_payload();
    return out;
}

ServiceServer::ServiceServer(const ServiceRouter &router, const ServiceClock &clock, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Impl>(this, router, clock))
{
}

ServiceServer::~ServiceServer()
{
    // The threads use the Impl, so they must have ended before it is destroyed.
    stop();
    // Queued hand-overs hold connections whose sockets belong to the io_context below.
    QCoreApplication::removePostedEvents(this);
}

void ServiceServer::startHandlers(int threads, std::function<void()> atThreadEnd)
{
    d->handlers.start(std::max(threads, 1), std::move(atThreadEnd));
}

void ServiceServer::stop()
{
    // Lets the destructor call this again after an explicit stop.
    if (d->stopped)
        return;
    d->stopped = true;
    // Running handlers finish; what they and the workers hand on afterwards is dropped.
    d->handlers.stop();
    // Worker jobs use this object and post to the handlers, so they are waited for before the
    // network loop ends.
    d->workers.waitForDone();
    d->io.stop();
    // Not joinable when listen() was never called or failed.
    if (d->thread.joinable())
        d->thread.join();
}

void ServiceServer::setLimits(const Limits &limits)
{
    d->limits = limits;
}

void ServiceServer::setChannelHooks(ChannelHooks hooks)
{
    d->hooks = std::move(hooks);
}

void ServiceServer::setCallerCheck(CallerCheck check)
{
    d->callerCheck = std::move(check);
}

void ServiceServer::setAuthority(const QString &authority)
{
    // Locked, unlike the other setters, so the authority can still change while requests are
    // served.
    std::lock_guard lock(d->authorityMutex);
    d->authority = authority;
}

quint16 ServiceServer::listen(const QHostAddress &address, quint16 port)
{
    beast::error_code ec;
    const auto ip = asio::ip::make_address(address.toString().toStdString(), ec);
    if (ec)
        return 0;
    const tcp::endpoint endpoint(ip, port);
    d->acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        d->acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        d->acceptor.bind(endpoint, ec);
    if (!ec)
        d->acceptor.listen(asio::socket_base::max_listen_connections, ec);
    // Each step above ran only if the one before succeeded. Closing lets a later listen() open the
    // acceptor again.
    if (ec) {
        d->acceptor.close(ec);
        return 0;
    }
    // Asked from the socket because port 0 lets the system choose one.
    const quint16 bound = d->acceptor.local_endpoint().port();
    // The first accept must be queued before the thread starts, since run() returns at once when
    // it has no work.
    d->accept();
    d->thread = std::thread([this] { d->io.run(); });
    return bound;
}

void ServiceServer::sendText(ChannelId channel, const QString &text)
{
    // The lock covers just the lookup. The shared pointer then keeps the connection alive through
    // the call, and a channel whose weak pointer has expired is skipped.
    std::shared_ptr<PushConnection> connection;
    {
        std::lock_guard lock(d->channelsMutex);
        const auto it = d->channels.find(channel);
        if (it != d->channels.end())
            connection = it->second.lock();
    }
    if (connection)
        connection->send(text.toStdString());
}

void ServiceServer::closeChannel(ChannelId channel)
{
    std::shared_ptr<PushConnection> connection;
    {
        std::lock_guard lock(d->channelsMutex);
        const auto it = d->channels.find(channel);
        if (it != d->channels.end())
            connection = it->second.lock();
    }
    if (connection)
        connection->close();
}

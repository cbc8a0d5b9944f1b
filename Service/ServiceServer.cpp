#include "ServiceServer.h"

#include "Envelope.h"
#include "ServiceClock.h"
#include "ServiceReply.h"
#include "ServiceRequest.h"
#include "ServiceRouter.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr int WriteSeconds = 30;
constexpr int DrainSeconds = 2;
constexpr std::size_t DrainBytes = 256 * 1024;
constexpr std::size_t MaxPushMessageBytes = 64 * 1024;

} // namespace

class HttpConnection;
class PushConnection;

struct ServiceServer::Impl {
    Impl(ServiceServer *owner, const ServiceRouter &router, const ServiceClock &clock)
        : q(owner)
        , router(router)
        , clock(clock)
        , acceptor(io)
    {
    }

    void accept();
    // Service thread: runs the handler (and any slow work it asks for), then writes the reply.
    void answer(std::shared_ptr<HttpConnection> connection, ServiceRequest request);
    void finish(std::shared_ptr<HttpConnection> connection, ServiceReply reply);
    http::response<http::string_body> response(const ServiceReply &reply) const;

    ServiceServer *q;
    const ServiceRouter &router;
    const ServiceClock &clock;
    Limits limits;
    ChannelHooks hooks;
    mutable std::mutex authorityMutex;
    QString authority;

    asio::io_context io;
    tcp::acceptor acceptor;
    std::thread thread;
    QThreadPool workers;
    std::atomic<int> connections = 0;

    std::mutex channelsMutex;
    ChannelId nextChannel = 1;
    std::unordered_map<ChannelId, std::weak_ptr<PushConnection>> channels;
};

namespace {

// Runs `call` on the service thread (the thread the server object lives on).
template <typename Call> void onServiceThread(ServiceServer *q, Call call)
{
    QMetaObject::invokeMethod(q, std::move(call), Qt::QueuedConnection);
}

} // namespace

// One WebSocket channel at /push: messages in go to the hooks, messages out are queued and
// written one after another.
class PushConnection : public std::enable_shared_from_this<PushConnection> {
public:
    PushConnection(ServiceServer::Impl &server, tcp::socket socket)
        : m_server(server)
        , m_ws(std::move(socket))
    {
        ++m_server.connections;
    }
    ~PushConnection() { --m_server.connections; }

    void start(http::request<http::string_body> request, bool isChannel)
    {
        m_isChannel = isChannel;
        // A channel is quiet for hours: the service pings it, and only a peer that stops
        // answering is let go.
        auto timeout = websocket::stream_base::timeout::suggested(beast::role_type::server);
        timeout.keep_alive_pings = true;
        m_ws.set_option(timeout);
        m_ws.read_message_max(MaxPushMessageBytes);
        m_ws.async_accept(request, [self = shared_from_this()](beast::error_code ec) { self->onAccept(ec); });
    }

    void send(std::string text)
    {
        asio::post(m_ws.get_executor(), [self = shared_from_this(), text = std::move(text)]() mutable {
            if (self->m_closing)
                return;
            self->m_outbox.push_back(std::move(text));
            if (self->m_outbox.size() == 1)
                self->writeNext();
        });
    }

    void close()
    {
        asio::post(m_ws.get_executor(), [self = shared_from_this()] { self->closeNow(websocket::close_code::normal); });
    }

private:
    void onAccept(beast::error_code ec)
    {
        if (ec)
            return;
        if (!m_isChannel) {
            closeNow(websocket::close_code::policy_error);
            return;
        }
        {
            std::lock_guard lock(m_server.channelsMutex);
            m_id = m_server.nextChannel++;
            m_server.channels.emplace(m_id, weak_from_this());
        }
        ServiceServer::Impl *server = &m_server;
        const ServiceServer::ChannelId id = m_id;
        onServiceThread(server->q, [server, id] {
            if (server->hooks.opened)
                server->hooks.opened(id);
        });
        read();
    }

    void read()
    {
        m_ws.async_read(m_buffer, [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
    }

    void onRead(beast::error_code ec)
    {
        ServiceServer::Impl *server = &m_server;
        const ServiceServer::ChannelId id = m_id;
        if (ec) {
            {
                std::lock_guard lock(server->channelsMutex);
                server->channels.erase(id);
            }
            onServiceThread(server->q, [server, id] {
                if (server->hooks.closed)
                    server->hooks.closed(id);
            });
            return;
        }
        if (m_ws.got_text()) {
            const std::string bytes = beast::buffers_to_string(m_buffer.data());
            const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
            onServiceThread(server->q, [server, id, text] {
                if (server->hooks.text)
                    server->hooks.text(id, text);
            });
        }
        m_buffer.consume(m_buffer.size());
        read();
    }

    void writeNext()
    {
        m_ws.text(true);
        m_ws.async_write(
            asio::buffer(m_outbox.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
                self->m_outbox.pop_front();
                if (ec) {
                    self->m_outbox.clear();
                    return;
                }
                if (!self->m_outbox.empty())
                    self->writeNext();
            });
    }

    void closeNow(websocket::close_code code)
    {
        if (m_closing)
            return;
        m_closing = true;
        m_ws.async_close(code, [self = shared_from_this()](beast::error_code) {});
    }

    ServiceServer::Impl &m_server;
    websocket::stream<beast::tcp_stream> m_ws;
    beast::flat_buffer m_buffer;
    std::deque<std::string> m_outbox;
    ServiceServer::ChannelId m_id = 0;
    bool m_isChannel = false;
    bool m_closing = false;
};

// One HTTP connection: reads a request's head within the header limit and the idle time,
// checks its framing, reads the body only when it fits the limit for its kind, and keeps
// the connection for the next request unless either side asked to close.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    HttpConnection(ServiceServer::Impl &server, tcp::socket socket)
        : m_server(server)
        , m_stream(std::move(socket))
    {
        ++m_server.connections;
        beast::error_code ec;
        const auto remote = m_stream.socket().remote_endpoint(ec);
        if (!ec)
            m_remote = QString::fromStdString(remote.address().to_string());
    }
    ~HttpConnection() { --m_server.connections; }

    void start() { readHeader(); }

    // From the service thread.
    void reply(http::response<http::string_body> response)
    {
        asio::post(m_stream.get_executor(), [self = shared_from_this(), response = std::move(response)]() mutable {
            self->write(std::move(response), !self->m_keepAlive);
        });
    }

    // Too many connections: answered at once and closed.
    void refuseBusy()
    {
        write(refusal(http::status::service_unavailable, QStringLiteral("服务器繁忙，请稍后再试")), true);
    }

private:
    void readHeader()
    {
        m_parser.emplace();
        m_parser->header_limit(m_server.limits.headerBytes);
        m_parser->body_limit(std::uint64_t(m_server.limits.uploadBodyBytes));
        m_stream.expires_after(std::chrono::seconds(m_server.limits.idleSeconds));
        http::async_read_header(m_stream, m_buffer, *m_parser,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHeader(ec); });
    }

    void onHeader(beast::error_code ec)
    {
        if (ec) {
            failed(ec);
            return;
        }
        const auto &request = m_parser->get();
        if (websocket::is_upgrade(request)) {
            upgrade();
            return;
        }
        // A body is framed one way only: chunked as the last coding, or one Content-Length.
        if (request.count(http::field::transfer_encoding) > 0 && !m_parser->chunked()) {
            write(refusal(http::status::bad_request, QStringLiteral("请求格式不正确")), true);
            return;
        }
        const auto contentType = request[http::field::content_type];
        const bool multipart = beast::iequals(contentType.substr(0, 19), "multipart/form-data");
        const std::uint64_t limit
            = std::uint64_t(multipart ? m_server.limits.uploadBodyBytes : m_server.limits.bodyBytes);
        m_multipart = multipart;
        if (const auto length = m_parser->content_length(); length && *length > limit) {
            write(tooLarge(), true);
            return;
        }
        m_parser->body_limit(limit);
        if (beast::iequals(request[http::field::expect], "100-continue")) {
            static const char continueLine[] = "HTTP/1.1 100 Continue\r\n\r\n";
            asio::async_write(m_stream, asio::buffer(continueLine, sizeof continueLine - 1),
                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                    if (ec) {
                        self->close();
                        return;
                    }
                    self->readBody();
                });
            return;
        }
        readBody();
    }

    void readBody()
    {
        http::async_read(m_stream, m_buffer, *m_parser,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onBody(ec); });
    }

    void onBody(beast::error_code ec)
    {
        if (ec) {
            failed(ec);
            return;
        }
        m_stream.expires_never();
        auto request = m_parser->release();
        m_keepAlive = request.keep_alive();
        ServiceRequest::Http parts;
        parts.method = QByteArray(request.method_string().data(), qsizetype(request.method_string().size()));
        parts.target = QByteArray(request.target().data(), qsizetype(request.target().size()));
        const auto host = request[http::field::host];
        parts.host = QByteArray(host.data(), qsizetype(host.size()));
        const auto contentType = request[http::field::content_type];
        parts.contentType = QByteArray(contentType.data(), qsizetype(contentType.size()));
        parts.body = QByteArray(request.body().data(), qsizetype(request.body().size()));
        parts.remoteAddress = m_remote;
        // Parsing the form and the parts is pure; it happens here, off the service thread.
        ServiceServer::Impl *server = &m_server;
        QString authority;
        {
            std::lock_guard lock(server->authorityMutex);
            authority = server->authority;
        }
        auto parsed = std::make_shared<ServiceRequest>(ServiceRequest::fromHttp(parts, authority));
        onServiceThread(
            server->q, [server, self = shared_from_this(), parsed] { server->answer(self, std::move(*parsed)); });
    }

    void upgrade()
    {
        auto request = m_parser->release();
        const bool isChannel = request.target() == "/push";
        m_stream.expires_never();
        auto channel = std::make_shared<PushConnection>(m_server, m_stream.release_socket());
        channel->start(std::move(request), isChannel);
    }

    void failed(beast::error_code ec)
    {
        if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::connection_reset
            || ec == asio::error::eof || ec == asio::error::operation_aborted) {
            close();
            return;
        }
        if (ec == http::error::header_limit)
            write(refusal(http::status::request_header_fields_too_large, QStringLiteral("请求头过大")), true);
        else if (ec == http::error::body_limit)
            write(tooLarge(), true);
        else
            write(refusal(http::status::bad_request, QStringLiteral("请求格式不正确")), true);
    }

    http::response<http::string_body> tooLarge() const
    {
        return refusal(http::status::payload_too_large,
            m_multipart ? QStringLiteral("图片不能超过10MB") : QStringLiteral("请求内容过大"));
    }

    http::response<http::string_body> refusal(http::status status, const QString &info) const
    {
        ServiceReply reply = Envelope::fail(Envelope::BadInput, info, int(status));
        return m_server.response(reply);
    }

    void write(http::response<http::string_body> response, bool thenClose)
    {
        if (thenClose)
            response.keep_alive(false);
        m_response = std::make_shared<http::response<http::string_body>>(std::move(response));
        m_stream.expires_after(std::chrono::seconds(WriteSeconds));
        http::async_write(
            m_stream, *m_response, [self = shared_from_this(), thenClose](beast::error_code ec, std::size_t) {
                self->m_response.reset();
                if (ec || thenClose)
                    self->close();
                else
                    self->readHeader();
            });
    }

    // Ends our side, then reads off (a bounded amount of) what the peer still sends, so that
    // closing with unread bytes does not reset the connection before the peer has our reply.
    void close()
    {
        beast::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        m_stream.expires_after(std::chrono::seconds(DrainSeconds));
        m_drain.resize(16 * 1024);
        drain();
    }

    void drain()
    {
        m_stream.async_read_some(
            asio::buffer(m_drain), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                self->m_drained += n;
                if (ec || self->m_drained > DrainBytes) {
                    self->m_stream.close();
                    return;
                }
                self->drain();
            });
    }

    ServiceServer::Impl &m_server;
    beast::tcp_stream m_stream;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    std::shared_ptr<http::response<http::string_body>> m_response;
    QString m_remote;
    std::vector<char> m_drain;
    std::size_t m_drained = 0;
    bool m_keepAlive = true;
    bool m_multipart = false;
};

void ServiceServer::Impl::accept()
{
    acceptor.async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted)
            return;
        if (!ec) {
            auto connection = std::make_shared<HttpConnection>(*this, std::move(socket));
            if (connections > limits.maxConnections)
                connection->refuseBusy();
            else
                connection->start();
        }
        accept();
    });
}

void ServiceServer::Impl::answer(std::shared_ptr<HttpConnection> connection, ServiceRequest request)
{
    finish(std::move(connection), router.dispatch(request));
}

void ServiceServer::Impl::finish(std::shared_ptr<HttpConnection> connection, ServiceReply reply)
{
    if (!reply.offThread) {
        connection->reply(response(reply));
        return;
    }
    workers.start([this, connection, work = std::move(reply.offThread)] {
        ServiceReply::Finish done = work();
        onServiceThread(q, [this, connection, done = std::move(done)] { finish(connection, done()); });
    });
}

http::response<http::string_body> ServiceServer::Impl::response(const ServiceReply &reply) const
{
    http::response<http::string_body> out;
    out.version(11);
    out.result(unsigned(reply.httpStatus));
    out.set(http::field::content_type, beast::string_view(reply.contentType.constData(), reply.contentType.size()));
    const QByteArray date = Envelope::httpDate(clock.now());
    out.set(http::field::date, beast::string_view(date.constData(), date.size()));
    out.set(http::field::cache_control, "no-store");
    for (const auto &[name, value] : reply.headers)
        out.set(beast::string_view(name.constData(), name.size()), beast::string_view(value.constData(), value.size()));
    out.body().assign(reply.body.constData(), std::size_t(reply.body.size()));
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
    d->workers.waitForDone();
    d->io.stop();
    if (d->thread.joinable())
        d->thread.join();
    // Queued hand-overs hold connections whose sockets belong to the io_context below.
    QCoreApplication::removePostedEvents(this);
}

void ServiceServer::setLimits(const Limits &limits)
{
    d->limits = limits;
}

void ServiceServer::setChannelHooks(ChannelHooks hooks)
{
    d->hooks = std::move(hooks);
}

void ServiceServer::setAuthority(const QString &authority)
{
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
    if (ec) {
        d->acceptor.close(ec);
        return 0;
    }
    const quint16 bound = d->acceptor.local_endpoint().port();
    d->accept();
    d->thread = std::thread([this] { d->io.run(); });
    return bound;
}

void ServiceServer::sendText(ChannelId channel, const QString &text)
{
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

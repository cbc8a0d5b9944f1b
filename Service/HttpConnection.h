#pragma once

#include "Envelope.h"
#include "PushConnection.h"
#include "ServiceReply.h"
#include "ServiceRequest.h"
#include "ServiceServerImpl.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <QUrlQuery>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ServiceNet {
constexpr int WriteSeconds = 30;
constexpr int DrainSeconds = 2;
// The most that is read and thrown away after our side has ended. With the 16 KB buffer of
// close(), 16 full reads reach exactly 262144 bytes and the 17th goes over and closes.
constexpr std::size_t DrainBytes = 256 * 1024;

// One HTTP connection: reads a request's head within the header limit and the idle time,
// checks its framing, reads the body only when it fits the limit for its kind (and, for a
// body over the ordinary limit, only for a caller with a live session) and the server's body
// budget has room, and keeps the connection for the next request unless either side asked
// to close.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    HttpConnection(ServiceServer::Impl &server, tcp::socket socket)
        : m_server(server)
        , m_stream(std::move(socket))
    {
        beast::error_code ec;
        const auto remote = m_stream.socket().remote_endpoint(ec);
        if (!ec) {
            auto address = remote.address();
            if (address.is_v6() && address.to_v6().is_v4_mapped())
                address = asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
            m_address = address.to_string();
            m_remote = QString::fromStdString(m_address);
        }
    }
    ~HttpConnection()
    {
        releaseHeldBody();
        if (m_counted)
            m_server.release(ServiceServer::Impl::Kind::Http, m_address);
    }

    // Within the total bound and this peer address's share; a connection not admitted is
    // answered 503 and not counted.
    bool admit()
    {
        m_counted = m_server.admit(ServiceServer::Impl::Kind::Http, m_address);
        return m_counted;
    }

    // Call this once a shared pointer owns the object, since shared_from_this() throws before
    // that.
    void start() { readHeader(); }

    // From a handler thread.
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
        // A parser handles one message, so each request gets a new one. The buffer is kept,
        // because it may already hold the first bytes of the next request.
        m_parser.emplace();
        m_parser->header_limit(m_server.limits.headerBytes);
        // The kind of body is unknown until the head is read, so the upload limit stands for now
        // and onHeader() sets the one that fits.
        m_parser->body_limit(std::uint64_t(m_server.limits.uploadBodyBytes));
        // This one deadline also covers the body, as nothing renews it before onBody().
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
        const auto length = m_parser->content_length();
        if (length && *length > limit) {
            write(tooLarge(), true);
            return;
        }
        m_parser->body_limit(limit);
        // What the body may hold in memory: its length, or the limit when it comes chunked.
        m_bodyBytes = length ? qint64(*length) : (m_parser->chunked() ? qint64(limit) : 0);
        if (m_bodyBytes <= m_server.limits.bodyBytes) {
            reserveThenRead();
            return;
        }
        // A large body (an upload): the caller is known from the request line, so a stranger's
        // megabytes are never read. The session store is asked on a handler thread.
        const auto target = request.target();
        const auto question = target.find('?');
        const QString usertoken = question == beast::string_view::npos
            ? QString()
            : QUrlQuery(QString::fromUtf8(target.data() + question + 1, qsizetype(target.size() - question - 1)))
                  .queryItemValue(QStringLiteral("usertoken"), QUrl::FullyDecoded);
        ServiceServer::Impl *server = &m_server;
        server->toHandler([server, self = shared_from_this(), usertoken] {
            const bool known = !usertoken.isEmpty() && (!server->callerCheck || server->callerCheck(usertoken));
            asio::post(self->m_stream.get_executor(), [self, known] {
                if (!known) {
                    // Read off (without keeping) what the peer still sends, so it hears the answer.
                    self->m_drainLimit = std::size_t(self->m_bodyBytes) + DrainBytes;
                    self->write(self->m_server.response(Envelope::loginRequired()), true);
                    return;
                }
                self->reserveThenRead();
            });
        });
    }

    void reserveThenRead()
    {
        if (m_bodyBytes <= 0) {
            continueThenRead();
            return;
        }
        m_server.reserveBody(m_bodyBytes, [self = shared_from_this()] {
            self->m_bodyHeld = self->m_bodyBytes;
            self->m_stream.expires_after(std::chrono::seconds(self->m_server.limits.idleSeconds));
            self->continueThenRead();
        });
    }

    void releaseHeldBody()
    {
        if (m_bodyHeld > 0)
            m_server.releaseBody(std::exchange(m_bodyHeld, 0));
    }

    void continueThenRead()
    {
        const auto &request = m_parser->get();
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
        // Parsing the form and the parts is pure; it happens here, off the handler threads.
        ServiceServer::Impl *server = &m_server;
        QString authority;
        {
            std::lock_guard lock(server->authorityMutex);
            authority = server->authority;
        }
        auto parsed = std::make_shared<ServiceRequest>(ServiceRequest::fromHttp(parts, authority));
        server->toHandler([server, self = shared_from_this(), parsed] { server->answer(self, std::move(*parsed)); });
    }

    void upgrade()
    {
        if (!m_server.admit(ServiceServer::Impl::Kind::Push, m_address)) {
            write(refusal(http::status::service_unavailable, QStringLiteral("服务器繁忙，请稍后再试")), true);
            return;
        }
        auto request = m_parser->release();
        const bool isChannel = request.target() == "/push";
        m_stream.expires_never();
        auto channel = std::make_shared<PushConnection>(m_server, m_stream.release_socket(), m_address);
        channel->start(std::move(request), isChannel);
    }

    void failed(beast::error_code ec)
    {
        // The peer left, fell silent or the operation was cancelled, so there is nobody to answer.
        // Other errors get a refusal and then a close, because the start of the next request can
        // no longer be found.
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
        // Built without the service thread: the HTTP code varies, while the envelope's status is
        // BadInput for each refusal made here.
        ServiceReply reply = Envelope::fail(Envelope::BadInput, info, int(status));
        return m_server.response(reply);
    }

    void write(http::response<http::string_body> response, bool thenClose)
    {
        // The request has been answered (or refused): its body no longer counts.
        releaseHeldBody();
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
        // Set once for the whole drain and not per read, so a peer that trickles bytes cannot hold
        // the connection past it.
        m_stream.expires_after(std::chrono::seconds(DrainSeconds));
        m_drain.resize(16 * 1024);
        drain();
    }

    void drain()
    {
        m_stream.async_read_some(
            asio::buffer(m_drain), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                self->m_drained += n;
                if (ec || self->m_drained > self->m_drainLimit) {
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
    std::string m_address;
    bool m_counted = false;
    qint64 m_bodyBytes = 0; // the body now read may hold this much
    qint64 m_bodyHeld = 0; // granted from the server's body budget
    std::vector<char> m_drain;
    std::size_t m_drained = 0;
    std::size_t m_drainLimit = DrainBytes;
    bool m_keepAlive = true;
    bool m_multipart = false;
};

} // namespace ServiceNet

#pragma once

#include "ServiceServerImpl.h"

#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <memory>
#include <string>

namespace ServiceNet {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
constexpr std::size_t MaxPushMessageBytes = 64 * 1024;

// One WebSocket channel at /push: messages in go to the hooks one at a time (the next frame
// is read only once the service thread has handled the last, so a flood waits in the peer's
// socket, not in our memory, and takes its turn among the other connections); messages out
// are queued within the server's bound and written one after another. A peer that lets its
// queue grow past the bound is disconnected.
class PushConnection : public std::enable_shared_from_this<PushConnection> {
public:
    // Admitted (and counted) by the server as a push connection of `address`.
    PushConnection(ServiceServer::Impl &server, tcp::socket socket, std::string address)
        : m_server(server)
        , m_ws(std::move(socket))
        , m_address(std::move(address))
    {
    }
    ~PushConnection() { m_server.release(ServiceServer::Impl::Kind::Push, m_address); }

    void start(http::request<http::string_body> request, bool isChannel)
    {
        // Only remembered here: a request for another path is still accepted, then closed with
        // policy_error in onAccept().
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
            if (self->m_outboxBytes + text.size() > std::size_t(self->m_server.limits.channelOutboxBytes)) {
                // It does not read: what it has not taken is let go with the connection.
                self->m_closing = true;
                beast::get_lowest_layer(self->m_ws).close();
                return;
            }
            self->m_outboxBytes += text.size();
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
            // A weak pointer, so the table does not keep a finished connection alive.
            m_server.channels.emplace(m_id, weak_from_this());
        }
        // The posted calls take the server and the id, not the connection, which may be gone when
        // they run.
        ServiceServer::Impl *server = &m_server;
        const ServiceServer::ChannelId id = m_id;
        server->toServiceThread([server, id] {
            if (server->hooks.opened)
                server->hooks.opened(id);
        });
        // Started after the opening is posted, so no text of this channel is handed over before
        // it.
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
            server->toServiceThread([server, id] {
                if (server->hooks.closed)
                    server->hooks.closed(id);
            });
            return;
        }
        // Frames after our close (a flood past its registrations) are read off, not handled.
        if (!m_ws.got_text() || m_closing) {
            m_buffer.consume(m_buffer.size());
            read();
            return;
        }
        const std::string bytes = beast::buffers_to_string(m_buffer.data());
        m_buffer.consume(m_buffer.size());
        const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        server->toServiceThread([server, id, text, self = shared_from_this()] {
            if (server->hooks.text)
                server->hooks.text(id, text);
            // Handled: now the next frame.
            asio::post(self->m_ws.get_executor(), [self] { self->read(); });
        });
    }

    void writeNext()
    {
        m_ws.text(true);
        m_ws.async_write(
            asio::buffer(m_outbox.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
                self->m_outboxBytes -= self->m_outbox.front().size();
                self->m_outbox.pop_front();
                if (ec) {
                    self->m_outbox.clear();
                    self->m_outboxBytes = 0;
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
        // From here on queued sends return early, and a second close does nothing.
        m_closing = true;
        m_ws.async_close(code, [self = shared_from_this()](beast::error_code) {});
    }

    ServiceServer::Impl &m_server;
    websocket::stream<beast::tcp_stream> m_ws;
    beast::flat_buffer m_buffer;
    std::string m_address;
    std::deque<std::string> m_outbox;
    std::size_t m_outboxBytes = 0;
    ServiceServer::ChannelId m_id = 0;
    bool m_isChannel = false;
    bool m_closing = false;
};

} // namespace ServiceNet

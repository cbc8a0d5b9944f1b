// The push socket as the service reads it: the WebSocket upgrade request (head read within
// the service's header limit, then the handshake with the channel's options) and the client's
// frames after it, each text message read as a register frame. The input is the bytes a
// client sends: the head up to its blank line, then the frames.
#include "PushRegistration.h"

#include <boost/beast/_experimental/test/stream.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;

namespace {
// As the service's front has them.
constexpr std::uint32_t HeaderBytes = 16 * 1024;
constexpr std::size_t MaxPushMessageBytes = 64 * 1024;
constexpr int MaxMessages = 256;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const beast::string_view input(reinterpret_cast<const char *>(data), size);
    const std::size_t blank = input.find("\r\n\r\n");
    if (blank == beast::string_view::npos)
        return 0;
    const beast::string_view head = input.substr(0, blank + 4);
    const beast::string_view frames = input.substr(blank + 4);

    asio::io_context io;
    beast::test::stream server(io);
    beast::test::stream client(io);
    server.connect(client);
    server.append(head);
    server.close_remote(); // what follows the head is appended below

    beast::flat_buffer buffer;
    http::request_parser<http::string_body> parser;
    parser.header_limit(HeaderBytes);
    parser.body_limit(0);
    beast::error_code ec;
    http::read_header(server, buffer, parser, ec);
    if (ec || !websocket::is_upgrade(parser.get()))
        return 0;

    beast::test::stream socket(io);
    beast::test::stream peer(io);
    socket.connect(peer);
    socket.append(frames);
    socket.close_remote(); // the frames end with the input
    websocket::stream<beast::test::stream &> ws(socket);
    ws.read_message_max(MaxPushMessageBytes);
    ws.accept(parser.release(), ec);
    if (ec)
        return 0;
    const beast::string_view reply = peer.str();
    if (!reply.starts_with("HTTP/1.1 101"))
        std::abort();

    for (int n = 0; n < MaxMessages; ++n) {
        beast::flat_buffer message;
        ws.read(message, ec);
        if (ec)
            break;
        if (message.size() > MaxPushMessageBytes)
            std::abort();
        if (!ws.got_text())
            continue;
        const std::string bytes = beast::buffers_to_string(message.data());
        const auto registration
            = PushRegistration::read(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
        if (registration
            && (registration->device.isEmpty() || registration->device.size() > PushRegistration::MaxDeviceLength
                || registration->device != registration->device.trimmed()))
            std::abort();
    }
    return 0;
}

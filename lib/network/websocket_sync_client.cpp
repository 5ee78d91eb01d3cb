/*
 * Offers a blocking websocket client on top of Beast. connect() opens the TCP connection and then
 * does the websocket handshake; send() and receive() work on the same stream and need a connect()
 * that returned true. Failures on the network are logged and come back as false or an empty
 * optional.
 */
#include "glimvane/network/websocket_sync_client.h"

#include "glimvane/util/log.h"
#include "network/websocket_text.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket.hpp>

namespace tessarine {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using boost::system::error_code;

struct WebSocketSyncClientPrivate {
    // Declared before the stream, which is built on it and has to be destroyed first.
    asio::io_context context;
    websocket::stream<beast::tcp_stream> stream{context};
};

WebSocketSyncClient::WebSocketSyncClient() : d_(std::make_unique<WebSocketSyncClientPrivate>()) {}

WebSocketSyncClient::~WebSocketSyncClient() = default;

bool WebSocketSyncClient::connect(const std::string& host, uint16_t port) { return connect(host, port, "/"); }

bool WebSocketSyncClient::connect(const std::string& host, uint16_t port, const std::string& target) {
    // The host must be a numeric address: no name lookup is done, and make_address throws on other
    // text.
    const asio::ip::tcp::endpoint endpoint(asio::ip::make_address(host), port);
    // An earlier run() leaves the context stopped. Without the restart, the next run() would
    // return at once, with the handler not called and error still clear.
    d_->context.restart();
    auto& tcp = beast::get_lowest_layer(d_->stream);
    error_code error;
    // This deadline acts on asynchronous operations only, so the connect is started as one and
    // driven to its end by run().
    tcp.expires_after(std::chrono::seconds(30));
    tcp.async_connect(endpoint, [&](const error_code& ec) { error = ec; });
    d_->context.run();
    if (error) {
        TLOG_WARNING("Could not connect: {}", error.message());
        return false;
    }
    // The connect deadline is taken off again, as the websocket layer brings its own timeouts.
    tcp.expires_never();
    websocket::stream_base::timeout timeouts;
    timeouts.handshake_timeout = std::chrono::seconds(30);
    timeouts.idle_timeout = websocket::stream_base::none();
    timeouts.keep_alive_pings = false;
    d_->stream.set_option(timeouts);
    d_->stream.handshake(host + ":" + std::to_string(port), target, error);
    if (error) {
        TLOG_WARNING("Handshake failed: {}", error.message());
        return false;
    }
    return true;
}

bool WebSocketSyncClient::send(const WebSocketMessage& message) {
    error_code error;
    if (const auto* text = std::get_if<std::string>(&message)) {
        // The text or binary mode stays set on the stream, so it is chosen anew before each write.
        d_->stream.text(true);
        d_->stream.write(asio::buffer(*text), error);
    } else {
        d_->stream.binary(true);
        d_->stream.write(asio::buffer(std::get<WebSocketBytes>(message)), error);
    }
    if (error) {
        TLOG_WARNING("Failed to send: {}", error.message());
        return false;
    }
    return true;
}

std::optional<WebSocketMessage> WebSocketSyncClient::receive() {
    beast::flat_buffer buffer;
    error_code error;
    // Reads one whole message, joining its frames. A close by the other side also ends here as an
    // error, while an empty message is a normal result.
    d_->stream.read(buffer, error);
    if (error) {
        TLOG_WARNING("Failed to read: {}", error.message());
        return std::nullopt;
    }
    const auto data = buffer.data();
    const auto* bytes = static_cast<const uint8_t*>(data.data());
    if (!d_->stream.got_binary() &&
        !isWholeUtf8Text(reinterpret_cast<const char*>(bytes), data.size())) {
        // A protocol error like any other: the connection is dropped.
        TLOG_WARNING("Failed to read: a text message that is no valid UTF-8");
        beast::get_lowest_layer(d_->stream).close();
        return std::nullopt;
    }
    if (d_->stream.got_binary())
        return WebSocketMessage(WebSocketBytes(bytes, bytes + data.size()));
    return WebSocketMessage(std::string(reinterpret_cast<const char*>(bytes), data.size()));
}

} // namespace tessarine

#include "glimvane/network/websocket_async_client.h"

#include "glimvane/network/tcp_client.h"
#include "glimvane/util/log.h"
#include "http/http_hand_over.h"
#include "network/tcp_client_private.h"
#include "network/websocket_text.h"

#include <boost/asio/post.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/version.hpp>
#include <boost/beast/websocket.hpp>

#include <algorithm>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace tessarine {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using boost::system::error_code;
using UpgradeRequest = http::request<http::string_body>;

namespace {

std::size_t sizeOf(const WebSocketMessage& message) {
    return std::visit([](const auto& payload) { return payload.size(); }, message);
}

bool endsQuietly(const error_code& error) {
    return error == asio::error::operation_aborted || error == websocket::error::closed;
}

// The key must be the base64 form of 16 bytes; the websocket library checks only its length.
// A request without a key is left to the library, which refuses it.
bool hasMalformedKey(const UpgradeRequest& request) {
    const auto field = request.find(http::field::sec_websocket_key);
    if (field == request.end())
        return false;
    const std::string_view key = field->value();
    const auto isBase64 = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    };
    return key.size() != 24 || !std::all_of(key.begin(), key.begin() + 22, isBase64) || key.substr(22) != "==";
}

} // namespace

struct WebSocketAsyncClientPrivate {
    explicit WebSocketAsyncClientPrivate(asio::ip::tcp::socket&& socket)
        : stream(beast::tcp_stream(std::move(socket))) {}
    WebSocketAsyncClientPrivate(asio::ip::tcp::socket&& socket, UpgradeRequest&& request)
        : stream(beast::tcp_stream(std::move(socket))), upgradeRequest(std::move(request)) {}

    using Self = Ref<WebSocketAsyncClient>;

    static void run(const Self& self);
    static void onRun(const Self& self);
    // Answers 400 to an upgrade request whose key is malformed, then ends as a failed accept.
    static void refuseKey(const Self& self);
    static void onAccept(const Self& self, const error_code& error);
    static void readNext(const Self& self);
    static void onRead(const Self& self, const error_code& error);
    static void enqueueMessage(const Self& self, std::shared_ptr<const WebSocketMessage> message);
    static void writeNext(const Self& self);
    static void onWrite(const Self& self, const error_code& error);

    // Marks the connection finished and closes its socket, which ends every pending operation.
    // Call with the mutex held.
    void finish(const error_code& error) {
        lastError = error;
        closed = true;
        error_code ignored;
        beast::get_lowest_layer(stream).socket().close(ignored);
    }

    std::mutex mutex;
    websocket::stream<beast::tcp_stream> stream;
    // The request read by the HTTP connection that handed the socket over; empty when the
    // handshake is read here.
    std::optional<UpgradeRequest> upgradeRequest;
    error_code lastError;
    bool closed = false;
    beast::flat_buffer readBuffer;
    std::deque<std::shared_ptr<const WebSocketMessage>> writeQueue;
    std::size_t queuedBytes = 0;
    std::vector<std::function<void(std::string)>> textCallbacks;
    std::vector<std::function<void(WebSocketBytes)>> binaryCallbacks;
    bool writing = false;
};

WebSocketAsyncClient::WebSocketAsyncClient(TcpClient& accepted)
    : d_(std::make_shared<WebSocketAsyncClientPrivate>(takeSocket(accepted))) {
    WebSocketAsyncClientPrivate::run(Ref<WebSocketAsyncClient>(this));
}

WebSocketAsyncClient::WebSocketAsyncClient(HttpHandOver&& upgrade)
    : d_(std::make_shared<WebSocketAsyncClientPrivate>(std::move(upgrade.socket), std::move(upgrade.request))) {
    WebSocketAsyncClientPrivate::run(Ref<WebSocketAsyncClient>(this));
}

void WebSocketAsyncClientPrivate::run(const Self& self) {
    // Posted, never run at once, although the constructor runs on the connection's strand: the
    // handshake's answer can leave during the accept's start, and the owner must have listed
    // the connection before the client can see it; a broadcast made after the client saw the
    // answer would miss it otherwise.
    asio::post(self->d_->stream.get_executor(), [self] { onRun(self); });
}

WebSocketAsyncClient::~WebSocketAsyncClient() = default;

void WebSocketAsyncClientPrivate::onRun(const Self& self) {
    auto& d = *self->d_;
    websocket::stream_base::timeout timeouts;
    timeouts.handshake_timeout = std::chrono::seconds(30);
    timeouts.idle_timeout = std::chrono::seconds(300);
    timeouts.keep_alive_pings = true;
    d.stream.set_option(timeouts);
    if (!d.upgradeRequest) {
        d.stream.async_accept([self](const error_code& error) { onAccept(self, error); });
        return;
    }
    if (hasMalformedKey(*d.upgradeRequest)) {
        refuseKey(self);
        return;
    }
    d.stream.async_accept(*d.upgradeRequest, [self](const error_code& error) { onAccept(self, error); });
}

void WebSocketAsyncClientPrivate::refuseKey(const Self& self) {
    auto& d = *self->d_;
    const error_code refused = websocket::error::bad_sec_key;
    // The same answer the websocket library gives to the handshakes it refuses.
    auto answer = std::make_shared<websocket::response_type>();
    answer->version(d.upgradeRequest->version());
    answer->result(http::status::bad_request);
    answer->set(http::field::server, BOOST_BEAST_VERSION_STRING);
    answer->body() = refused.message();
    answer->prepare_payload();
    http::async_write(d.stream.next_layer(), *answer,
                      [self, answer, refused](const error_code&, std::size_t) { onAccept(self, refused); });
}

void WebSocketAsyncClientPrivate::onAccept(const Self& self, const error_code& error) {
    auto& d = *self->d_;
    if (error) {
        {
            std::lock_guard lock(d.mutex);
            d.finish(error);
        }
        TLOG_WARNING("Failed to accept. Error: {}", error.message());
        return;
    }
    readNext(self);
    writeNext(self);
}

void WebSocketAsyncClientPrivate::readNext(const Self& self) {
    auto& d = *self->d_;
    d.stream.async_read(d.readBuffer, [self](const error_code& error, std::size_t) { onRead(self, error); });
}

void WebSocketAsyncClientPrivate::onRead(const Self& self, const error_code& error) {
    auto& d = *self->d_;
    if (error) {
        // Any failed read leaves a connection that will never read again: finish it, so that
        // it neither piles up nor keeps queueing writes.
        if (!endsQuietly(error))
            TLOG_WARNING("Failed to read: {}", error.message());
        std::lock_guard lock(d.mutex);
        d.finish(error);
        return;
    }
    const auto data = d.readBuffer.data();
    const auto* bytes = static_cast<const uint8_t*>(data.data());
    if (!d.stream.got_binary() &&
        !isWholeUtf8Text(reinterpret_cast<const char*>(bytes), data.size())) {
        // A protocol error like any other: the connection is finished.
        TLOG_WARNING("Failed to read: a text message that is no valid UTF-8");
        std::lock_guard lock(d.mutex);
        d.finish(websocket::error::bad_frame_payload);
        return;
    }
    if (d.stream.got_binary()) {
        for (const auto& callback : d.binaryCallbacks)
            callback(WebSocketBytes(bytes, bytes + data.size()));
    } else {
        for (const auto& callback : d.textCallbacks)
            callback(std::string(reinterpret_cast<const char*>(bytes), data.size()));
    }
    d.readBuffer.consume(d.readBuffer.size());
    readNext(self);
}

bool WebSocketAsyncClient::send(const WebSocketMessage& message) {
    {
        std::lock_guard lock(d_->mutex);
        if (d_->closed)
            return false;
    }
    auto copy = std::make_shared<const WebSocketMessage>(message);
    Ref<WebSocketAsyncClient> self(this);
    asio::post(d_->stream.get_executor(),
               [self, copy] { WebSocketAsyncClientPrivate::enqueueMessage(self, copy); });
    return true;
}

void WebSocketAsyncClientPrivate::enqueueMessage(const Self& self, std::shared_ptr<const WebSocketMessage> message) {
    auto& d = *self->d_;
    {
        std::lock_guard lock(d.mutex);
        if (d.closed)
            return;
        const std::size_t size = sizeOf(*message);
        if (!d.writeQueue.empty() && d.queuedBytes + size > WebSocketAsyncClient::kMaxQueuedBytes) {
            TLOG_WARNING("Write queue over {} bytes; closing the connection", WebSocketAsyncClient::kMaxQueuedBytes);
            d.finish(asio::error::no_buffer_space);
            return;
        }
        d.queuedBytes += size;
        d.writeQueue.push_back(std::move(message));
    }
    writeNext(self);
}

void WebSocketAsyncClientPrivate::writeNext(const Self& self) {
    auto& d = *self->d_;
    std::lock_guard lock(d.mutex);
    if (!d.stream.is_open() || d.writeQueue.empty() || d.writing)
        return;
    d.writing = true;
    const auto& message = *d.writeQueue.front();
    asio::const_buffer payload;
    if (const auto* text = std::get_if<std::string>(&message)) {
        d.stream.text(true);
        payload = asio::buffer(*text);
    } else {
        const auto& bytes = std::get<WebSocketBytes>(message);
        d.stream.binary(true);
        payload = asio::buffer(bytes);
    }
    d.stream.async_write(payload, [self](const error_code& error, std::size_t) { onWrite(self, error); });
}

void WebSocketAsyncClientPrivate::onWrite(const Self& self, const error_code& error) {
    auto& d = *self->d_;
    {
        std::lock_guard lock(d.mutex);
        d.writing = false;
        d.queuedBytes -= sizeOf(*d.writeQueue.front());
        d.writeQueue.pop_front();
        if (error) {
            // A write that failed leaves the stream unusable; the peer is gone.
            if (!endsQuietly(error))
                TLOG_WARNING("Failed to write: {}", error.message());
            d.finish(error);
            return;
        }
    }
    writeNext(self);
}

bool WebSocketAsyncClient::isClosed() const {
    std::lock_guard lock(d_->mutex);
    return d_->closed;
}

void WebSocketAsyncClient::addReadCallback(std::function<void(std::string)> callback) {
    d_->textCallbacks.push_back(std::move(callback));
}

void WebSocketAsyncClient::addReadCallback(std::function<void(WebSocketBytes)> callback) {
    d_->binaryCallbacks.push_back(std::move(callback));
}

} // namespace tessarine

/*
 * Runs one HTTP connection over an Asio socket. doRead parses a request, onRead passes it to
 * handleRequest, sendResponse picks a way to write the answer, and onWrite then reads the next
 * request, closes, or lingers before closing. Event streams take another path: events wait in a
 * queue and writeLock lets one stream write run at a time. Socket work is moved onto the socket's
 * executor, and the handlers hold a Ref that keeps the connection alive until they finish. Once
 * the socket is handed over, reads and responses are no longer started.
 */
#include "glimvane/http/http_connection.h"

#include "glimvane/core/json.h"
#include "glimvane/network/tcp_client.h"
#include "glimvane/util/log.h"
#include "glimvane/util/uri.h"
#include "http/http_connection_private.h"
#include "http/http_status_table.h"
#include "network/tcp_client_private.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/chunk_encode.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/file_body.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/span_body.hpp>
#include <boost/beast/http/write.hpp>

#include <chrono>
#include <optional>
#include <vector>

namespace tessarine {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using boost::system::error_code;

namespace {

constexpr auto kHeartbeatPeriod = std::chrono::seconds(30);
// 4 MiB. Together with kMaxLinger it bounds how long lingeringClose goes on reading from a client
// that does not stop sending.
constexpr std::size_t kMaxLingerBytes = 4u << 20;
constexpr auto kMaxLinger = std::chrono::seconds(2);

asio::ip::tcp::socket& socketOf(const std::shared_ptr<TcpClient>& client) {
    return client->socket().socket;
}

// Verbs without a case of their own, such as HEAD and OPTIONS, reach the handlers as GET.
HttpMethod methodOf(http::verb verb) {
    switch (verb) {
    case http::verb::delete_: return HttpMethod::DELETE;
    case http::verb::post: return HttpMethod::POST;
    case http::verb::put: return HttpMethod::PUT;
    case http::verb::patch: return HttpMethod::PATCH;
    default: return HttpMethod::GET;
    }
}

// Status line and the fields every answer starts with, in the order peers rely on.
template <typename Body>
void writeHead(http::response<Body>& answer, const HttpResponse& response, const std::string& server,
               bool withCors) {
    const HttpStatusRow& row = httpStatusRow(response.status);
    answer.version(11);
    answer.result(static_cast<unsigned>(row.code));
    answer.reason(row.reason);
    answer.set(http::field::server, server);
    answer.set(http::field::content_type, response.contentType);
    if (!response.contentDisposition.empty())
        answer.set(http::field::content_disposition, response.contentDisposition);
    // Only the closing case is spelled out, because HTTP/1.1 connections persist by default.
    if (!response.keepAlive)
        answer.set(http::field::connection, "close");
    if (withCors)
        answer.set(http::field::access_control_allow_origin, "*");
}

} // namespace

HttpTimer::~HttpTimer() = default;

// The cast leaves client null when the accepted object is not a TcpClient; the methods below test
// for that before they touch the socket.
HttpConnection::HttpConnection(std::shared_ptr<AbstractTcpClient> accepted)
    : client(std::dynamic_pointer_cast<TcpClient>(accepted)), d_(std::make_unique<HttpConnectionPrivate>()) {}

HttpConnection::~HttpConnection() = default;

void HttpConnection::setServerName(const std::string& name) { serverName = name; }

bool HttpConnection::isConnected() const { return client && client->isConnected(); }

bool HttpConnection::isHandedOver() const { return d_->handedOver; }

bool HttpConnection::serving() const { return client && !d_->handedOver; }

void HttpConnectionPrivate::handOver(HttpConnection& c, std::function<void(HttpHandOver)> take) {
    // The exchange lets the first caller through and turns later ones away. From then on serving()
    // is false, which stops doRead and sendResponse.
    if (!c.client || c.d_->handedOver.exchange(true))
        return;
    Ref<HttpConnection> self(&c);
    asio::dispatch(socketOf(c.client).get_executor(), [self, take = std::move(take)] {
        HttpConnectionPrivate& d = *self->d_;
        // The parser exists once doRead has run; without it there is no request to pass on, and
        // take is not called.
        if (!d.parser)
            return;
        // The request is released from the parser before the parser is reset, as the reset would
        // destroy it.
        HttpHandOver handOver{takeSocket(*self->client), d.parser->release()};
        d.parser.reset();
        // A client that asks to switch protocols waits for the answer before it says more, so
        // nothing of the new protocol can be here yet.
        d.readBuffer.consume(d.readBuffer.size());
        take(std::move(handOver));
    });
}

void handOverHttpConnection(HttpConnection& connection, std::function<void(HttpHandOver)> take) {
    HttpConnectionPrivate::handOver(connection, std::move(take));
}

void HttpConnection::doRead() {
    if (!serving())
        return;
    // What is left in the buffer is the start of the next request, kept for its turn.
    d_->parser.emplace();
    // Going over either limit makes the read fail, and onRead answers with 400 for the header and
    // 413 for the body.
    d_->parser->header_limit(kMaxHeaderBytes);
    d_->parser->body_limit(kMaxBodyBytes);
    Ref<HttpConnection> self(this);
    // The handler's reference keeps the parser and the buffer in place, since async_read uses both
    // until it completes.
    asio::dispatch(socketOf(client).get_executor(), [self] {
        HttpConnectionPrivate& d = *self->d_;
        http::async_read(socketOf(self->client), d.readBuffer, *d.parser,
                         [self](const error_code& error, std::size_t bytes) {
                             self->d_->onRead(*self, error, bytes);
                         });
    });
}

void HttpConnectionPrivate::onRead(HttpConnection& c, const error_code& error, std::size_t bytes) {
    // The client closed its side, either between requests or in the middle of one. Neither leaves
    // a complete request to answer.
    if (error == http::error::end_of_stream || error == http::error::partial_message) {
        c.doClose();
        return;
    }
    if (error) {
        TLOG_ERROR("Error reading request: {}", error.message());
        // The body limit is tested first because its error shares a category with the parse errors
        // and would otherwise be answered with 400. Errors from the socket itself belong to
        // another category and just close the connection.
        if (error == http::error::body_limit)
            refuse(c, HttpStatus::PAYLOAD_TOO_LARGE, "Payload too large");
        else if (error.category() == http::make_error_code(http::error::end_of_stream).category() ||
                 error == http::error::header_limit)
            refuse(c, HttpStatus::BAD_REQUEST, "Bad request");
        else
            c.doClose();
        return;
    }
    if (c.needsAdditionalRead) {
        c.doRead();
        return;
    }
    auto& message = parser->get();
    HttpRequest request;
    request.keepAlive = message.keep_alive();
    request.version = message.version();
    // The body is moved out, so from here its content belongs to the request kept in c.request and
    // not to the message a later handOver releases.
    request.body = std::move(message.body());
    request.target = std::string(message.target());
    request.path = URI(request.target).getPath();
    if (auto type = message.find(http::field::content_type); type != message.end())
        request.contentType = std::string(type->value());
    request.method = methodOf(message.method());
    // Stored in the connection before the handler runs, because sendResponse looks at its version
    // to choose between a chunked and a gathered body, possibly long after this call.
    c.request = std::move(request);
    c.handleRequest(c.request);
}

void HttpConnectionPrivate::refuse(HttpConnection& c, HttpStatus status, const char* text) {
    HttpResponse response(status);
    response.contentType = "text/plain";
    response.body = text;
    // Set before the write starts, so that onWrite finds it and ends the connection whatever
    // keepAlive the response carries. After a failed parse the rest of the input has no known
    // request boundary.
    closeAfterWrite = true;
    c.sendResponse(response);
}

// Closing a TCP socket while received data is still unread can send a reset, which may cost the
// client the answer it has not read yet. So the sending side is shut first, and input is read and
// thrown away until the client closes, kMaxLingerBytes is exceeded or kMaxLinger runs out.
void HttpConnectionPrivate::lingeringClose(HttpConnection& c) {
    error_code ignored;
    auto& socket = socketOf(c.client);
    socket.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    Ref<HttpConnection> self(&c);
    lingerTimer = std::make_unique<asio::steady_timer>(socket.get_executor(), kMaxLinger);
    // A cancelled wait arrives with an error set and does nothing, since the drain that cancelled
    // it closes the connection itself.
    lingerTimer->async_wait([self](const error_code& waited) {
        if (!waited)
            self->doClose();
    });
    struct Drain {
        Ref<HttpConnection> self;
        void operator()(const error_code& error, std::size_t bytes) {
            HttpConnectionPrivate& d = *self->d_;
            d.lingered += bytes;
            if (error || d.lingered > kMaxLingerBytes) {
                d.lingerTimer->cancel();
                self->doClose();
                return;
            }
            // The drain passes itself on as the next handler. Its reference thereby keeps the
            // connection, and the discard buffer inside it, alive from read to read.
            socketOf(self->client).async_read_some(asio::buffer(d.discard), std::move(*this));
        }
    };
    socket.async_read_some(asio::buffer(discard), Drain{self});
}

// The caller must already hold writeLock; it is released in the completion handler, which may run
// on another thread than the one that took it. The shared text stays captured because the buffer
// given to async_write merely points into it.
void HttpConnectionPrivate::writeStream(const Ref<HttpConnection>& self, std::shared_ptr<std::string> text,
                                        bool header) {
    // Posted, never run inline: a handler that opens a stream and then subscribes it has done
    // both before the client can read the header and act on a stream it takes for live.
    asio::post(socketOf(self->client).get_executor(), [self, text, header] {
        asio::async_write(socketOf(self->client), asio::buffer(*text),
                          [self, text, header](const error_code& error, std::size_t) {
                              if (error) {
                                  if (header)
                                      TLOG_ERROR("Error sending SSE headers:  {}", error.message());
                                  else
                                      TLOG_ERROR("Error sending SSE data:  {}", error.message());
                                  self->doClose();
                                  // Released on failure too, otherwise a caller waiting in
                                  // sendSseHeaders would stay blocked.
                                  self->writeLock.release();
                                  return;
                              }
                              // Has to come before sendNextSseEvent, which tries to take the lock
                              // again and would give up, leaving queued events unsent.
                              self->writeLock.release();
                              // After the header the connection reads on, so that the client's
                              // close is seen.
                              if (header)
                                  self->doRead();
                              self->sendNextSseEvent();
                          });
    });
}

// async_write refers to the answer without copying it, so the handler captures the shared pointer
// to keep it alive until the write ends.
template <typename Answer>
void HttpConnectionPrivate::writeAnswer(const Ref<HttpConnection>& self, std::shared_ptr<Answer> answer,
                                        bool keepAlive) {
    asio::dispatch(socketOf(self->client).get_executor(), [self, answer, keepAlive] {
        http::async_write(socketOf(self->client), *answer,
                          [self, answer, keepAlive](const error_code& error, std::size_t bytes) {
                              self->d_->onWrite(*self, keepAlive, error, bytes);
                          });
    });
}

void HttpConnectionPrivate::writeChunked(const Ref<HttpConnection>& self,
                                         const HttpResponse& response, const std::string& server) {
    // The serializer refers to the message, so both live in one shared object whose address does
    // not change while the header is being written. It is created last, once the fields and the
    // chunked flag are set.
    struct Head {
        http::response<http::empty_body> message;
        std::optional<http::response_serializer<http::empty_body>> serializer;
    };
    auto head = std::make_shared<Head>();
    writeHead(head->message, response, server, true);
    head->message.chunked(true);
    head->serializer.emplace(head->message);
    const std::shared_ptr<HttpBodySource> source = response.bodySource;
    const bool keepAlive = response.keepAlive;
    asio::dispatch(socketOf(self->client).get_executor(), [self, head, source, keepAlive] {
        http::async_write_header(
            socketOf(self->client), *head->serializer,
            [self, head, source, keepAlive](const error_code& error, std::size_t) {
                if (error) {
                    TLOG_ERROR("Error writing: {}", error.message());
                    return;
                }
                writeNextChunk(self, source, keepAlive);
            });
    });
}

// Asks the source for pieces, writes them as one chunk and starts over when that write is done.
// Waiting for the write means a slow client slows the source down instead of letting pieces pile
// up. The source may call back on another thread, hence the dispatch.
void HttpConnectionPrivate::writeNextChunk(const Ref<HttpConnection>& self,
                                           const std::shared_ptr<HttpBodySource>& source,
                                           bool keepAlive) {
    source->next([self, source, keepAlive](HttpBodySource::Pieces next) {
        auto held = std::make_shared<HttpBodySource::Pieces>(std::move(next));
        asio::dispatch(socketOf(self->client).get_executor(), [self, source, keepAlive, held] {
            if (held->failed) {
                // No last chunk: the client sees the answer cut short.
                TLOG_ERROR("Answer cut short: its body could not be made");
                self->doClose();
                return;
            }
            // Captures held because the chunk's buffers point into the pieces, which must outlive
            // the write. When the source has ended, the zero-length last chunk is sent and onWrite
            // decides what follows.
            const auto written = [self, source, keepAlive, held](const error_code& error,
                                                                 std::size_t bytes) {
                if (error) {
                    TLOG_ERROR("Error writing: {}", error.message());
                    return;
                }
                if (!held->ended) {
                    writeNextChunk(self, source, keepAlive);
                    return;
                }
                asio::async_write(socketOf(self->client), http::make_chunk_last(),
                                  [self, keepAlive](const error_code& error, std::size_t bytes) {
                                      self->d_->onWrite(*self, keepAlive, error, bytes);
                                  });
            };
            // The pieces of one round form a single chunk: "ab", "" and "cde" go out as one chunk
            // of 5 bytes.
            std::vector<asio::const_buffer> buffers;
            for (const std::shared_ptr<const std::string>& piece : held->pieces)
                if (!piece->empty())
                    buffers.push_back(asio::buffer(*piece));
            // An empty chunk would end the body.
            if (buffers.empty()) {
                written({}, 0);
                return;
            }
            asio::async_write(socketOf(self->client), http::make_chunk(buffers), written);
        });
    });
}

void HttpConnectionPrivate::sendGathered(const Ref<HttpConnection>& self, HttpResponse response,
                                         const std::shared_ptr<std::string>& gathered) {
    // Copied out first, since the response, with its own pointer to the source, is moved into the
    // callback passed to next.
    const std::shared_ptr<HttpBodySource> source = response.bodySource;
    source->next(
        [self, response = std::move(response), gathered](HttpBodySource::Pieces next) mutable {
            if (next.failed) {
                TLOG_ERROR("Answer cut short: its body could not be made");
                asio::dispatch(socketOf(self->client).get_executor(), [self] { self->doClose(); });
                return;
            }
            for (const std::shared_ptr<const std::string>& piece : next.pieces)
                *gathered += *piece;
            if (!next.ended) {
                sendGathered(self, std::move(response), gathered);
                return;
            }
            // sendResponse looks at bodySource before sharedBody, so leaving it set would start
            // the gathering again instead of sending the text.
            response.bodySource.reset();
            response.sharedBody = gathered;
            self->sendResponse(response);
        });
}

// The fallback answer is a 500, and keepAlive = false makes onWrite close the connection after it.
void HttpConnection::handleRequest(const HttpRequest&) {
    HttpResponse response(HttpStatus::INTERNAL_SERVER_ERROR);
    response.contentType = "text/plain";
    response.body = "Internal server error";
    response.keepAlive = false;
    sendResponse(response);
}

void HttpConnection::handleBadRequest(const HttpRequest& badRequest) {
    HttpResponse response(HttpStatus::BAD_REQUEST);
    response.contentType = "text/plain";
    response.body = "Bad request";
    response.keepAlive = badRequest.keepAlive;
    sendResponse(response);
}

// Takes the first body that is set, in the order file, bodySource, sharedBody, body. Apart from a
// file response, a 204 skips the body branches and ends in the last one, which then writes neither
// body nor length.
void HttpConnection::sendResponse(const HttpResponse& response) {
    if (!response.file.empty()) {
        sendFileResponse(response);
        return;
    }
    if (!serving())
        return;
    const bool noContent = response.status == HttpStatus::NO_CONTENT;
    if (noContent &&
        !(response.sharedBody ? response.sharedBody->empty() : response.body.empty())) {
        // Such an answer has no body and no length; a handler's body would corrupt the stream.
        TLOG_ERROR("Dropped the body of a 204 answer: invalid response body");
    }
    if (response.bodySource && !noContent) {
        // An HTTP/1.0 peer reads no chunks: it gets the body whole, with its length.
        if (request.version < 11)
            HttpConnectionPrivate::sendGathered(Ref<HttpConnection>(this), response,
                                                std::make_shared<std::string>());
        else
            HttpConnectionPrivate::writeChunked(Ref<HttpConnection>(this), response, serverName);
        return;
    }
    if (response.sharedBody && !noContent) {
        // The answer points into the shared text and keeps it until the write ends.
        struct SharedBodyAnswer {
            std::shared_ptr<const std::string> text;
            http::response<http::span_body<const char>> message;
        };
        auto holder = std::make_shared<SharedBodyAnswer>();
        holder->text = response.sharedBody;
        writeHead(holder->message, response, serverName, true);
        holder->message.body() = {holder->text->data(), holder->text->size()};
        holder->message.content_length(holder->text->size());
        // This pointer refers to the message but shares ownership of the whole holder, so the text
        // the span points into lives as long as the write needs it.
        HttpConnectionPrivate::writeAnswer(
            Ref<HttpConnection>(this),
            std::shared_ptr<http::response<http::span_body<const char>>>(holder, &holder->message),
            response.keepAlive);
        return;
    }
    auto answer = std::make_shared<http::response<http::string_body>>();
    writeHead(*answer, response, serverName, true);
    if (!noContent) {
        // Copied, because the response belongs to the caller and the write goes on after this
        // method returns.
        answer->body() = response.body;
        answer->content_length(response.body.size());
    }
    HttpConnectionPrivate::writeAnswer(Ref<HttpConnection>(this), std::move(answer), response.keepAlive);
}

void HttpConnection::sendFileResponse(const HttpResponse& response) {
    if (!serving())
        return;
    http::file_body::value_type file;
    error_code error;
    file.open(response.file.c_str(), boost::beast::file_mode::scan, error);
    // The file is opened before a head is written; if that fails, the client gets no answer and
    // the connection closes.
    if (error) {
        TLOG_ERROR("Failed to open '{}' for reading: {}", response.file, error.message());
        doClose();
        return;
    }
    auto answer = std::make_shared<http::response<http::file_body>>();
    writeHead(*answer, response, serverName, false);
    // The size has to be read before the file is moved into the body on the next line.
    answer->content_length(file.size());
    answer->body() = std::move(file);
    HttpConnectionPrivate::writeAnswer(Ref<HttpConnection>(this), std::move(answer), response.keepAlive);
}

void HttpConnectionPrivate::onWrite(HttpConnection& c, bool keepAlive, const error_code& error,
                                    std::size_t) {
    if (error) {
        TLOG_ERROR("Error writing: {}", error.message());
        return;
    }
    // A refused request is checked first, so its connection ends even when the response would
    // allow keeping it.
    if (closeAfterWrite)
        lingeringClose(c);
    else if (keepAlive)
        c.doRead();
    else
        c.doClose();
}

// Does nothing once the connection is down, so the linger timer and its drain may both end up
// here. The address is logged before the disconnect, and onClose runs last, when the client has
// been disconnected.
void HttpConnection::doClose() {
    if (!isConnected())
        return;
    TLOG_INFO("Closing connection {}", client->getRemoteAddressString());
    stopSseHeartbeat();
    client->disconnect();
    onClose();
}

void HttpConnection::onClose() {}

void HttpConnection::sendSseHeaders() {
    if (!serving())
        return;
    // Waits until a stream write in flight has ended. The lock is not released here: it passes to
    // writeStream, so events queued meanwhile go out after the header.
    writeLock.acquire();
    // There is neither a length nor chunking, so for the client the stream lasts until the
    // connection closes.
    auto header = std::make_shared<std::string>(
        "HTTP/1.1 200 OK\r\nServer: " + serverName +
        "\r\nContent-Type: text/event-stream; charset=utf-8\r\nAccess-Control-Allow-Origin: *\r\n\r\n");
    HttpConnectionPrivate::writeStream(Ref<HttpConnection>(this), std::move(header), true);
}

void HttpConnection::sendSseEvent(const Json& value) {
    // Other JSON types, such as plain strings and numbers, are dropped without a message.
    if (value.type() != JSON_ARRAY && value.type() != JSON_OBJECT)
        return;
    {
        std::lock_guard lock(queueMutex);
        // The empty line marks the end of an event; without it the client would wait for more
        // fields.
        sseQueue.push_back("data: " + value.toString(false) + "\n\n");
    }
    sendNextSseEvent();
}

// Starts at most one event write. If B is queued while A is being written, the attempt for B finds
// the lock taken and returns; the end of A's write calls this again and sends B.
void HttpConnection::sendNextSseEvent() {
    if (!client)
        return;
    std::shared_ptr<std::string> text;
    for (;;) {
        if (!writeLock.try_acquire())
            return; // the write in flight goes on with the queue
        std::unique_lock lock(queueMutex);
        if (!sseQueue.empty()) {
            text = std::make_shared<std::string>(std::move(sseQueue.front()));
            sseQueue.pop_front();
            // Leaves the loop with writeLock still held, for writeStream to release after the
            // event is written.
            break;
        }
        lock.unlock();
        writeLock.release();
        // An event queued between the look and the release found the lock taken: look again.
        std::lock_guard again(queueMutex);
        if (sseQueue.empty())
            return;
    }
    HttpConnectionPrivate::writeStream(Ref<HttpConnection>(this), std::move(text), false);
}

void HttpConnection::sendSseHeartbeat() {
    if (!isConnected())
        return;
    {
        std::lock_guard lock(queueMutex);
        // Empty lines carry no data, so an event stream client raises no event for them. Their use
        // is the write itself: if it fails, writeStream closes the connection.
        sseQueue.emplace_back("\n\n");
    }
    sendNextSseEvent();
}

void HttpConnection::startSseHeartbeat() { createSseHeartbeatTimer(); }

// Arms a single wait, and its handler arms the next one after the beat is queued. Replacing a
// timer that is still waiting destroys it, which ends its wait with operation_aborted, so starting
// twice does not double the beats.
void HttpConnection::createSseHeartbeatTimer() {
    if (!client)
        return;
    Ref<HttpConnection> self(this);
    asio::dispatch(socketOf(client).get_executor(), [self] {
        auto& timer = self->d_->heartbeatTimer;
        timer = std::make_unique<asio::steady_timer>(socketOf(self->client).get_executor(), kHeartbeatPeriod);
        timer->async_wait([self](const error_code& error) {
            if (error == asio::error::operation_aborted)
                return;
            // A client that went away ends the heartbeat, and with it the last reference.
            if (!self->isConnected())
                return;
            self->sendSseHeartbeat();
            self->createSseHeartbeatTimer();
        });
    });
}

void HttpConnection::stopSseHeartbeat() {
    if (!client)
        return;
    Ref<HttpConnection> self(this);
    // The timer is touched on the executor alone, as a timer object may not be used from two
    // threads at once. A handler already queued is not recalled by cancel; after a disconnect its
    // isConnected test ends it.
    asio::dispatch(socketOf(client).get_executor(), [self] {
        if (!self->d_->heartbeatTimer)
            return;
        try {
            self->d_->heartbeatTimer->cancel();
        } catch (const boost::system::system_error& e) {
            TLOG_ERROR("Exception in stopSseHeartbeat: {}", e.what());
        }
    });
}

namespace {

struct ConnectionTimer : HttpTimer, std::enable_shared_from_this<ConnectionTimer> {
    explicit ConnectionTimer(const asio::any_io_executor& executor) : timer(executor) {}
    void cancel() override {
        // May be called from another thread than the executor's. The captured pointer keeps the
        // timer alive until the cancel has run, which requires the object to be owned by a
        // shared_ptr, as createTimer does.
        asio::dispatch(timer.get_executor(), [self = shared_from_this()] { self->timer.cancel(); });
    }
    asio::steady_timer timer;
};

// The wait handler of createTimer; it re-arms itself while it repeats.
struct TimerWait {
    Ref<HttpConnection> connection;
    // Keeps the timer alive while it waits, even if the caller drops the pointer createTimer
    // returned. Dropping it therefore does not stop the timer; cancel or a lost connection does.
    std::shared_ptr<ConnectionTimer> owner;
    std::function<void()> fn;
    int seconds;
    bool repeat;

    void operator()(const error_code& error) {
        if (error == asio::error::operation_aborted || !connection->isConnected())
            return;
        fn();
        if (!repeat)
            return;
        // Read after fn has returned, so its running time adds to the period: with 5 seconds and a
        // callback that takes 2, calls start about 7 seconds apart.
        const auto now = asio::steady_timer::clock_type::now();
        const auto period = std::chrono::seconds(seconds);
        const auto latest = asio::steady_timer::time_point::max();
        // Compares the time left on the clock with the period, so that the sum cannot overflow; a
        // period too long is cut to the latest time point.
        owner->timer.expires_at(latest - now < period ? latest : now + period);
        // Must stay the last statement, since the move empties this object's members into the next
        // handler.
        owner->timer.async_wait(std::move(*this));
    }
};

} // namespace

// Without a client the result is an empty pointer, which callers must check before cancelling. The
// first call comes after the given seconds, not at once, and a pending wait keeps the connection
// object alive through its Ref.
std::shared_ptr<HttpTimer> HttpConnection::createTimer(const std::function<void()>& fn, int seconds,
                                                       bool repeat) {
    if (!client)
        return {};
    auto timer = std::make_shared<ConnectionTimer>(socketOf(client).get_executor());
    TimerWait wait{Ref<HttpConnection>(this), timer, fn, seconds, repeat};
    asio::dispatch(timer->timer.get_executor(), [timer, seconds, wait = std::move(wait)]() mutable {
        timer->timer.expires_after(std::chrono::seconds(seconds));
        timer->timer.async_wait(std::move(wait));
    });
    return timer;
}

} // namespace tessarine

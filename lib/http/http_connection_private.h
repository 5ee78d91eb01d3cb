#pragma once
// Private to the library: the Boost.Beast side of an HttpConnection.
#include "glimvane/http/http_connection.h"
#include "http/http_hand_over.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tessarine {

struct HttpConnectionPrivate {
    void onRead(HttpConnection& connection, const boost::system::error_code& error, std::size_t bytes);
    void onWrite(HttpConnection& connection, bool keepAlive, const boost::system::error_code& error,
                 std::size_t bytes);
    // Answers a request that cannot be read (malformed or too large) and closes.
    void refuse(HttpConnection& connection, HttpStatus status, const char* text);
    // After an answer that ends the connection: stop sending, swallow what the client still
    // sends (bounded in bytes and time) so that it reads the answer, then close.
    void lingeringClose(HttpConnection& connection);
    // Writes an answer; its completion goes to onWrite.
    template <typename Answer>
    static void writeAnswer(const Ref<HttpConnection>& self, std::shared_ptr<Answer> answer, bool keepAlive);
    // Writes an answer whose body is still being made: its header, then each piece as it comes
    // in chunked transfer coding, then the last chunk; its completion goes to onWrite.
    static void writeChunked(const Ref<HttpConnection>& self, const HttpResponse& response,
                             const std::string& server);
    static void writeNextChunk(const Ref<HttpConnection>& self,
                               const std::shared_ptr<HttpBodySource>& source, bool keepAlive);
    // Gathers a body still being made and sends the answer once it is whole (with its
    // length), or closes when it cannot be made.
    static void sendGathered(const Ref<HttpConnection>& self, HttpResponse response,
                             const std::shared_ptr<std::string>& gathered);
    // Writes the event stream's header or one event, holding the write lock until done.
    static void writeStream(const Ref<HttpConnection>& self, std::shared_ptr<std::string> text, bool header);
    static void handOver(HttpConnection& connection, std::function<void(HttpHandOver)> take);

    // Bytes received and not yet parsed: a pipelined request waits here for its turn.
    boost::beast::flat_buffer readBuffer;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser;
    std::unique_ptr<boost::asio::steady_timer> heartbeatTimer;
    // Set when the answer in flight refuses an unreadable request.
    bool closeAfterWrite = false;
    std::size_t lingered = 0;
    std::array<char, 16384> discard{};
    std::unique_ptr<boost::asio::steady_timer> lingerTimer;
    // Set once another protocol has the socket: the connection neither reads nor answers.
    std::atomic<bool> handedOver{false};
};

} // namespace tessarine

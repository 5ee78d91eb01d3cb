#pragma once
// What the fuzz targets of the wire readers do with one input (see fuzz_checks.h): discovery
// heartbeats, the binary Variant form, lines of the JSON patch link and their reader, HTTP
// requests and websocket frames. HTTP requests go through a real server on 127.0.0.1, started
// once per process, websocket frames through the server's websocket connection on a socket
// accepted on 127.0.0.1; every input is one connection that must end with the server still
// serving.
#include "fuzz_checks.h"
#include "fuzz_namespace.h"
#include "fuzz_stub_transport.h"

#include "glimvane/core/refcounted.h"
#include "glimvane/core/variant.h"
#include "glimvane/discovery/heartbeat_message.h"
#include "glimvane/http/http_connection.h"
#include "glimvane/http/http_request.h"
#include "glimvane/http/http_route_match.h"
#include "glimvane/http/http_router.h"
#include "glimvane/http/http_server.h"
#include "glimvane/network/abstract_tcp_client.h"
#include "glimvane/network/json_client.h"
#include "glimvane/network/tcp_client.h"
#include "glimvane/network/tcp_server.h"
#include "glimvane/network/websocket_async_client.h"
#include "glimvane/network/websocket_server.h"
#include "glimvane/network/websocket_sync_client.h"
#include "glimvane/serialize/byte_buffer.h"
#include "glimvane/util/utf8.h"

#include "core/patch_line_reader.h"
#include "network/io_strand.h"
#include "network/tcp_client_private.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <atomic>
#include <memory>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>

#include <boost/beast/websocket/detail/hybi13.hpp>

namespace glim_fuzz {

// --- discovery heartbeats -------------------------------------------------------------------

// Leaves every text as it is, so that encoding changes nothing but the escapes.
struct UnchangedText : tessarine::UTF8 {
    std::string truncate(const std::string& text, unsigned, unsigned) const override { return text; }
};

inline bool sameMessage(const tessarine::HeartbeatMessage& a, const tessarine::HeartbeatMessage& b) {
    return a.instanceId() == b.instanceId() && a.instanceName() == b.instanceName() &&
           a.productCode() == b.productCode() && a.addresses() == b.addresses() &&
           a.firmwareVersion() == b.firmwareVersion();
}

// A datagram decodes, is refused (message unchanged) or raises "Invalid terminal escape"
// (message unchanged). A decoded message encodes to a datagram that decodes to it again, as long
// as no address holds "," or a backslash: the format escapes neither at the address level.
inline void checkHeartbeat(std::string_view text) {
    tessarine::HeartbeatMessage message("id", "name", "code", "1.0");
    message.setAddresses({"10.0.0.1"});
    const tessarine::HeartbeatMessage before = message;
    bool decoded = false;
    try {
        decoded = message.decode(text);
    } catch (const std::runtime_error&) {
        GLIM_FUZZ_CHECK(sameMessage(message, before));
        return;
    }
    if (!decoded) {
        GLIM_FUZZ_CHECK(sameMessage(message, before));
        return;
    }
    GLIM_FUZZ_CHECK(!message.addresses().empty());
    for (const std::string& address : message.addresses())
        if (address.find_first_of(",\\") != std::string::npos)
            return;
    const std::string datagram = message.encode(UnchangedText());
    tessarine::HeartbeatMessage back;
    GLIM_FUZZ_CHECK(back.decode(datagram));
    GLIM_FUZZ_CHECK(sameMessage(back, message));
}

// --- binary Variant form --------------------------------------------------------------------

inline std::vector<uint8_t> bytesOf(const tessarine::ByteBuffer& buffer) {
    std::vector<uint8_t> bytes(buffer.reader_idx() + buffer.readSpace());
    buffer.get(bytes.data(), bytes.size(), 0);
    return bytes;
}

// Values are read one after another until the bytes run out. A failed read raises
// ByteBufferException and leaves the target as it was; a value read writes a form that reads
// back to a value writing the same bytes (bytes, not values, are compared: NaN is not equal to
// itself).
inline void checkVariantForm(const uint8_t* data, size_t size) {
    using namespace tessarine;
    ByteBuffer buffer(data, size);
    while (buffer.readSpace() > 0) {
        // Never read from the form, so it tells "left as it was" apart from any value read.
        Variant value(VariantVector{Variant(1)});
        try {
            buffer.readVariant(value);
        } catch (const ByteBufferException&) {
            GLIM_FUZZ_CHECK(value.type() == VariantType::VariantVector);
            return;
        }
        if (value.type() == VariantType::VariantVector)
            continue; // an unknown tag: one byte skipped
        ByteBuffer written;
        written.add(value);
        Variant back;
        written.readVariant(back);
        GLIM_FUZZ_CHECK(written.readSpace() == 0);
        GLIM_FUZZ_CHECK(back.type() == value.type());
        ByteBuffer again;
        again.add(back);
        GLIM_FUZZ_CHECK(bytesOf(again) == bytesOf(written));
    }
}

// --- JSON patch link lines ------------------------------------------------------------------

// A transport that hands out the given bytes in reads of the given size, then ends.
class ScriptedTransport : public StubTransport {
public:
    ScriptedTransport(std::string_view bytes, size_t chunk)
        : StubTransport("local", "peer"), bytes_(bytes), chunk_(chunk) {}
    void disconnect() override { connected_ = false; }
    bool isConnected() const override { return connected_; }
    int64_t write(const void*, uint64_t length, uint32_t) override { return static_cast<int64_t>(length); }
    int64_t read(void* buffer, uint64_t capacity, uint32_t) override {
        if (!connected_ || at_ == bytes_.size())
            return -1;
        const size_t count = std::min({chunk_, static_cast<size_t>(capacity), bytes_.size() - at_});
        std::copy_n(bytes_.data() + at_, count, static_cast<char*>(buffer));
        at_ += count;
        return static_cast<int64_t>(count);
    }

private:
    std::string_view bytes_;
    size_t chunk_;
    size_t at_ = 0;
    bool connected_ = true;
};

// The patches of a link stream's whole lines (ended by "\n" or "\x04") that read as patches, in
// order: what a peer on the patch link sends, read by a second reader.
inline std::vector<tessarine::Patch> linePatches(std::string_view stream) {
    std::vector<tessarine::Patch> patches;
    size_t start = 0;
    for (size_t at = 0; at < stream.size(); ++at) {
        if (stream[at] != '\n' && stream[at] != '\x04')
            continue;
        const std::string line(stream.substr(start, at - start));
        start = at + 1;
        tessarine::Json json;
        tessarine::Patch patch;
        if (tessarine::Json::parseString(line, json) && patch.parseJson(json))
            patches.push_back(std::move(patch));
    }
    return patches;
}

// The first byte gives the size of the reads (1 to 256 bytes); the rest is the stream. The
// patches received are those of the stream's whole lines that read as patches, in order,
// however the reads cut the stream.
inline void checkLinkLines(const uint8_t* data, size_t size) {
    using namespace tessarine;
    if (size < 1)
        return;
    const std::string_view stream = textOf(data + 1, size - 1);
    std::vector<std::string> expected;
    for (const Patch& patch : linePatches(stream))
        expected.push_back(patch.toString());
    auto client = std::make_shared<JsonClient>(
        std::make_shared<ScriptedTransport>(stream, size_t{data[0]} + 1));
    client->run();
    std::vector<std::string> received;
    for (Patch patch; client->recvPatch(patch);)
        received.push_back(patch.toString());
    GLIM_FUZZ_CHECK(received == expected);
}

// --- the patch link's line reader ----------------------------------------------------------

// What a line reader made of one line: its result, the patch it gave (the operations it was
// handed before when it gave none), the remarks logged, and the start and length it kept for
// the link's warning.
struct LineReading {
    tessarine::PatchLineReader::Result result;
    std::string patch;
    std::vector<std::string> remarks;
    std::string start;
    size_t length;

    bool operator==(const LineReading&) const = default;
};

inline LineReading readLine(tessarine::PatchLineReader& reader,
                            const std::vector<std::string_view>& pieces) {
    using namespace tessarine;
    LogLines log("patch");
    for (std::string_view piece : pieces)
        reader.feed(piece);
    Patch patch;
    patch.append(PatchOp::get("/before"));
    const PatchLineReader::Result result = reader.finish(patch);
    return {result, patch.toString(), log.take(), std::string(reader.start()), reader.length()};
}

// The line (cutTextOf) read in pieces, by a reader that first read the start of another line
// and was reset, reads as the line fed whole to a fresh reader: the same patch, the same
// remarks, the same start and length for the warning. Whole, it reads as the document it is:
// no JSON, a patch with the operations of Patch::parseJson and its remarks, or no patch.
inline void checkPatchLineReader(const uint8_t* data, size_t size) {
    using namespace tessarine;
    const std::optional<CutText> line = cutTextOf(data, size);
    if (!line)
        return;
    PatchLineReader fresh;
    const LineReading whole = readLine(fresh, {line->text});
    GLIM_FUZZ_CHECK(whole.length == line->text.size());
    GLIM_FUZZ_CHECK(line->text.substr(0, whole.start.size()) == whole.start);
    GLIM_FUZZ_CHECK(whole.start.size() >= std::min<size_t>(line->text.size(), 201));
    if (whole.result != PatchLineReader::Result::patch)
        GLIM_FUZZ_CHECK(whole.patch == R"([{"op":"get","path":"/before"}])");

    PatchLineReader reused;
    reused.feed(line->pieces().front());
    reused.feed("{\"");
    reused.reset();
    const LineReading pieces = readLine(reused, line->pieces());
    GLIM_FUZZ_CHECK(pieces == whole);

    Json document;
    if (!Json::parseString(line->text, document)) {
        GLIM_FUZZ_CHECK(whole.result == PatchLineReader::Result::notJson);
        return;
    }
    LogLines log("patch");
    Patch patch;
    const bool parsed = patch.parseJson(document);
    GLIM_FUZZ_CHECK(log.take() == whole.remarks);
    GLIM_FUZZ_CHECK(whole.result ==
                    (parsed ? PatchLineReader::Result::patch : PatchLineReader::Result::notPatch));
    if (parsed)
        GLIM_FUZZ_CHECK(patch.toString() == whole.patch);
}

// --- loopback peers -------------------------------------------------------------------------

// A blocking TCP connection to 127.0.0.1.
class LoopbackPeer {
public:
    explicit LoopbackPeer(uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The client ends first, so each connection leaves its address pair in TIME_WAIT for a
        // minute: at hundreds of connections a second one source address runs out of local
        // ports. Connections therefore come from 127.0.0.2 to 127.0.0.251 in turn, and wait
        // for a port when all are taken all the same.
        static std::atomic<uint32_t> counter{0};
        sockaddr_in source{};
        source.sin_family = AF_INET;
        source.sin_addr.s_addr = htonl(INADDR_LOOPBACK + 1 + counter++ % 250);
        for (int attempt = 0; attempt < 1000; ++attempt) {
            fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd_ < 0)
                return;
            int error = 0;
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0)
                error = errno;
            else if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                error = errno == EINTR ? finishConnecting() : errno;
            if (error == 0)
                return;
            ::close(fd_);
            fd_ = -1;
            if (error != EADDRNOTAVAIL)
                return;
            ::usleep(10000);
        }
    }
    // The server's end of the next connection on a listening socket.
    struct AcceptedOn {
        int listener;
    };
    explicit LoopbackPeer(AcceptedOn on) : fd_(acceptNext(on.listener)) {}

    // The next connection on a listening socket. Interrupted calls are repeated: libFuzzer's
    // timer signal interrupts them every second.
    static int acceptNext(int listener) {
        for (;;) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0 || errno != EINTR)
                return fd;
        }
    }
    ~LoopbackPeer() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    bool connected() const { return fd_ >= 0; }
    // Whether bytes (or the end) arrived within the time.
    bool readable(int milliseconds) const {
        pollfd ready{fd_, POLLIN, 0};
        return ::poll(&ready, 1, milliseconds) == 1;
    }
    // False once the server stopped taking bytes (it may answer and close early).
    bool send(std::string_view bytes) const {
        while (!bytes.empty()) {
            const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0)
                return false;
            bytes.remove_prefix(static_cast<size_t>(sent));
        }
        return true;
    }
    void endSending() const { ::shutdown(fd_, SHUT_WR); }
    // Reads until the text holds until, or (until empty) the server closes. False when the
    // server neither did so nor closed within a generous minute: it hangs on the input.
    // Interrupted calls are repeated: libFuzzer's timer signal interrupts them every second.
    bool receive(std::string& text, std::string_view until = {}) const {
        char buffer[16384];
        while (until.empty() || text.find(until) == std::string::npos) {
            pollfd ready{fd_, POLLIN, 0};
            const int polled = ::poll(&ready, 1, 60000);
            if (polled < 0 && errno == EINTR)
                continue;
            if (polled != 1)
                return false;
            const ssize_t received = ::recv(fd_, buffer, sizeof buffer, 0);
            if (received < 0 && errno == EINTR)
                continue;
            if (received <= 0)
                return until.empty();
            text.append(buffer, static_cast<size_t>(received));
        }
        return true;
    }

    // Appends what has arrived, waiting a generous minute for it; false when the server
    // closed or sent nothing.
    bool receiveSome(std::string& text) const {
        char buffer[16384];
        for (;;) {
            pollfd ready{fd_, POLLIN, 0};
            const int polled = ::poll(&ready, 1, 60000);
            if (polled < 0 && errno == EINTR)
                continue;
            if (polled != 1)
                return false;
            const ssize_t received = ::recv(fd_, buffer, sizeof buffer, 0);
            if (received < 0 && errno == EINTR)
                continue;
            if (received <= 0)
                return false;
            text.append(buffer, static_cast<size_t>(received));
            return true;
        }
    }

private:
    // A connect interrupted by a signal goes on being made (the connection may even be made
    // already): waits for its outcome, since a second connection would leave this one in the
    // listener's queue, where the server takes it for the next one. 0 once connected, else the
    // error.
    int finishConnecting() const {
        pollfd ready{fd_, POLLOUT, 0};
        for (;;) {
            const int polled = ::poll(&ready, 1, 60000);
            if (polled < 0 && errno == EINTR)
                continue;
            if (polled != 1)
                return ETIMEDOUT;
            break;
        }
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            return errno;
        return error;
    }

    int fd_ = -1;
};

// --- HTTP router ----------------------------------------------------------------------------

// The input is a route pattern, a newline, and a request path (any bytes). A pattern that ends
// in a lone backslash raises "Invalid terminal escape"; any other adds one route or, malformed,
// none. A path matches the route exactly where the route's expression matches it as an
// ECMAScript expression, with the same captures (compared on short paths, where std::regex
// neither recurses deep nor backtracks long); on any path, a match gives every placeholder a
// value without a slash, one the path holds between slashes.
inline void checkHttpRouter(const uint8_t* data, size_t size) {
    using namespace tessarine;
    const std::string_view input = textOf(data, size);
    const size_t newline = input.find('\n');
    // Patterns are the program's own, and short.
    if (newline == std::string_view::npos || newline > 256)
        return;
    const std::string_view pattern = input.substr(0, newline);
    HttpRouter router;
    try {
        router.addPath(HttpMethod::GET, pattern, nullptr, "");
    } catch (const std::runtime_error& error) {
        GLIM_FUZZ_CHECK(std::string_view(error.what()) == "Invalid terminal escape");
        GLIM_FUZZ_CHECK(pattern.back() == '\\');
        return;
    }
    if (router.getRoutes().empty())
        return;
    GLIM_FUZZ_CHECK(router.getRoutes().size() == 1);
    const HttpRoute& route = router.getRoutes()[0];
    HttpRequest request;
    request.path = std::string(input.substr(newline + 1));
    HttpRouteMatch match;
    const bool matched = router.match(request, match);
    GLIM_FUZZ_CHECK(matched == match.matched);
    if (matched) {
        GLIM_FUZZ_CHECK(match.pattern == pattern);
        for (const auto& [name, value] : match.variables) {
            GLIM_FUZZ_CHECK(value.find('/') == std::string::npos);
            GLIM_FUZZ_CHECK(value.empty() || request.path.find("/" + value) != std::string::npos);
        }
    }
    const size_t placeholders = route.variableNames.size();
    if (request.path.size() > (placeholders <= 3 ? 64 : 20))
        return;
    const std::regex expression(route.regexText, std::regex::ECMAScript);
    std::smatch groups;
    GLIM_FUZZ_CHECK(std::regex_match(request.path, groups, expression) == matched);
    if (!matched)
        return;
    // Later placeholders of the same name replace earlier ones.
    std::unordered_map<std::string, std::string> expected;
    for (size_t i = 0; i < placeholders; ++i)
        expected[route.variableNames[i]] = groups[i + 1].str();
    GLIM_FUZZ_CHECK(match.variables == expected);
}

// --- HTTP requests --------------------------------------------------------------------------

// Returns once every thread of the I/O pool has finished what it was running: the handler that
// let go of a connection last may still hold its strand while it returns.
inline void drainIoPool() {
    tessarine::BoostThreadPoolRunner& runner = tessarine::BoostExecutor::instance().runner();
    struct Meeting {
        std::mutex mutex;
        std::condition_variable changed;
        unsigned arrived = 0;
        unsigned left = 0;
    };
    const unsigned threads = runner.getThreadCount();
    Meeting meeting;
    for (unsigned i = 0; i < threads; ++i)
        boost::asio::post(runner.pool().pool.get_executor(), [&meeting, threads] {
            std::unique_lock lock(meeting.mutex);
            ++meeting.arrived;
            meeting.changed.notify_all();
            // Each thread waits for the others, so that every one of them takes one.
            meeting.changed.wait(lock, [&] { return meeting.arrived >= threads; });
            ++meeting.left;
            meeting.changed.notify_all();
        });
    std::unique_lock lock(meeting.mutex);
    // Until the last one has let go of the meeting too.
    meeting.changed.wait(lock, [&] { return meeting.left >= threads; });
}

// Routes in the forms the SDK's servers use, so that paths also go through the router.
inline const tessarine::HttpRouter& fuzzRouter() {
    static const tessarine::HttpRouter router = [] {
        tessarine::HttpRouter r;
        const tessarine::HttpHandler none = [](const tessarine::HttpContext&) {};
        r.addPath(tessarine::HttpMethod::GET, "/library/collections/<id>/slots/<slot>", none, "slot");
        r.addPath(tessarine::HttpMethod::GET, "/library/playlists/<id>", none, "playlist");
        r.addPath(tessarine::HttpMethod::POST, "/scene/<object>/method/<name>", none, "method");
        r.addPath(tessarine::HttpMethod::GET, "/", none, "root");
        return r;
    }();
    return router;
}

// What a handler was given of one request.
struct SeenRequest {
    tessarine::HttpMethod method;
    std::string target, path, body, contentType;
    bool keepAlive;

    bool operator==(const SeenRequest&) const = default;
};

inline std::mutex& seenRequestsMutex() {
    static std::mutex mutex;
    return mutex;
}

inline std::vector<SeenRequest>& seenRequests() {
    static std::vector<SeenRequest> requests;
    return requests;
}

inline std::vector<SeenRequest> takeSeenRequests() {
    std::lock_guard lock(seenRequestsMutex());
    return std::exchange(seenRequests(), {});
}

// Reads what the request carries the way handlers do, keeps what it was given, then answers
// "200 OK".
class FuzzHttpConnection : public tessarine::HttpConnection {
public:
    explicit FuzzHttpConnection(std::shared_ptr<tessarine::AbstractTcpClient> client)
        : HttpConnection(std::move(client)) {
        ++alive();
    }
    ~FuzzHttpConnection() override { --alive(); }
    FuzzHttpConnection(const FuzzHttpConnection&) = delete;
    FuzzHttpConnection& operator=(const FuzzHttpConnection&) = delete;

    // Connections made and not yet destroyed.
    static std::atomic<int>& alive() {
        static std::atomic<int> count{0};
        return count;
    }

    void handleRequest(const tessarine::HttpRequest& request) override {
        (void)request.getQueryParams();
        (void)request.getQueryParamsMulti();
        tessarine::HttpRouteMatch match;
        if (fuzzRouter().match(request, match))
            for (const auto& [name, value] : match.variables)
                GLIM_FUZZ_CHECK(value.find('/') == std::string::npos);
        {
            std::lock_guard lock(seenRequestsMutex());
            seenRequests().push_back({request.method, request.target, request.path, request.body,
                                      request.contentType, request.keepAlive});
        }
        tessarine::HttpResponse response(tessarine::HttpStatus::OK);
        response.contentType = "text/plain";
        response.body = "ok";
        response.keepAlive = request.keepAlive;
        sendResponse(response);
    }
};

class FuzzHttpServer : public tessarine::HttpServer {
public:
    void onConnection(std::shared_ptr<tessarine::AbstractTcpClient> client) override {
        addConnection(new FuzzHttpConnection(std::move(client)));
    }
};

// The I/O pool's strands take their locks from a table of 193 that is filled as strands are
// made, and each connection makes one: until every place is taken, connections now and then
// leave a lock allocated for the life of the process, and libFuzzer takes their inputs for
// possible leaks (run again, then a scan of the whole heap). A few thousand strands made at
// once fill the table (a place stays empty with a chance of about 1e-9).
inline void fillStrandLocks() {
    static std::once_flag filled;
    std::call_once(filled, [] {
        for (int i = 0; i < 4000; ++i)
            (void)tessarine::newIoStrand();
    });
}

// Started at first use and kept for the life of the process (never destroyed, so that it
// cannot go after the I/O threads it uses; reachable, so that no leak is reported).
template <typename Server>
Server* keptServer() {
    static Server* const server = [] {
        fillStrandLocks();
        auto* started = new Server;
        started->incRef();
        GLIM_FUZZ_CHECK(started->listen("127.0.0.1", 0));
        return started;
    }();
    return server;
}

inline uint16_t httpServerPort() { return keptServer<FuzzHttpServer>()->getTcpServer()->getPort(); }

// What one client sends on one connection, answered: empty when the server closed without a
// word. Returns once the server has let go of the connection and the I/O pool has finished
// with it: what the connection allocated is freed within the input that made it, not on an
// I/O thread once the next one has begun (libFuzzer took the difference for a possible leak,
// and stopped looking for leaks after a thousand such inputs).
inline std::string exchange(std::string_view bytes) {
    std::string answer;
    {
        const LoopbackPeer peer(httpServerPort());
        GLIM_FUZZ_CHECK(peer.connected());
        peer.send(bytes);
        peer.endSending();
        GLIM_FUZZ_CHECK(peer.receive(answer));
    }
    while (FuzzHttpConnection::alive() > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    drainIoPool();
    return answer;
}

// A request as a client would write it.
inline std::string requestText(const SeenRequest& request) {
    std::string text = std::string(tessarine::toStr(request.method)) + " " + request.target +
                       " HTTP/1.1\r\nHost: fuzz\r\n";
    if (!request.contentType.empty())
        text += "Content-Type: " + request.contentType + "\r\n";
    text += "Content-Length: " + std::to_string(request.body.size()) + "\r\n";
    if (!request.keepAlive)
        text += "Connection: close\r\n";
    return text + "\r\n" + request.body;
}

inline size_t occurrences(std::string_view text, std::string_view part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The input is what one client sends on one connection. Whatever it is, the server answers
// with HTTP responses (or nothing) and closes once the client has finished sending; each
// request handed to the handler got its "200 OK". Each such request (the first few), written
// again as a client writes it, is read as the same request.
inline void checkHttpRequest(const uint8_t* data, size_t size) {
    takeSeenRequests();
    const std::string answer = exchange(textOf(data, size));
    const std::vector<SeenRequest> seen = takeSeenRequests();
    if (!answer.empty())
        GLIM_FUZZ_CHECK(answer.rfind("HTTP/1.1 ", 0) == 0);
    GLIM_FUZZ_CHECK(occurrences(answer, "HTTP/1.1 200 OK\r\n") == seen.size());
    for (size_t i = 0; i < std::min<size_t>(seen.size(), 3); ++i) {
        const std::string again = exchange(requestText(seen[i]));
        GLIM_FUZZ_CHECK(again.rfind("HTTP/1.1 200 OK\r\n", 0) == 0);
        GLIM_FUZZ_CHECK(takeSeenRequests() == std::vector<SeenRequest>{seen[i]});
    }
}

// --- websocket frames ---------------------------------------------------------------------

// One frame as the input describes it: its first byte (FIN, RSV and opcode as given), whether
// it takes the 16-bit length form, and its payload.
struct InputFrame {
    uint8_t first;
    bool wide;
    std::string payload;
};

// Frames from the input: each frame is a first byte, a length byte (bit 7 asks for the 16-bit
// length form, whatever the length; the rest is the length, 125 at most) and that many payload
// bytes; in the 16-bit form the payload is all that is left.
inline std::vector<InputFrame> inputFrames(const uint8_t* data, size_t size) {
    std::vector<InputFrame> frames;
    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t first = data[at];
        const bool wide = (data[at + 1] & 0x80) != 0;
        // Up to 125: 126 and 127 in the length byte announce the longer length forms.
        size_t length = std::min<size_t>({size_t{data[at + 1] & 0x7fu}, 125, size - at - 2});
        at += 2;
        if (wide)
            length = size - at;
        frames.push_back(
            {first, wide, std::string(reinterpret_cast<const char*>(data + at), length)});
        at += length;
    }
    return frames;
}

// The frames on the wire; a client masks them, as clients must, a server does not.
inline std::string wireOf(const std::vector<InputFrame>& frames, bool masked) {
    static constexpr uint8_t kMask[4] = {0x37, 0xfa, 0x21, 0x3d};
    std::string wire;
    for (const InputFrame& frame : frames) {
        const size_t length = frame.payload.size();
        const char maskBit = masked ? char(0x80) : char(0);
        wire += static_cast<char>(frame.first);
        if (frame.wide) {
            wire += static_cast<char>(maskBit | 126);
            wire += static_cast<char>(length >> 8);
            wire += static_cast<char>(length & 0xff);
        } else {
            wire += static_cast<char>(maskBit | length);
        }
        if (masked)
            wire.append(reinterpret_cast<const char*>(kMask), 4);
        for (size_t i = 0; i < length; ++i)
            wire += static_cast<char>(masked ? frame.payload[i] ^ kMask[i % 4] : frame.payload[i]);
    }
    return wire;
}

// Well-formed UTF-8: no overlong form, no surrogate, nothing beyond U+10FFFF.
inline bool validUtf8(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
        const auto byte = [&](size_t i) {
            return static_cast<uint8_t>(text[i]);
        };
        const uint8_t lead = byte(at);
        size_t count;
        uint32_t point;
        if (lead < 0x80) {
            ++at;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            count = 1;
            point = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            count = 2;
            point = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            count = 3;
            point = lead & 0x07;
        } else {
            return false;
        }
        if (at + count >= text.size())
            return false;
        for (size_t i = 1; i <= count; ++i) {
            if ((byte(at + i) & 0xC0) != 0x80)
                return false;
            point = point << 6 | (byte(at + i) & 0x3F);
        }
        if ((count == 2 && point < 0x800) || (count == 3 && point < 0x10000) || point > 0x10FFFF ||
            (point >= 0xD800 && point <= 0xDFFF))
            return false;
        at += count + 1;
    }
    return true;
}

// The messages a websocket reader must hand on for the frames, read by the protocol's rules
// (a second reader): data frames, continued until FIN; pings and pongs skipped; reading ends at
// a close frame and at the first frame that breaks a rule (reserved bits or opcodes, a
// fragmented or long control frame, a continuation without a message or a new message inside
// one, a 16-bit length under 126, text that is no UTF-8), and nothing after it counts.
inline std::vector<tessarine::WebSocketMessage> messagesOf(const std::vector<InputFrame>& frames) {
    std::vector<tessarine::WebSocketMessage> messages;
    bool inMessage = false;
    bool text = false;
    std::string data;
    for (const InputFrame& frame : frames) {
        const bool fin = (frame.first & 0x80) != 0;
        const bool reservedBits = (frame.first & 0x70) != 0;
        const int opcode = frame.first & 0x0f;
        if (reservedBits || (opcode >= 3 && opcode <= 7) || opcode >= 11)
            break;
        if (opcode >= 8) {
            if (!fin || frame.wide || frame.payload.size() > 125 || opcode == 8)
                break;
            continue;
        }
        if ((opcode == 0) != inMessage || (frame.wide && frame.payload.size() < 126))
            break;
        if (opcode != 0) {
            text = opcode == 1;
            data.clear();
        }
        data += frame.payload;
        inMessage = !fin;
        if (!fin)
            continue;
        if (!text) {
            messages.emplace_back(tessarine::WebSocketBytes(data.begin(), data.end()));
            continue;
        }
        if (!validUtf8(data))
            break;
        messages.emplace_back(data);
    }
    return messages;
}

// What the readers under test handed on, in order.
struct ReceivedMessages {
    std::mutex mutex;
    std::vector<tessarine::WebSocketMessage> messages;

    void add(tessarine::WebSocketMessage message) {
        std::lock_guard lock(mutex);
        messages.push_back(std::move(message));
    }
    std::vector<tessarine::WebSocketMessage> take() {
        std::lock_guard lock(mutex);
        return std::exchange(messages, {});
    }
};

// A listener on 127.0.0.1 for the websocket frames target, made once: each input's connection
// is accepted here, by the check itself.
inline int websocketFramesListener(uint16_t& port) {
    static uint16_t boundPort = 0;
    static const int listener = [] {
        // Each connection makes strands (see fillStrandLocks).
        fillStrandLocks();
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        GLIM_FUZZ_CHECK(fd >= 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        GLIM_FUZZ_CHECK(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
        GLIM_FUZZ_CHECK(::listen(fd, 16) == 0);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        boundPort = ntohs(address.sin_port);
        return fd;
    }();
    port = boundPort;
    return listener;
}

// The server's websocket connection on an accepted socket, as the SDK's servers make it (on
// the socket's strand), keeping what it reads. The check accepts the socket itself rather than
// through the SDK's TCP server: that server makes the strand and the operation of its next
// accept on an I/O thread, at a time no input controls, and libFuzzer would take an input in
// whose time they fell for a possible leak.
class RecordedConnection {
public:
    explicit RecordedConnection(int accepted) {
        boost::asio::ip::tcp::socket socket(tessarine::newIoStrand());
        boost::system::error_code error;
        socket.assign(boost::asio::ip::tcp::v4(), accepted, error);
        GLIM_FUZZ_CHECK(!error);
        tcp_ = std::make_shared<tessarine::TcpClient>(
            std::make_unique<tessarine::TcpClientPrivate>(std::move(socket)));
        tessarine::runOnStrand(tcp_->socket().socket.get_executor(), [this] {
            connection_ = tessarine::Ref<tessarine::WebSocketAsyncClient>(
                new tessarine::WebSocketAsyncClient(*tcp_));
            connection_->addReadCallback(
                [this](std::string text) { received_.add(std::move(text)); });
            connection_->addReadCallback(
                [this](tessarine::WebSocketBytes bytes) { received_.add(std::move(bytes)); });
        });
    }
    // Waits until the connection has closed and its last operation has let go of it, then
    // drops it here: what it allocated is freed within the input that made it.
    ~RecordedConnection() {
        while (!(connection_->isClosed() && connection_->refCount() == 1))
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        connection_ = nullptr;
        tcp_.reset();
        drainIoPool();
    }
    RecordedConnection(const RecordedConnection&) = delete;
    RecordedConnection& operator=(const RecordedConnection&) = delete;

    std::vector<tessarine::WebSocketMessage> received() { return received_.take(); }

private:
    ReceivedMessages received_;
    std::shared_ptr<tessarine::TcpClient> tcp_;
    tessarine::Ref<tessarine::WebSocketAsyncClient> connection_;
};

// One connection: the opening handshake, then the first byte picks raw bytes (odd) or frames
// built from the rest (even). Whatever arrives, the server closes once the client has finished
// sending; of frames, it reads the messages the protocol's rules give.
inline void checkWebsocketFrames(const uint8_t* data, size_t size) {
    if (size < 1)
        return;
    uint16_t port = 0;
    const int listener = websocketFramesListener(port);
    const LoopbackPeer peer(port);
    GLIM_FUZZ_CHECK(peer.connected());
    std::vector<tessarine::WebSocketMessage> received;
    {
        RecordedConnection server(LoopbackPeer::acceptNext(listener));
        peer.send(
            "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        std::string answer;
        GLIM_FUZZ_CHECK(peer.receive(answer, "\r\n\r\n"));
        GLIM_FUZZ_CHECK(answer.rfind("HTTP/1.1 101", 0) == 0);
        if (data[0] & 1)
            peer.send(textOf(data + 1, size - 1));
        else
            peer.send(wireOf(inputFrames(data + 1, size - 1), true));
        peer.endSending();
        GLIM_FUZZ_CHECK(peer.receive(answer));
        received = server.received();
    }
    if (!(data[0] & 1))
        GLIM_FUZZ_CHECK(received == messagesOf(inputFrames(data + 1, size - 1)));
}

// --- the websocket client ---------------------------------------------------------------------

// A listener on 127.0.0.1 for the client target's server side, made once.
inline int clientTargetListener(uint16_t& port) {
    static uint16_t boundPort = 0;
    static const int listener = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        GLIM_FUZZ_CHECK(fd >= 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        GLIM_FUZZ_CHECK(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
        GLIM_FUZZ_CHECK(::listen(fd, 4) == 0);
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        boundPort = ntohs(address.sin_port);
        return fd;
    }();
    port = boundPort;
    return listener;
}

// The server side of one connection: answers the opening handshake, sends the bytes, ends its
// sending and waits for the client to close.
inline void serveWebsocketBytes(int listener, const std::string& bytes) {
    const LoopbackPeer peer(LoopbackPeer::AcceptedOn{listener});
    if (!peer.connected())
        return;
    std::string request;
    peer.receive(request, "\r\n\r\n");
    static const std::regex keyLine("\r\nSec-WebSocket-Key: *([^\r]*)\r\n", std::regex::icase);
    std::smatch key;
    if (std::regex_search(request, key, keyLine)) {
        boost::beast::websocket::detail::sec_ws_accept_type accept;
        boost::beast::websocket::detail::make_sec_ws_accept(accept, key[1].str());
        peer.send("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                  "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
                  std::string(accept.data(), accept.size()) + "\r\n\r\n" + bytes);
    }
    peer.endSending();
    // A client that has not closed within the minute hangs on the input.
    std::string closing;
    GLIM_FUZZ_CHECK(peer.receive(closing));
}

// The client connects to a server that sends, after its handshake answer, raw bytes (first
// byte odd) or frames built from the rest (even), and then ends. The client reads until it
// fails; of frames, it hands on the messages the protocol's rules give.
inline void checkWebsocketClient(const uint8_t* data, size_t size) {
    if (size < 1)
        return;
    const std::vector<InputFrame> frames = inputFrames(data + 1, size - 1);
    const std::string bytes =
        data[0] & 1 ? std::string(textOf(data + 1, size - 1)) : wireOf(frames, false);
    std::vector<tessarine::WebSocketMessage> received;
    // In a namespace of its own: the client's connections (hundreds a second, each leaving
    // its ports waiting a minute) take no ports of the machine's.
    NamespacedWorker::instance().run([&] {
        uint16_t port = 0;
        const int listener = clientTargetListener(port);
        std::thread server([listener, &bytes] { serveWebsocketBytes(listener, bytes); });
        {
            LogLines log("websocket_sync_client.cpp");
            tessarine::WebSocketSyncClient client;
            const bool connected = client.connect("127.0.0.1", port);
            if (!connected)
                for (const std::string& line : log.take())
                    std::fprintf(stderr, "%s\n", line.c_str());
            GLIM_FUZZ_CHECK(connected);
            while (const std::optional<tessarine::WebSocketMessage> message = client.receive())
                received.push_back(*message);
        }
        server.join();
    });
    if (!(data[0] & 1))
        GLIM_FUZZ_CHECK(received == messagesOf(frames));
}

} // namespace glim_fuzz

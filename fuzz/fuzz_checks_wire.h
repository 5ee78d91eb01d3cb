#pragma once
// What the fuzz targets of the wire readers do with one input (see fuzz_checks.h): discovery
// heartbeats, the binary Variant form, lines of the JSON patch link, HTTP requests and
// websocket frames. The last two go through a real server on 127.0.0.1, started once per
// process; every input is one connection that must end with the server still serving.
#include "fuzz_checks.h"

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
#include "glimvane/network/websocket_server.h"
#include "glimvane/serialize/byte_buffer.h"
#include "glimvane/util/utf8.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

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
class ScriptedTransport : public tessarine::AbstractTcpClient {
public:
    ScriptedTransport(std::string_view bytes, size_t chunk) : bytes_(bytes), chunk_(chunk) {}
    bool connect(const std::string&, uint16_t, uint32_t, int*) override { return true; }
    void disconnect() override { connected_ = false; }
    bool isConnected() const override { return connected_; }
    void setNoDelay(bool) override {}
    std::string getLocalAddressString() const override { return "local"; }
    std::string getRemoteAddressString() const override { return "peer"; }
    void writeAsync(const void*, uint64_t length, Callback callback) override {
        callback(static_cast<int64_t>(length));
    }
    void readAsync(void* buffer, uint64_t capacity, Callback callback) override {
        callback(read(buffer, capacity, 0));
    }
    int64_t write(const void*, uint64_t length, uint32_t) override { return static_cast<int64_t>(length); }
    int64_t read(void* buffer, uint64_t capacity, uint32_t) override {
        if (!connected_ || at_ == bytes_.size())
            return -1;
        const size_t count = std::min({chunk_, static_cast<size_t>(capacity), bytes_.size() - at_});
        std::copy_n(bytes_.data() + at_, count, static_cast<char*>(buffer));
        at_ += count;
        return static_cast<int64_t>(count);
    }
    bool resolve(const std::string& host, std::string& address) override {
        address = host;
        return true;
    }
    void setVerbose(bool) override {}

private:
    std::string_view bytes_;
    size_t chunk_;
    size_t at_ = 0;
    bool connected_ = true;
};

// The first byte gives the size of the reads (1 to 256 bytes); the rest is the stream. The
// patches received are those of the stream's whole lines (ended by "\n" or "\x04") that read as
// patches, in order, however the reads cut the stream.
inline void checkLinkLines(const uint8_t* data, size_t size) {
    using namespace tessarine;
    if (size < 1)
        return;
    const std::string_view stream = textOf(data + 1, size - 1);
    std::vector<std::string> expected;
    size_t start = 0;
    for (size_t at = 0; at < stream.size(); ++at) {
        if (stream[at] != '\n' && stream[at] != '\x04')
            continue;
        const std::string line(stream.substr(start, at - start));
        start = at + 1;
        Json json;
        Patch patch;
        if (Json::parseString(line, json) && patch.parseJson(json))
            expected.push_back(patch.toString());
    }
    auto client = std::make_shared<JsonClient>(
        std::make_shared<ScriptedTransport>(stream, size_t{data[0]} + 1));
    client->run();
    std::vector<std::string> received;
    for (Patch patch; client->recvPatch(patch);)
        received.push_back(patch.toString());
    GLIM_FUZZ_CHECK(received == expected);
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
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) == 0 &&
                ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                return;
            const int error = errno;
            ::close(fd_);
            fd_ = -1;
            if (error != EADDRNOTAVAIL && error != EINTR)
                return;
            ::usleep(10000);
        }
    }
    ~LoopbackPeer() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    bool connected() const { return fd_ >= 0; }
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

private:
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

// Reads what the request carries the way handlers do, then answers "200 OK".
class FuzzHttpConnection : public tessarine::HttpConnection {
public:
    using HttpConnection::HttpConnection;
    void handleRequest(const tessarine::HttpRequest& request) override {
        (void)request.getQueryParams();
        (void)request.getQueryParamsMulti();
        tessarine::HttpRouteMatch match;
        if (fuzzRouter().match(request, match))
            for (const auto& [name, value] : match.variables)
                GLIM_FUZZ_CHECK(value.find('/') == std::string::npos);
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

// Started at first use and kept for the life of the process (never destroyed, so that it
// cannot go after the I/O threads it uses; reachable, so that no leak is reported).
template <typename Server>
Server* keptServer() {
    static Server* const server = [] {
        auto* started = new Server;
        started->incRef();
        GLIM_FUZZ_CHECK(started->listen("127.0.0.1", 0));
        return started;
    }();
    return server;
}

inline uint16_t httpServerPort() { return keptServer<FuzzHttpServer>()->getTcpServer()->getPort(); }

// The input is what one client sends on one connection. Whatever it is, the server answers
// with HTTP responses (or nothing) and closes once the client has finished sending.
inline void checkHttpRequest(const uint8_t* data, size_t size) {
    const LoopbackPeer peer(httpServerPort());
    GLIM_FUZZ_CHECK(peer.connected());
    peer.send(textOf(data, size));
    peer.endSending();
    std::string answer;
    GLIM_FUZZ_CHECK(peer.receive(answer));
    if (!answer.empty())
        GLIM_FUZZ_CHECK(answer.rfind("HTTP/1.1 ", 0) == 0);
}

// --- websocket frames -----------------------------------------------------------------------

inline uint16_t websocketServerPort() { return keptServer<tessarine::WebSocketServer>()->getPort(); }

// Client frames from the input: each frame is a first byte (FIN, RSV and opcode as given), a
// length byte (bit 7 asks for the 16-bit length form) and that many payload bytes, masked as
// clients must.
inline std::string framesOf(const uint8_t* data, size_t size) {
    static constexpr uint8_t kMask[4] = {0x37, 0xfa, 0x21, 0x3d};
    std::string frames;
    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t first = data[at];
        const bool wide = (data[at + 1] & 0x80) != 0;
        size_t length = std::min<size_t>(data[at + 1] & 0x7f, size - at - 2);
        at += 2;
        if (wide)
            length = size - at; // all that is left, in the 16-bit form whatever its value
        frames += static_cast<char>(first);
        if (wide) {
            frames += static_cast<char>(0x80 | 126);
            frames += static_cast<char>(length >> 8);
            frames += static_cast<char>(length & 0xff);
        } else {
            frames += static_cast<char>(0x80 | length);
        }
        frames.append(reinterpret_cast<const char*>(kMask), 4);
        for (size_t i = 0; i < length; ++i)
            frames += static_cast<char>(data[at + i] ^ kMask[i % 4]);
        at += length;
    }
    return frames;
}

// One connection: the opening handshake, then the first byte picks raw bytes (odd) or frames
// built from the rest (even). Whatever arrives, the server closes once the client has finished
// sending.
inline void checkWebsocketFrames(const uint8_t* data, size_t size) {
    if (size < 1)
        return;
    const LoopbackPeer peer(websocketServerPort());
    GLIM_FUZZ_CHECK(peer.connected());
    peer.send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    std::string answer;
    GLIM_FUZZ_CHECK(peer.receive(answer, "\r\n\r\n"));
    GLIM_FUZZ_CHECK(answer.rfind("HTTP/1.1 101", 0) == 0);
    if (data[0] & 1)
        peer.send(textOf(data + 1, size - 1));
    else
        peer.send(framesOf(data + 1, size - 1));
    peer.endSending();
    GLIM_FUZZ_CHECK(peer.receive(answer));
}

} // namespace glim_fuzz

// The SDK's HTTP server under wrk (Debian's load generator, run as a child) beside a plain
// Boost.Beast server on one thread answering the same small GET, in the same run; and the
// event stream's throughput to 100 clients.
//   build/bin/bench_http_server
// Counters: req_per_s and p99_us from wrk for 1 and 64 connections; events_per_s summed over
// all stream clients.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "loopback_peers.h"
#include "wrk_run.h"

#include "glimvane/core/json.h"
#include "glimvane/http/http_connection.h"
#include "glimvane/http/http_server.h"

namespace {

using namespace tessarine;
namespace asio = boost::asio;
namespace http = boost::beast::http;

// Two servers hand out the body below, and one shared helper loads either of them and copies the
// resulting figures into the benchmark's counters. SmallServer wraps an accepted client in a
// SmallConnection, which either answers at once or, for the stream path, adds itself to a static
// list. The event benchmark waits on that list, walks it from a producer thread and reads the
// client sockets itself, so a mutex guards the list. All stream clients must be listed before the
// first event is queued, because a late one would never reach its expected byte count.
const std::string kBody = R"({"name":"Main stage","version":"3.6.0"})";

// --- The SDK server: every GET gets the small JSON body; "/events" streams. ---
class SmallConnection : public HttpConnection {
public:
    using HttpConnection::HttpConnection;
    static std::mutex streamsMutex;
    static std::vector<Ref<HttpConnection>> streams;

    void handleRequest(const HttpRequest& request) override {
        if (request.path == "/events") {
            // The headers go out before the connection is listed, so the producer cannot put an
            // event ahead of them.
            sendSseHeaders();
            std::lock_guard lock(streamsMutex);
            streams.emplace_back(this);
            return;
        }
        HttpResponse response(HttpStatus::OK);
        response.contentType = "application/json";
        response.body = kBody;
        response.keepAlive = request.keepAlive;
        sendResponse(response);
    }
};
std::mutex SmallConnection::streamsMutex;
std::vector<Ref<HttpConnection>> SmallConnection::streams;

class SmallServer : public HttpServer {
public:
    // Stops listening while the onConnection override is still in place; once this destructor has
    // finished, virtual calls no longer reach it.
    ~SmallServer() override { stopListening(); }
    void onConnection(std::shared_ptr<AbstractTcpClient> client) override {
        addConnection(new SmallConnection(std::move(client)));
    }
};

// --- A plain Boost.Beast server with the same answer. ---
struct BeastSession : std::enable_shared_from_this<BeastSession> {
    explicit BeastSession(asio::ip::tcp::socket s) : socket(std::move(s)) {}
    void start() {
        // The message is emptied because a read into a used one is not allowed, while buffer is
        // kept since it may already hold bytes of the next request.
        request = {};
        // The handler's copy of self keeps the session alive between operations; when no handler
        // holds it any more, the session and its socket go away.
        http::async_read(socket, buffer, request, [self = shared_from_this()](auto ec, std::size_t) {
            if (ec)
                return;
            // The response lives on the heap and is captured by the write handler, because
            // async_write only refers to it until the write completes. 11 means HTTP/1.1.
            auto answer = std::make_shared<http::response<http::string_body>>(http::status::ok, 11);
            answer->set(http::field::server, "Beast");
            answer->set(http::field::content_type, "application/json");
            answer->body() = kBody;
            // Derives Content-Length from the body, so it must come after the body is set.
            answer->prepare_payload();
            answer->keep_alive(self->request.keep_alive());
            http::async_write(self->socket, *answer, [self, answer](auto ec2, std::size_t) {
                if (!ec2 && answer->keep_alive())
                    self->start();
            });
        });
    }
    asio::ip::tcp::socket socket;
    boost::beast::flat_buffer buffer;
    http::request<http::string_body> request;
};
using BeastServer = OneThreadServer<BeastSession>;

// Runs wrk against the port; fills the counters from its report.
void measureWithWrk(benchmark::State& state, uint16_t port) {
    const int connections = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const WrkReport report =
            ::runWrk("http://127.0.0.1:" + std::to_string(port) + "/small", 1, connections, 3);
        if (!report.read) {
            state.SkipWithError("wrk gave no figures");
            return;
        }
        state.counters["req_per_s"] = report.requestsPerSecond;
        state.counters["p99_us"] = report.p99Microseconds;
        // Repeats the 3 passed to runWrk, as manual timing needs a value. The reported time is
        // therefore constant, and the speed shows only in the counters.
        state.SetIterationTime(3.0);
    }
}

void BM_Http_SdkServer_SmallGet(benchmark::State& state) {
    Ref<SmallServer> server(new SmallServer);
    // Port 0 lets the system pick a free port, which is read back for the client.
    server->listen("127.0.0.1", 0);
    measureWithWrk(state, server->getTcpServer()->getPort());
}

void BM_Http_BeastServer_SmallGet(benchmark::State& state) {
    BeastServer server;
    measureWithWrk(state, server.port());
}

// 100 clients open "/events"; the server queues the same events to every stream; the time runs
// until every client has read every event.
void BM_Http_SdkServer_EventStream(benchmark::State& state) {
    constexpr int kClients = 100, kEvents = 2000;
    Ref<SmallServer> server(new SmallServer);
    server->listen("127.0.0.1", 0);
    const uint16_t port = server->getTcpServer()->getPort();
    std::vector<int> clients;
    for (int i = 0; i < kClients; ++i) {
        const int fd = connectLoopback(port);
        const std::string request = "GET /events HTTP/1.1\r\nHost: x\r\n\r\n";
        ::send(fd, request.data(), request.size(), 0);
        clients.push_back(fd);
    }
    // Spins until all 100 connections have been listed by handleRequest.
    while (true) {
        std::lock_guard lock(SmallConnection::streamsMutex);
        if (SmallConnection::streams.size() == kClients)
            break;
    }
    Json event;
    event["op"] = "replace";
    event["path"] = "/collections/3/slots/7/name";
    event["value"] = "Clip 7";
    // The expected wire form of one event; its length must match what sendSseEvent writes, or the
    // byte count below is wrong.
    const std::string eventText = "data: " + event.toString(false) + "\n\n";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Queueing runs beside the reading loop, so the clients drain their sockets while events
        // are still being produced.
        std::thread producer([&] {
            for (int e = 0; e < kEvents; ++e) {
                std::lock_guard lock(SmallConnection::streamsMutex);
                for (auto& stream : SmallConnection::streams)
                    stream->sendSseEvent(event);
            }
        });
        // Every client must read the header once and then every event.
        std::vector<size_t> got(kClients, 0);
        // Found once from the first bytes read and used for all clients, whose stream headers have
        // the same length.
        static size_t headerSize = 0;
        const size_t wanted = size_t(kEvents) * eventText.size();
        std::vector<pollfd> fds;
        for (int fd : clients)
            fds.push_back({fd, POLLIN, 0});
        int done = 0;
        char buffer[65536];
        while (done < kClients) {
            poll(fds.data(), fds.size(), 1000);
            for (int i = 0; i < kClients; ++i) {
                if (!(fds[i].revents & POLLIN))
                    continue;
                ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    continue;
                if (headerSize == 0) {
                    std::string_view text(buffer, n);
                    headerSize = text.find("\r\n\r\n") + 4;
                }
                const size_t before = got[i];
                got[i] += size_t(n);
                // Counts a client only on the read that crosses the target: with a target of 1000,
                // going from 900 to 1100 counts, and later reads start above it and do not.
                if (before < wanted + headerSize && got[i] >= wanted + headerSize)
                    ++done;
            }
        }
        producer.join();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        // 100 clients times 2000 events is 200,000 deliveries; in 0.5 s that gives 400,000 per
        // second.
        state.counters["events_per_s"] = double(kClients) * kEvents / seconds;
    }
    for (int fd : clients)
        ::close(fd);
    std::lock_guard lock(SmallConnection::streamsMutex);
    // The list is static and outlives this run, so its references are dropped here; leftovers
    // would upset the count a later run waits for.
    SmallConnection::streams.clear();
}

} // namespace

BENCHMARK(BM_Http_SdkServer_SmallGet)->Arg(1)->Arg(64)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Http_BeastServer_SmallGet)->Arg(1)->Arg(64)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
// One iteration matches the byte target, which includes the headers that a connection receives
// only once.
BENCHMARK(BM_Http_SdkServer_EventStream)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

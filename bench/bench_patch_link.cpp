// The JSON patch link over loopback beside a plain Boost.Asio line echo, in the same run and
// with the same load: clients on blocking sockets send one patch line and wait for it to come
// back. The SDK side parses every line into a patch and writes it back as a line; the Asio
// side echoes bytes. A third case puts SDK JsonClients on the client side as well.
//   build/bin/bench_patch_link
// Counters: lines_per_s (round trips per second over all clients), p50_us and p99_us.
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/asio.hpp>

#include "loopback_peers.h"

#include "glimvane/core/refcounted.h"
#include "glimvane/network/json_client.h"
#include "glimvane/network/tcp_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace tessarine;
namespace asio = boost::asio;

const std::string kLine =
    R"([{"op":"replace","path":"/players/0/feeds/program/source/position","value":12345.5}])" "\n";
constexpr int kRoundTripsPerClient = 2000;

// --- The SDK's patch link server: every line is parsed and sent back as a patch line. ---
class EchoLink : public JsonClient {
public:
    using JsonClient::JsonClient;
    void onPatch(Patch patch) override {
        {
            std::lock_guard lock(queueMutex_);
            queue_.push_back({std::move(patch), nullptr});
        }
        sendNextPatchAsync();
    }
};

class EchoLinkServer : public TcpServer {
public:
    void onConnection(std::shared_ptr<AbstractTcpClient> client) override {
        client->setNoDelay(true);
        std::make_shared<EchoLink>(std::move(client))->doRead();
    }
};

// --- A plain Boost.Asio line echo. ---
struct LineEchoSession : std::enable_shared_from_this<LineEchoSession> {
    explicit LineEchoSession(asio::ip::tcp::socket s) : socket(std::move(s)) {}
    void start() {
        asio::async_read_until(socket, asio::dynamic_buffer(in), '\n',
                               [self = shared_from_this()](auto ec, std::size_t n) {
                                   if (ec)
                                       return;
                                   self->out.assign(self->in, 0, n);
                                   self->in.erase(0, n);
                                   asio::async_write(self->socket, asio::buffer(self->out),
                                                     [self](auto ec2, std::size_t) {
                                                         if (!ec2)
                                                             self->start();
                                                     });
                               });
    }
    asio::ip::tcp::socket socket;
    std::string in, out;
};
using AsioEcho = OneThreadServer<LineEchoSession>;

// One blocking client: send a line, read until its echo ends, keep the round-trip time.
void rawClient(uint16_t port, std::vector<double>& latencies) {
    const int fd = connectLoopback(port);
    char buffer[4096];
    for (int i = 0; i < kRoundTripsPerClient; ++i) {
        const auto start = Clock::now();
        ::send(fd, kLine.data(), kLine.size(), MSG_NOSIGNAL);
        size_t got = 0;
        while (got < kLine.size()) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                ::close(fd);
                return;
            }
            got += static_cast<size_t>(n);
        }
        latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    ::close(fd);
}

// One SDK client: sendPatch, and run on a thread of its own announcing each echo.
void sdkClient(uint16_t port, std::vector<double>& latencies) {
    auto client = std::make_shared<JsonClient>();
    if (!client->connect("127.0.0.1", port, 2000, nullptr))
        return;
    client->getTransport()->setNoDelay(true);
    struct Wait {
        std::mutex mutex;
        std::condition_variable cv;
        int arrived = 0;
    } wait;
    client->setRecvCallback(
        [](JsonClient* c, void* data) {
            auto* w = static_cast<Wait*>(data);
            Patch drained;
            c->recvAllPatches(drained);
            std::lock_guard lock(w->mutex);
            ++w->arrived;
            w->cv.notify_one();
        },
        &wait);
    std::thread reader([&] { client->run(); });
    Patch patch;
    patch.parseString(kLine.substr(0, kLine.size() - 1));
    for (int i = 0; i < kRoundTripsPerClient; ++i) {
        const auto start = Clock::now();
        client->sendPatch(patch);
        std::unique_lock lock(wait.mutex);
        wait.cv.wait(lock, [&] { return wait.arrived > i; });
        latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    client->disconnect();
    reader.join();
}

template <typename ClientFn>
void runClients(benchmark::State& state, uint16_t port, ClientFn client) {
    const int clients = static_cast<int>(state.range(0));
    std::vector<double> all;
    double seconds = 0;
    for (auto _ : state) {
        std::vector<std::vector<double>> perClient(clients);
        std::vector<std::thread> threads;
        const auto start = Clock::now();
        for (int c = 0; c < clients; ++c)
            threads.emplace_back([&, c] { client(port, perClient[c]); });
        for (auto& t : threads)
            t.join();
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        for (auto& l : perClient)
            all.insert(all.end(), l.begin(), l.end());
    }
    std::sort(all.begin(), all.end());
    if (all.empty()) {
        state.SkipWithError("no round trip completed");
        return;
    }
    state.counters["lines_per_s"] = double(all.size()) / seconds;
    state.counters["p50_us"] = all[all.size() / 2];
    state.counters["p99_us"] = all[all.size() * 99 / 100];
}

void BM_PatchLink_SdkServer_RawClients(benchmark::State& state) {
    Ref<EchoLinkServer> server(new EchoLinkServer);
    server->listen("127.0.0.1", 0);
    runClients(state, server->getPort(), rawClient);
}

void BM_LineEcho_AsioServer_RawClients(benchmark::State& state) {
    AsioEcho echo;
    runClients(state, echo.port(), rawClient);
}

void BM_PatchLink_SdkServer_SdkClients(benchmark::State& state) {
    Ref<EchoLinkServer> server(new EchoLinkServer);
    server->listen("127.0.0.1", 0);
    runClients(state, server->getPort(), sdkClient);
}

} // namespace

BENCHMARK(BM_PatchLink_SdkServer_RawClients)->Arg(1)->Arg(50)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineEcho_AsioServer_RawClients)->Arg(1)->Arg(50)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatchLink_SdkServer_SdkClients)->Arg(1)->Arg(50)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

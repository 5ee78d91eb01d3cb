// The loopback server's media library over HTTP, beside nginx serving the same bytes in the
// same run (as static files, with as many worker processes as the server has I/O threads):
//   - the 65,025-slot library's answer (60 MB): the time from the request to the answer's
//     first byte, and to its last;
//   - the demo library's answer (8.7 KB) under wrk with 64 connections.
//   build/bin/bench_library_http
//   - the same answer right after a PATCH renamed one slot (the first answer after a change);
// Counters: first_byte_ms and whole_ms are medians over the iterations; cold_first_byte_ms and
// cold_whole_ms are the server's first answer after it started, which prints the library;
// req_per_s, p50_us and p99_us come from wrk; nginx cases add the server's figure as a share
// of nginx's (server_share: above 1 is faster than nginx; for times, nginx's time divided by
// the server's).
#include <algorithm>
#include <cstdio>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "http_fetch.h"
#include "loopback_peers.h"
#include "nginx_peer.h"
#include "wrk_run.h"
#include "support/loopback_server_process.h"
#include "support/temp_dir.h"

namespace {

using tessarine::testing::LoopbackServerProcess;
using tessarine::testing::TempDir;

const std::string kLibraryPath = "/api/core/v1/medialibrary";
// The server's I/O threads by default, and so nginx's workers.
constexpr int kWorkers = 4;

double median(std::vector<double> samples) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

// The server with the large library, and nginx with its answer's bytes.
struct LargeLibrary {
    TempDir data;
    std::unique_ptr<LoopbackServerProcess> server;
    HttpFetch cold;
    std::string body;
    std::unique_ptr<NginxPeer> nginx;
    LargeLibrary() {
        // A loaded machine takes long to load this library.
        server = std::make_unique<LoopbackServerProcess>(
            data.file("server"), std::vector<std::string>{"--any-ports", "--extra-slots", "65025"},
            std::chrono::minutes(10));
        std::string buffer;
        cold = fetchHttp(server->httpPort(), kLibraryPath, buffer);
        body = std::string(cold.body);
        cold.body = {};
        nginx = std::make_unique<NginxPeer>(
            std::map<std::string, std::string>{{kLibraryPath, body}}, kWorkers);
    }
};

// The demo library's server once its media are described (the library is then at rest), and
// nginx with its answer's bytes.
struct DemoLibrary {
    TempDir data;
    std::unique_ptr<LoopbackServerProcess> server;
    std::string body;
    std::unique_ptr<NginxPeer> nginx;
    DemoLibrary() {
        server = std::make_unique<LoopbackServerProcess>(data.file("server"),
                                                         std::vector<std::string>{"--any-ports"});
        tessarine::testing::eventually([&] {
            std::string buffer;
            body = std::string(fetchHttp(server->httpPort(), kLibraryPath, buffer).body);
            return !body.empty() && body.find(R"("mediaExists":false)") == std::string::npos;
        });
        nginx = std::make_unique<NginxPeer>(
            std::map<std::string, std::string>{{kLibraryPath, body}}, kWorkers);
    }
};

template <typename Fixture>
Fixture& shared() {
    static Fixture instance;
    return instance;
}

// The figures of the server's case, for the nginx case after it.
std::map<std::string, double>& serverFigures() {
    static std::map<std::string, double> figures;
    return figures;
}

void largeLibraryFetches(benchmark::State& state, uint16_t port, const std::string& expected,
                         bool isServer) {
    std::vector<double> firstBytes, wholes;
    std::string buffer;
    buffer.reserve(expected.size() + (1u << 20));
    for (auto _ : state) {
        const HttpFetch got = fetchHttp(port, kLibraryPath, buffer);
        if (got.body != expected) {
            state.SkipWithError("the answer is not the library");
            return;
        }
        firstBytes.push_back(got.firstByteMs);
        wholes.push_back(got.wholeMs);
        state.SetIterationTime(got.firstByteMs / 1e3);
    }
    const double firstByte = median(firstBytes), whole = median(wholes);
    state.counters["first_byte_ms"] = firstByte;
    state.counters["whole_ms"] = whole;
    state.counters["bytes"] = static_cast<double>(expected.size());
    if (isServer) {
        serverFigures()["first_byte_ms"] = firstByte;
        serverFigures()["whole_ms"] = whole;
    } else if (serverFigures().count("first_byte_ms")) {
        state.counters["server_share_first_byte"] = firstByte / serverFigures()["first_byte_ms"];
        state.counters["server_share_whole"] = whole / serverFigures()["whole_ms"];
    }
}

void BM_LargeLibrary_Server(benchmark::State& state) {
    LargeLibrary& fixture = shared<LargeLibrary>();
    if (!fixture.server->ready() || fixture.body.empty()) {
        state.SkipWithError("the server did not answer");
        return;
    }
    largeLibraryFetches(state, fixture.server->httpPort(), fixture.body, true);
    state.counters["cold_first_byte_ms"] = fixture.cold.firstByteMs;
    state.counters["cold_whole_ms"] = fixture.cold.wholeMs;
}
BENCHMARK(BM_LargeLibrary_Server)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

// A PATCH of the library on a socket of its own; the answer's status, 0 without one.
int patchLibrary(uint16_t port, const std::string& body) {
    const int fd = connectLoopback(port);
    const std::string request = "PATCH " + kLibraryPath +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                "Content-Type: application/json\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\n\r\n" + body;
    ::send(fd, request.data(), request.size(), 0);
    std::string answer;
    char chunk[4096];
    for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;)
        answer.append(chunk, static_cast<size_t>(n));
    ::close(fd);
    int status = 0;
    std::sscanf(answer.c_str(), "HTTP/1.1 %d", &status);
    return status;
}

// The first answer after each change: a slot of one collection renamed, then the library read.
void BM_LargeLibrary_ServerAfterAChange(benchmark::State& state) {
    LargeLibrary& fixture = shared<LargeLibrary>();
    if (!fixture.server->ready() || fixture.body.empty()) {
        state.SkipWithError("the server did not answer");
        return;
    }
    std::vector<double> firstBytes, wholes;
    std::string buffer;
    buffer.reserve(fixture.body.size() + (1u << 20));
    int round = 0;
    for (auto _ : state) {
        const std::string name = "Renamed " + std::to_string(++round);
        if (patchLibrary(fixture.server->httpPort(),
                         R"([{"op":"replace","path":"/collections/1/slots/1/name","value":")" +
                             name + R"("}])") != 204) {
            state.SkipWithError("the PATCH was refused");
            return;
        }
        const HttpFetch got = fetchHttp(fixture.server->httpPort(), kLibraryPath, buffer);
        if (got.body.find("\"" + name + "\"") == std::string_view::npos) {
            state.SkipWithError("the answer is not the changed library");
            return;
        }
        firstBytes.push_back(got.firstByteMs);
        wholes.push_back(got.wholeMs);
        state.SetIterationTime(got.firstByteMs / 1e3);
    }
    state.counters["first_byte_ms"] = median(firstBytes);
    state.counters["whole_ms"] = median(wholes);
}
BENCHMARK(BM_LargeLibrary_ServerAfterAChange)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_LargeLibrary_Nginx(benchmark::State& state) {
    LargeLibrary& fixture = shared<LargeLibrary>();
    if (!fixture.nginx->ready()) {
        state.SkipWithError("nginx did not start");
        return;
    }
    largeLibraryFetches(state, fixture.nginx->port(), fixture.body, false);
}
BENCHMARK(BM_LargeLibrary_Nginx)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

void underWrk(benchmark::State& state, const std::string& url, bool isServer) {
    for (auto _ : state) {
        const WrkReport report = runWrk(url, kWorkers, static_cast<int>(state.range(0)), 5);
        if (!report.read) {
            state.SkipWithError("wrk gave no figures");
            return;
        }
        state.counters["req_per_s"] = report.requestsPerSecond;
        state.counters["p50_us"] = report.p50Microseconds;
        state.counters["p99_us"] = report.p99Microseconds;
        state.SetIterationTime(5.0);
        if (isServer)
            serverFigures()["req_per_s"] = report.requestsPerSecond;
        else if (serverFigures().count("req_per_s"))
            state.counters["server_share"] =
                serverFigures()["req_per_s"] / report.requestsPerSecond;
    }
}

void BM_DemoLibraryWrk_Server(benchmark::State& state) {
    DemoLibrary& fixture = shared<DemoLibrary>();
    if (!fixture.server->ready() || fixture.body.empty()) {
        state.SkipWithError("the server did not answer");
        return;
    }
    underWrk(state, fixture.server->url(kLibraryPath), true);
    state.counters["bytes"] = static_cast<double>(fixture.body.size());
}
BENCHMARK(BM_DemoLibraryWrk_Server)
    ->Arg(64)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_DemoLibraryWrk_Nginx(benchmark::State& state) {
    DemoLibrary& fixture = shared<DemoLibrary>();
    if (!fixture.nginx->ready()) {
        state.SkipWithError("nginx did not start");
        return;
    }
    underWrk(state, fixture.nginx->url(kLibraryPath), false);
    state.counters["bytes"] = static_cast<double>(fixture.body.size());
}
BENCHMARK(BM_DemoLibraryWrk_Nginx)
    ->Arg(64)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

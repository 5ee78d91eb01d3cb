// The loopback media server measured through its sockets, each case beside a peer in the same
// run: a replica of a 10,000-object scene from connect to complete, beside the server's share
// (saving and printing the scene, and the save alone), applying (and only parsing) the same
// save without the network, and sending its bytes over a plain socket; a 65,025-slot library
// fetched over HTTP and read into a library, beside fetching it only and reading the same
// text in process (from its text, and through a document); the server's start to "ready"
// with that library and its memory then, beside the demo library; patch round trips (a client's
// change until it comes back to it) with 1 and 50 clients connected, beside a plain Boost.Asio
// line echo; the server's memory per connected client; and the CPU the server uses with no
// client, with that scene beside the demo scene.
//   build/bin/bench_loopback --benchmark_min_time=0.2
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/asio.hpp>

#include "link_line.h"
#include "loopback_peers.h"
#include "scene_types.h"
#include "support/loopback.h"
#include "support/loopback_server_process.h"
#include "support/temp_dir.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/media/media_library.h"
#include "glimvane/network/json_client.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/object_map.h"
#include "glimvane/object/scene.h"

namespace {

using namespace tessarine;
using Clock = std::chrono::steady_clock;
using testing::LoopbackServerProcess;
using testing::LoopbackSocket;

// The SDK client with a replica: connects, asks for the whole scene and applies it. It
// sleeps until the reading thread hands over the answer, as the program's connection does.
class ReplicaWaiter {
public:
    static void onReceive(JsonClient*, void* data) {
        auto* self = static_cast<ReplicaWaiter*>(data);
        {
            std::lock_guard lock(self->mutex_);
            self->arrived_ = true;
        }
        self->wake_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return arrived_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool arrived_ = false;
};

bool replicate(uint16_t port, Scene& replica) {
    auto client = std::make_shared<JsonClient>();
    ReplicaWaiter waiter;
    client->setRecvCallback(&ReplicaWaiter::onReceive, &waiter);
    if (!client->connect("127.0.0.1", port, 2000, nullptr))
        return false;
    std::thread reader([client] { client->run(); });
    Patch whole;
    if (client->sendPatch(PatchOp::get(std::string_view("/")))) {
        waiter.wait();
        client->recvPatch(whole);
    }
    {
        std::lock_guard lock(*replica.getMutex());
        replica.apply(whole, false);
    }
    client->disconnect();
    reader.join();
    return !whole.empty();
}

// Every object below and including from: fixed children and the items of containers (the
// containers themselves are not counted).
size_t countObjects(const Object* from) {
    size_t count = 1;
    if (const ObjectArray* array = Scene::asObjectArray(from)) {
        count = 0;
        for (const Object* item : array->items())
            count += countObjects(item);
    } else if (const ObjectMap* map = Scene::asObjectMap(from)) {
        count = 0;
        for (const auto& [key, item] : map->items())
            count += countObjects(item);
    }
    for (const Object* child : from->getChildren())
        count += countObjects(child);
    return count;
}

struct SceneServer {
    testing::TempDir data;
    std::unique_ptr<LoopbackServerProcess> server;
    std::string save;
    SceneServer() {
        registerLoopbackPlaceholderTypes();
        server = std::make_unique<LoopbackServerProcess>(data.file("server"), std::vector<std::string>{"--any-ports"});
        save = growToTenThousandObjects(server->linkPort());
        // The server is busy for a while after the adds (the new feeds' first change reports,
        // the show file): a few replicas first, so that the cases measure a scene at rest.
        for (int i = 0; i < 5; ++i) {
            Ref<Scene> warmUp(new Scene);
            replicate(server->linkPort(), *warmUp);
        }
    }
};

// One server of each kind for the whole run, started by the first case that needs it.
template <typename Server>
Server& sharedServer() {
    static Server instance;
    return instance;
}

void BM_ConnectToCompleteReplica(benchmark::State& state) {
    SceneServer& fixture = sharedServer<SceneServer>();
    size_t objects = 0;
    for (auto _ : state) {
        Ref<Scene> replica(new Scene);
        if (!replicate(fixture.server->linkPort(), *replica)) {
            // Pausing the timing after an error aborts the run (and strands the server).
            state.SkipWithError("no replica");
            break;
        }
        // Counting and tearing the replica down are no part of getting it.
        state.PauseTiming();
        objects = countObjects(replica.get()) - 1; // without the scene itself
        replica.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_ConnectToCompleteReplica)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peer: the same save parsed and applied in process, without a server or socket.
void BM_ApplySaveWithoutNetwork(benchmark::State& state) {
    SceneServer& fixture = sharedServer<SceneServer>();
    for (auto _ : state) {
        Ref<Scene> replica(new Scene);
        Patch whole;
        whole.parseString(fixture.save);
        {
            std::lock_guard lock(*replica->getMutex());
            replica->apply(whole, false);
        }
        state.PauseTiming();
        replica.reset();
        whole = Patch();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ApplySaveWithoutNetwork)->Unit(benchmark::kMillisecond)->UseRealTime();

// The server's scene rebuilt in process from its save.
Ref<Scene> sceneFrom(const std::string& save) {
    Ref<Scene> scene(new Scene);
    Patch whole;
    whole.parseString(save);
    std::lock_guard lock(*scene->getMutex());
    scene->apply(whole, false);
    return scene;
}

// Peer: the server's share without the network: the same scene (rebuilt from the save) saved
// and printed as the answer line.
void BM_SaveAndPrintWithoutNetwork(benchmark::State& state) {
    SceneServer& fixture = sharedServer<SceneServer>();
    Ref<Scene> scene = sceneFrom(fixture.save);
    size_t bytes = 0;
    for (auto _ : state) {
        std::lock_guard lock(*scene->getMutex());
        Patch saved;
        scene->save(Path(), saved);
        bytes = saved.toString().size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveAndPrintWithoutNetwork)->Unit(benchmark::kMillisecond)->UseRealTime();

// The save alone (the part of the server's share done under the scene's mutex).
void BM_SaveWithoutNetwork(benchmark::State& state) {
    SceneServer& fixture = sharedServer<SceneServer>();
    Ref<Scene> scene = sceneFrom(fixture.save);
    size_t operations = 0;
    for (auto _ : state) {
        std::lock_guard lock(*scene->getMutex());
        Patch saved;
        scene->save(Path(), saved);
        operations = saved.size();
        state.PauseTiming();
        saved = Patch();
        state.ResumeTiming();
    }
    state.counters["operations"] = static_cast<double>(operations);
}
BENCHMARK(BM_SaveWithoutNetwork)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peer: the same save parsed into a patch only.
void BM_ParseSaveWithoutNetwork(benchmark::State& state) {
    SceneServer& fixture = sharedServer<SceneServer>();
    size_t operations = 0;
    for (auto _ : state) {
        Patch whole;
        whole.parseString(fixture.save);
        operations = whole.ops.size();
    }
    state.counters["operations"] = static_cast<double>(operations);
    state.counters["bytes"] = static_cast<double>(fixture.save.size());
}
BENCHMARK(BM_ParseSaveWithoutNetwork)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peer: the same bytes over a plain socket. A plain Boost.Asio server answers each line with
// the save; the client reads until the save's line ends.
class SaveSender : public std::enable_shared_from_this<SaveSender> {
public:
    static inline const std::string* text = nullptr;
    explicit SaveSender(boost::asio::ip::tcp::socket socket) : socket_(std::move(socket)) {}
    void start() {
        boost::asio::async_read_until(socket_, buffer_, '\n', [self = shared_from_this()](auto error, size_t size) {
            if (error)
                return;
            self->buffer_.consume(size);
            boost::asio::async_write(self->socket_, boost::asio::buffer(*text),
                                     [self](auto writeError, size_t) {
                                         if (!writeError)
                                             self->start();
                                     });
        });
    }

private:
    boost::asio::ip::tcp::socket socket_;
    boost::asio::streambuf buffer_;
};

void BM_SameBytesOverPlainSocket(benchmark::State& state) {
    SceneServer& fixture = sharedServer<SceneServer>();
    const std::string text = fixture.save + "\n";
    SaveSender::text = &text;
    OneThreadServer<SaveSender> sender;
    for (auto _ : state) {
        LinkLine link(sender.port());
        link.send(R"({"op":"get","path":"/"})");
        if (link.line().size() + 1 != text.size())
            state.SkipWithError("short read");
    }
}
BENCHMARK(BM_SameBytesOverPlainSocket)->Unit(benchmark::kMillisecond)->UseRealTime();

long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (status >> word)
        if (word == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
    return 0;
}

struct LibraryServer {
    testing::TempDir data;
    std::unique_ptr<LoopbackServerProcess> server;
    std::string body;
    LibraryServer() {
        server = std::make_unique<LoopbackServerProcess>(
            data.file("server"), std::vector<std::string>{"--any-ports", "--extra-slots", "65025"});
        // The first answer prints the library, which the server keeps until it changes: the
        // cases measure the library at rest (bench_library_http measures that first answer).
        fetch();
    }
    std::string fetch() {
        auto socket = LoopbackSocket::connectTo(server->httpPort());
        socket.sendAll("GET /api/core/v1/medialibrary HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        const std::string reply = socket.receive();
        const auto start = reply.find("\r\n\r\n");
        return start == std::string::npos ? std::string() : reply.substr(start + 4);
    }
};


void BM_FetchAndParseLibrary(benchmark::State& state) {
    LibraryServer& fixture = sharedServer<LibraryServer>();
    size_t slots = 0;
    for (auto _ : state) {
        Ref<MediaLibrary> library(new MediaLibrary);
        if (!library->parseJsonText(fixture.fetch()))
            state.SkipWithError("library did not read");
        slots = 0;
        for (const auto& [index, collection] : library->collections.getCollections())
            slots += collection.slots.size();
    }
    state.counters["slots"] = static_cast<double>(slots);
}
BENCHMARK(BM_FetchAndParseLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peer: the same bytes fetched only.
void BM_FetchLibraryOnly(benchmark::State& state) {
    LibraryServer& fixture = sharedServer<LibraryServer>();
    size_t bytes = 0;
    for (auto _ : state)
        bytes = fixture.fetch().size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FetchLibraryOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The client's share: the same text read into a library in process.
void BM_ParseLibraryTextWithoutNetwork(benchmark::State& state) {
    LibraryServer& fixture = sharedServer<LibraryServer>();
    const std::string text = fixture.fetch();
    for (auto _ : state) {
        Ref<MediaLibrary> library(new MediaLibrary);
        library->parseJsonText(text);
    }
}
BENCHMARK(BM_ParseLibraryTextWithoutNetwork)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peers: the same text parsed into a document, and read into a library through it; and the
// library read from a document parsed beforehand (MediaLibrary::parseJson alone).
void BM_ParseLibraryWithoutNetwork(benchmark::State& state) {
    LibraryServer& fixture = sharedServer<LibraryServer>();
    const std::string text = fixture.fetch();
    for (auto _ : state) {
        Json json;
        Ref<MediaLibrary> library(new MediaLibrary);
        Json::parseString(text, json);
        library->parseJson(json);
    }
}
BENCHMARK(BM_ParseLibraryWithoutNetwork)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JsonParseLibraryOnly(benchmark::State& state) {
    LibraryServer& fixture = sharedServer<LibraryServer>();
    const std::string text = fixture.fetch();
    for (auto _ : state) {
        Json json;
        Json::parseString(text, json);
    }
}
BENCHMARK(BM_JsonParseLibraryOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LibraryFromDocument(benchmark::State& state) {
    LibraryServer& fixture = sharedServer<LibraryServer>();
    Json json;
    Json::parseString(fixture.fetch(), json);
    for (auto _ : state) {
        Ref<MediaLibrary> library(new MediaLibrary);
        library->parseJson(json);
        state.PauseTiming();
        library.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LibraryFromDocument)->Unit(benchmark::kMillisecond)->UseRealTime();


// From starting the server to its "ready" line, and its resident memory then: with 65,025
// slots in its library file (the second start on its data folder, as every start after the
// first), beside the demo library; and the WARNING lines that start wrote to its log.
void startToReady(benchmark::State& state, int extraSlots) {
    testing::TempDir data;
    std::vector<std::string> arguments{"--any-ports", "--extra-slots", std::to_string(extraSlots)};
    {
        // The first start writes the library file; its SIGTERM saves it.
        LoopbackServerProcess first(data.file("server"), arguments);
        first.stop();
    }
    double kib = 0;
    double warnings = 0;
    for (auto _ : state) {
        LoopbackServerProcess server(data.file("server"), arguments);
        state.PauseTiming();
        if (!server.ready())
            state.SkipWithError("no ready line");
        kib = static_cast<double>(residentKiB(server.pid()));
        server.stop();
        std::ifstream log(data.file("server") + "/server.log");
        warnings = 0;
        for (std::string line; std::getline(log, line);)
            warnings += line.find(" WARNING ") != std::string::npos;
        state.ResumeTiming();
    }
    state.counters["ready_MiB"] = kib / 1024;
    state.counters["warnings"] = warnings;
}

void BM_StartToReady65025Slots(benchmark::State& state) { startToReady(state, 65025); }
BENCHMARK(BM_StartToReady65025Slots)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartToReadyDemoLibrary(benchmark::State& state) { startToReady(state, 0); }
BENCHMARK(BM_StartToReadyDemoLibrary)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

double percentile(std::vector<double> samples, double share) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, static_cast<size_t>(share * samples.size()))];
}

// A change sent by the first client until it comes back to it; the other clients are
// subscribed to the whole scene and read everything, as replicas do.
void BM_PatchRoundTrip(benchmark::State& state) {
    SceneServer& fixture = sharedServer<SceneServer>();
    const int clients = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<LinkLine>> links;
    std::vector<std::thread> readers;
    for (int i = 0; i < clients; ++i) {
        links.push_back(std::make_unique<LinkLine>(fixture.server->linkPort()));
        links.back()->send(R"({"op":"get","path":"/device/players/0"})");
        links.back()->line();
    }
    for (int i = 1; i < clients; ++i)
        readers.emplace_back([link = links[i].get()] {
            while (!link->line().empty()) {
            }
        });
    std::vector<double> samples;
    int n = 0;
    for (auto _ : state) {
        const std::string value = std::to_string(++n);
        const auto start = Clock::now();
        links[0]->send(R"({"op":"replace","path":"/device/players/0/properties/name","value":"n)" + value + "\"}");
        links[0]->line();
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    state.counters["p50_us"] = percentile(samples, 0.5);
    state.counters["p99_us"] = percentile(samples, 0.99);
    for (auto& link : links)
        ::shutdown(link->fd(), SHUT_RDWR);
    for (auto& reader : readers)
        reader.join();
}
BENCHMARK(BM_PatchRoundTrip)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Peer: one Boost.Asio thread echoing lines, the same blocking client.
class EchoSession : public std::enable_shared_from_this<EchoSession> {
public:
    explicit EchoSession(boost::asio::ip::tcp::socket socket) : socket_(std::move(socket)) {}
    void start() { read(); }

private:
    void read() {
        boost::asio::async_read_until(socket_, buffer_, '\n', [self = shared_from_this()](auto error, size_t size) {
            if (error)
                return;
            auto line = std::make_shared<std::string>(size, '\0');
            self->buffer_.sgetn(line->data(), static_cast<std::streamsize>(size));
            boost::asio::async_write(self->socket_, boost::asio::buffer(*line),
                                     [self, line](auto writeError, size_t) {
                                         if (!writeError)
                                             self->read();
                                     });
        });
    }
    boost::asio::ip::tcp::socket socket_;
    boost::asio::streambuf buffer_;
};

void BM_AsioLineEchoRoundTrip(benchmark::State& state) {
    OneThreadServer<EchoSession> echo;
    LinkLine link(echo.port());
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = Clock::now();
        link.send(R"({"op":"replace","path":"/device/players/0/properties/name","value":"n"})");
        link.line();
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    state.counters["p50_us"] = percentile(samples, 0.5);
    state.counters["p99_us"] = percentile(samples, 0.99);
}
BENCHMARK(BM_AsioLineEchoRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Resident memory the server gains per patch-link client that asked for the whole scene
// (10,000 objects), and per open library change stream.
void BM_ServerMemoryPerClient(benchmark::State& state) {
    SceneServer& fixture = sharedServer<SceneServer>();
    constexpr int kClients = 200;
    for (auto _ : state) {
        const long before = residentKiB(fixture.server->pid());
        std::vector<std::unique_ptr<LinkLine>> links;
        for (int i = 0; i < kClients; ++i) {
            links.push_back(std::make_unique<LinkLine>(fixture.server->linkPort()));
            links.back()->send(R"({"op":"get","path":"/"})");
            links.back()->line();
        }
        const long linked = residentKiB(fixture.server->pid());
        std::vector<LoopbackSocket> streams;
        for (int i = 0; i < kClients; ++i) {
            streams.push_back(LoopbackSocket::connectTo(fixture.server->httpPort()));
            streams.back().sendAll("GET /api/core/dev/sse HTTP/1.1\r\nHost: x\r\n\r\n");
            streams.back().receive("\r\n\r\n");
        }
        const long streamed = residentKiB(fixture.server->pid());
        state.counters["link_KiB_per_client"] = static_cast<double>(linked - before) / kClients;
        state.counters["stream_KiB_per_client"] = static_cast<double>(streamed - linked) / kClients;
    }
}
BENCHMARK(BM_ServerMemoryPerClient)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// User and system CPU time the process has used so far, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The fields after the command name, which may hold spaces and parentheses itself.
    const auto end = stat.rfind(')');
    if (end == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(end + 2));
    std::string field;
    // utime and stime are the 14th and 15th fields; the state (the 3rd) comes first here.
    for (int i = 3; i < 14; ++i)
        fields >> field;
    unsigned long long user = 0;
    unsigned long long system = 0;
    fields >> user >> system;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The share of one core that servers left without a client use over 10 s: one with the
// 10,014-object scene beside one with the demo scene, both idle in the same 10 s.
void BM_IdleServerCpu(benchmark::State& state) {
    testing::TempDir data;
    LoopbackServerProcess large(data.file("large"), {"--any-ports"});
    LoopbackServerProcess demo(data.file("demo"), {"--any-ports"});
    if (!large.ready() || !demo.ready() || growToTenThousandObjects(large.linkPort()).empty()) {
        state.SkipWithError("no server");
        return;
    }
    // The adds leave work behind (the new feeds' first reports, the show files).
    std::this_thread::sleep_for(std::chrono::seconds(3));
    for (auto _ : state) {
        const double largeBefore = cpuSeconds(large.pid());
        const double demoBefore = cpuSeconds(demo.pid());
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["scene10k_core_pct"] = 100 * (cpuSeconds(large.pid()) - largeBefore) / seconds;
        state.counters["demo_core_pct"] = 100 * (cpuSeconds(demo.pid()) - demoBefore) / seconds;
    }
    double load[1] = {0};
    getloadavg(load, 1);
    state.counters["load_1min"] = load[0];
}
BENCHMARK(BM_IdleServerCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

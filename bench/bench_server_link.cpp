// The GUI framework's server link against the loopback server, each case beside its peers in
// the same run: a complete replica of a 10,000-object scene from connectServer to sceneLoaded
// (its patch link's worker resolving, connecting and receiving, the GUI thread applying),
// beside the SDK's JsonClient doing the same on its own thread and Scene::apply of the same
// save alone; and a stream of one-change patches from another client, as patches per second
// through the link with the GUI thread's time per delivered patch (median and p99), beside the
// JsonClient receiving the same stream and Scene::apply of one such patch alone; and 1,000
// changes a second to the players for a few seconds, as the share of a core the receiving side
// takes, beside the JsonClient applying the same on its own thread.
// The link's port is the program's fixed one, so the run enters a network namespace of its own
// first (as root, like the tests). Threads keep malloc's own heaps, as in the program: with one
// heap for all, the link's worker and the GUI thread would contend for its lock on every patch.
//   build/bin/bench_server_link --benchmark_min_time=0.2
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <time.h>

#include <benchmark/benchmark.h>

#include "link_line.h"
#include "offscreen_application.h"
#include "run_until.h"
#include "scene_types.h"
#include "support/loopback.h"
#include "support/loopback_server_process.h"
#include "support/network_namespace.h"
#include "support/temp_dir.h"

#include "common/session/connectionfactory.h"
#include "common/session/connectionprovider.h"
#include "common/session/session.h"
#include "common/session/patchconnection.h"
#include "common/session/sceneconnection.h"

#include "glimvane/core/patch.h"
#include "glimvane/network/json_client.h"
#include "glimvane/object/scene.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

namespace {

using namespace tessarine;
using Clock = std::chrono::steady_clock;

constexpr uint16_t kLinkPort = 11060;
constexpr int kStreamPatches = 5000;

std::string nameChange(int n) {
    return R"({"op":"replace","path":"/device/players/0/properties/name","value":"n)" +
           std::to_string(n) + R"("})";
}

// The loopback server on the fixed ports with 2,500 players of four objects each (player,
// program and preview feeds, take): about 10,000 objects.
struct SceneServer {
    testing::TempDir data;
    std::unique_ptr<testing::LoopbackServerProcess> server;
    std::string save;
    SceneServer() {
        server = std::make_unique<testing::LoopbackServerProcess>(data.file("server"),
                                                                  std::vector<std::string>{});
        if (!server->ready() || server->linkPort() != kLinkPort)
            return;
        save = growToTenThousandObjects(kLinkPort);
        // The server is busy for a while after the adds (the new feeds' first change reports,
        // the show file): a few whole scenes first, so that the cases measure a scene at rest.
        for (int i = 0; i < 5; ++i) {
            LinkLine warmUp(kLinkPort);
            warmUp.send(R"({"op":"get","path":"/"})");
            wholeSceneLine(warmUp);
        }
    }
    bool ready() const { return !save.empty(); }
};

SceneServer& sharedServer() {
    static SceneServer instance;
    return instance;
}

using tessarine::bench::runUntil;

// The program's link, with a probe on each side of the scene connection's handling of a
// delivered patch: both are queued like it, the first before it and the second after it.
class ProbedFactory : public AbstractConnectionFactory {
public:
    AbstractPatchConnection* createPatchConnection() override {
        link_ = new PatchConnection();
        QObject::connect(link_, &AbstractPatchConnection::patchReceived, &context_,
                         [this](bool, const Patch&) { started_ = clock_.nsecsElapsed(); });
        return link_;
    }
    // After the scene connection has connected its handling.
    void probeAfter() {
        QObject::connect(link_, &AbstractPatchConnection::patchReceived, &context_,
                         [this](bool, const Patch& patch) {
                             guiNs.push_back(clock_.nsecsElapsed() - started_);
                             operations += patch.size();
                         });
        clock_.start();
    }

    std::vector<qint64> guiNs;
    size_t operations = 0;

private:
    QObject context_;
    AbstractPatchConnection* link_ = nullptr;
    QElapsedTimer clock_;
    qint64 started_ = 0;
};

// The SDK's client with a replica, applying on its reading thread what arrives.
class ReplicaClient {
public:
    explicit ReplicaClient(Scene& scene) : scene_(scene) {
        client_->setRecvCallback(&ReplicaClient::onReceive, this);
    }
    ~ReplicaClient() {
        client_->disconnect();
        if (reader_.joinable())
            reader_.join();
    }
    bool connect() {
        if (!client_->connect("127.0.0.1", kLinkPort, 2000, nullptr))
            return false;
        reader_ = std::thread([this] { client_->run(); });
        return client_->sendPatch(PatchOp::get(std::string_view()));
    }
    // Waits until at least count patches were applied.
    void waitForPatches(size_t count) {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [&] { return applied_ >= count; });
    }
    // Waits until the player's name reads so.
    void waitForName(const std::string& name) {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [&] {
            Variant value;
            std::lock_guard sceneLock(*scene_.getMutex());
            scene_.getProperty("/device/players/0/properties/name", value);
            return value.asString() == name;
        });
    }
    // The time each patch took to apply, the whole scene first.
    std::vector<double> applyTimes() {
        std::lock_guard lock(mutex_);
        return applyNs_;
    }

private:
    static void onReceive(JsonClient* client, void* data) {
        auto* self = static_cast<ReplicaClient*>(data);
        Patch patch;
        while (client->recvPatch(patch)) {
            const auto start = Clock::now();
            {
                std::lock_guard lock(*self->scene_.getMutex());
                self->scene_.apply(patch, false);
            }
            const double ns =
                std::chrono::duration<double, std::nano>(Clock::now() - start).count();
            std::lock_guard lock(self->mutex_);
            self->applyNs_.push_back(ns);
            ++self->applied_;
            patch = Patch();
        }
        self->arrived_.notify_all();
    }

    Scene& scene_;
    std::shared_ptr<JsonClient> client_ = std::make_shared<JsonClient>();
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    size_t applied_ = 0;
    std::vector<double> applyNs_;
};

template <typename T>
double percentile(std::vector<T> values, int percent) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return double(values[std::min(values.size() - 1, values.size() * percent / 100)]);
}

void BM_SceneConnection_ConnectToCompleteReplica(benchmark::State& state) {
    SceneServer& fixture = sharedServer();
    if (!fixture.ready()) {
        state.SkipWithError("no server");
        return;
    }
    ConnectionFactory factory;
    // One connection, in the scene connection's and the replica's life: made, connected,
    // loaded, disconnected, destroyed.
    const auto replicate = [&](benchmark::State* timed) {
        Ref<Scene> replica(new Scene);
        SceneConnection connection(replica.get(), &factory);
        bool loaded = false;
        QObject::connect(&connection, &SceneConnection::sceneLoaded, [&] { loaded = true; });
        connection.connectServer({"127.0.0.1"});
        runUntil([&] { return loaded; });
        if (timed)
            timed->PauseTiming();
        bool down = false;
        QObject::connect(&connection, &SceneConnection::serverDisconnected, [&] { down = true; });
        connection.disconnectServer();
        runUntil([&] { return down; });
        if (timed)
            timed->ResumeTiming();
    };
    // What the first connection of a process costs once (threads, first allocations) is not
    // what a connection costs.
    replicate(nullptr);
    for (auto _ : state)
        replicate(&state);
}
BENCHMARK(BM_SceneConnection_ConnectToCompleteReplica)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

// Peer: the SDK's client connecting, asking and applying on its own thread.
void BM_JsonClient_ConnectToCompleteReplica(benchmark::State& state) {
    SceneServer& fixture = sharedServer();
    if (!fixture.ready()) {
        state.SkipWithError("no server");
        return;
    }
    for (auto _ : state) {
        Ref<Scene> replica(new Scene);
        auto client = std::make_unique<ReplicaClient>(*replica);
        if (!client->connect()) {
            state.SkipWithError("no connection");
            break;
        }
        client->waitForPatches(1);
        state.PauseTiming();
        client.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_JsonClient_ConnectToCompleteReplica)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

// Peer: the same save applied to an empty replica, without the network.
void BM_SceneApply_WholeScene(benchmark::State& state) {
    SceneServer& fixture = sharedServer();
    Patch whole;
    whole.parseString(fixture.save);
    for (auto _ : state) {
        Ref<Scene> replica(new Scene);
        {
            std::lock_guard lock(*replica->getMutex());
            replica->apply(whole, false);
        }
        state.PauseTiming();
        replica.reset();
        state.ResumeTiming();
    }
    state.counters["operations"] = whole.size();
}
BENCHMARK(BM_SceneApply_WholeScene)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sends the stream of changes from a client of its own, on a thread of its own.
void sendStream(int first) {
    LinkLine writer(kLinkPort);
    for (int n = 0; n < kStreamPatches; ++n)
        writer.send(nameChange(first + n));
    // Answered once the server has taken every change before it.
    writer.send(R"({"op":"get","path":"/schema"})");
    writer.line();
}

void BM_SceneConnection_PatchStream(benchmark::State& state) {
    SceneServer& fixture = sharedServer();
    if (!fixture.ready()) {
        state.SkipWithError("no server");
        return;
    }
    ProbedFactory factory;
    Ref<Scene> replica(new Scene);
    SceneConnection connection(replica.get(), &factory);
    factory.probeAfter();
    bool loaded = false;
    QObject::connect(&connection, &SceneConnection::sceneLoaded, [&] { loaded = true; });
    connection.connectServer({"127.0.0.1"});
    // The whole scene's delivery, probed after it was applied, is no part of the stream.
    runUntil([&] { return loaded && !factory.guiNs.empty(); });
    factory.guiNs.clear();
    factory.operations = 0;
    int first = 0;
    double seconds = 0;
    for (auto _ : state) {
        const std::string last = "n" + std::to_string(first + kStreamPatches - 1);
        const auto start = Clock::now();
        std::thread writer(sendStream, first);
        runUntil([&] {
            Variant name;
            replica->getProperty("/device/players/0/properties/name", name);
            return name.asString() == last;
        });
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        writer.join();
        first += kStreamPatches;
    }
    state.counters["patches_per_s"] = double(first) / seconds;
    state.counters["deliveries"] = double(factory.guiNs.size());
    state.counters["ops_per_delivery"] =
        double(factory.operations) / std::max<size_t>(1, factory.guiNs.size());
    state.counters["gui_us_p50"] = percentile(factory.guiNs, 50) / 1000.0;
    state.counters["gui_us_p99"] = percentile(factory.guiNs, 99) / 1000.0;
    bool down = false;
    QObject::connect(&connection, &SceneConnection::serverDisconnected, [&] { down = true; });
    connection.disconnectServer();
    runUntil([&] { return down; });
}
BENCHMARK(BM_SceneConnection_PatchStream)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// Peer: the SDK's client receiving the same stream, applying each patch on its reading thread.
void BM_JsonClient_PatchStream(benchmark::State& state) {
    SceneServer& fixture = sharedServer();
    if (!fixture.ready()) {
        state.SkipWithError("no server");
        return;
    }
    Ref<Scene> replica(new Scene);
    ReplicaClient client(*replica);
    if (!client.connect()) {
        state.SkipWithError("no connection");
        return;
    }
    client.waitForPatches(1);
    // The changes the server makes by itself (the uptime) come through the stream too.
    int first = 1000000;
    double seconds = 0;
    for (auto _ : state) {
        const std::string last = "n" + std::to_string(first + kStreamPatches - 1);
        const auto start = Clock::now();
        std::thread writer(sendStream, first);
        client.waitForName(last);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        writer.join();
        first += kStreamPatches;
    }
    std::vector<double> applyNs = client.applyTimes();
    applyNs.erase(applyNs.begin()); // the whole scene
    state.counters["patches_per_s"] = double(first - 1000000) / seconds;
    state.counters["apply_us_p50"] = percentile(applyNs, 50) / 1000.0;
    state.counters["apply_us_p99"] = percentile(applyNs, 99) / 1000.0;
}
BENCHMARK(BM_JsonClient_PatchStream)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// --- 1,000 changes a second for a while, each to another player of the 10,014-object scene,
// as a server with busy players sends them: whether the link keeps up (no disconnection, the
// last change arrives) and what share of one core the receiving side takes meanwhile. The
// writer's own thread is left out of the share; the server is another process. ---
constexpr int kPacedPerSecond = 1000;
constexpr int kPacedSeconds = 6;

std::string playerChange(int n) {
    return R"({"op":"replace","path":"/device/players/)" + std::to_string(n % 2500) +
           R"(/properties/name","value":"p)" + std::to_string(n) + R"("})";
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Sends the paced stream; its own CPU time goes to writerCpu.
void sendPaced(int first, double& writerCpu) {
    const double cpuStart = threadCpuSeconds();
    LinkLine writer(kLinkPort);
    const auto start = Clock::now();
    const int total = kPacedPerSecond * kPacedSeconds;
    for (int n = 0; n < total; ++n) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(n * 1000000LL /
                                                                        kPacedPerSecond));
        writer.send(playerChange(first + n));
    }
    writer.send(R"({"op":"get","path":"/schema"})");
    writer.line();
    writerCpu = threadCpuSeconds() - cpuStart;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

std::string lastPacedName(int first) {
    return "p" + std::to_string(first + kPacedPerSecond * kPacedSeconds - 1);
}

std::string lastPacedPath(int first) {
    return "/device/players/" +
           std::to_string((first + kPacedPerSecond * kPacedSeconds - 1) % 2500) +
           "/properties/name";
}

void BM_SceneConnection_PacedStream(benchmark::State& state) {
    SceneServer& fixture = sharedServer();
    if (!fixture.ready()) {
        state.SkipWithError("no server");
        return;
    }
    ConnectionFactory factory;
    Ref<Scene> replica(new Scene);
    SceneConnection connection(replica.get(), &factory);
    bool loaded = false;
    int drops = 0;
    QObject::connect(&connection, &SceneConnection::sceneLoaded, [&] { loaded = true; });
    QObject::connect(&connection, &SceneConnection::serverDisconnected, [&] { ++drops; });
    connection.connectServer({"127.0.0.1"});
    runUntil([&] { return loaded; });
    std::vector<double> shares;
    int first = 0;
    for (auto _ : state) {
        const double cpuStart = processCpuSeconds();
        const auto start = Clock::now();
        double writerCpu = 0;
        std::thread writer(sendPaced, first, std::ref(writerCpu));
        const std::string last = lastPacedName(first);
        const std::string path = lastPacedPath(first);
        runUntil([&] {
            Variant name;
            replica->getProperty(path, name);
            return name.asString() == last || drops > 0;
        });
        writer.join();
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        shares.push_back(100.0 * (processCpuSeconds() - cpuStart - writerCpu) / wall);
        first += kPacedPerSecond * kPacedSeconds;
    }
    state.counters["cpu_pct_of_core_median"] = median(shares);
    state.counters["disconnections"] = drops;
    bool down = false;
    QObject::connect(&connection, &SceneConnection::serverDisconnected, [&] { down = true; });
    connection.disconnectServer();
    runUntil([&] { return down || drops > 0; });
}
BENCHMARK(BM_SceneConnection_PacedStream)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The same through the whole session of the program (scene object wrappers, models and their
// change handling beside the link), as the program takes it.
void BM_Session_PacedStream(benchmark::State& state) {
    SceneServer& fixture = sharedServer();
    if (!fixture.ready()) {
        state.SkipWithError("no server");
        return;
    }
    static Session* session = [] {
        auto* made = new Session();
        Session::initializeWith(made);
        return made;
    }();
    ConnectionProvider* provider = session->connectionProvider();
    Scene* replica = session->getScene();
    bool loaded = false;
    int drops = 0;
    QObject context;
    QObject::connect(provider, &ConnectionProvider::sceneLoadingFinished, &context,
                     [&] { loaded = true; });
    QObject::connect(provider, &ConnectionProvider::serverDisconnected, &context,
                     [&](QString, bool manual) { drops += manual ? 0 : 1; });
    provider->connectServer({"127.0.0.1"});
    runUntil([&] { return loaded; });
    std::vector<double> shares;
    int first = 4000000;
    for (auto _ : state) {
        const double cpuStart = processCpuSeconds();
        const auto start = Clock::now();
        double writerCpu = 0;
        std::thread writer(sendPaced, first, std::ref(writerCpu));
        const std::string last = lastPacedName(first);
        const std::string path = lastPacedPath(first);
        runUntil([&] {
            Variant name;
            replica->getProperty(path, name);
            return name.asString() == last || drops > 0;
        });
        writer.join();
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        shares.push_back(100.0 * (processCpuSeconds() - cpuStart - writerCpu) / wall);
        first += kPacedPerSecond * kPacedSeconds;
    }
    state.counters["cpu_pct_of_core_median"] = median(shares);
    state.counters["disconnections"] = drops;
    provider->disconnectServer();
}
BENCHMARK(BM_Session_PacedStream)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Peer: the SDK's client with a replica of its own, applying the same paced stream on its
// reading thread.
void BM_JsonClient_PacedStream(benchmark::State& state) {
    SceneServer& fixture = sharedServer();
    if (!fixture.ready()) {
        state.SkipWithError("no server");
        return;
    }
    Ref<Scene> replica(new Scene);
    ReplicaClient client(*replica);
    if (!client.connect()) {
        state.SkipWithError("no connection");
        return;
    }
    client.waitForPatches(1);
    std::vector<double> shares;
    int first = 2000000;
    for (auto _ : state) {
        const double cpuStart = processCpuSeconds();
        const auto start = Clock::now();
        double writerCpu = 0;
        std::thread writer(sendPaced, first, std::ref(writerCpu));
        const std::string last = lastPacedName(first);
        const std::string path = lastPacedPath(first);
        writer.join();
        for (;;) {
            Variant name;
            {
                std::lock_guard lock(*replica->getMutex());
                replica->getProperty(path, name);
            }
            if (name.asString() == last)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        shares.push_back(100.0 * (processCpuSeconds() - cpuStart - writerCpu) / wall);
        first += kPacedPerSecond * kPacedSeconds;
    }
    state.counters["cpu_pct_of_core_median"] = median(shares);
}
BENCHMARK(BM_JsonClient_PacedStream)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Peer: one such patch applied to the replica alone.
void BM_SceneApply_OneChange(benchmark::State& state) {
    SceneServer& fixture = sharedServer();
    Ref<Scene> replica(new Scene);
    Patch whole;
    whole.parseString(fixture.save);
    replica->apply(whole, false);
    std::vector<Patch> changes(64);
    for (int n = 0; n < 64; ++n)
        changes[n].parseString(nameChange(n));
    size_t n = 0;
    for (auto _ : state) {
        std::lock_guard lock(*replica->getMutex());
        replica->apply(changes[n++ % changes.size()], false);
    }
}
BENCHMARK(BM_SceneApply_OneChange)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    const std::string failure = testing::enterNetworkNamespace();
    if (!failure.empty()) {
        std::fprintf(stderr, "bench_server_link needs a network namespace of its own (root): %s\n",
                     failure.c_str());
        return 1;
    }
    tessarine::bench::startOffscreenApplication("bench_server_link");
    registerLoopbackPlaceholderTypes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

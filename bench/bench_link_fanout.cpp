// Many patch-link clients writing at once to the loopback server, each also a replica of its
// whole scene (subscribed to "/"), as the program keeps one: each client sends 40 patches at
// once (the players' names, their program volume and their take's transition duration). The
// time from the last write sent until every replica equals the server's answer to a get of "/"
// sent on its own link once every write was applied, and the server's resident memory at its
// peak and once every replica is current (given back, or kept). Beside it, the same clients and
// lines through a broadcast server in plain C calls (every line to every client), until every
// client has every line: the floor of sending the lines alone. 20, 40 and 120 clients.
//   build/bin/bench_link_fanout --benchmark_min_time=0.2
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "loopback_peers.h"
#include "scene_types.h"
#include "support/loopback_server_process.h"
#include "support/temp_dir.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/object/scene.h"

namespace {

using namespace tessarine;
using Clock = std::chrono::steady_clock;

constexpr int kPatchesPerClient = 40;

// Client link of round round: three replaces on one of the two players, told apart by both.
std::string change(int link, int round, int links) {
    const std::string player = "/device/players/" + std::to_string((link + round) % 2);
    const int serial = link * kPatchesPerClient + round;
    return R"([{"op":"replace","path":")" + player + R"(/properties/name","value":"w)" +
           std::to_string(link) + "r" + std::to_string(round) + R"("},)" +
           R"({"op":"replace","path":")" + player + R"(/program/properties/volume","value":)" +
           std::to_string(double(serial) / (links * kPatchesPerClient)) + "}," +
           R"({"op":"replace","path":")" + player +
           R"(/take/properties/transitionDuration","value":)" + std::to_string(serial % 50 / 10.0) +
           "}]\n";
}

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

// A whole-scene save as text two equal scenes share: ordered by path, without the uptime (each
// end reads its own clock) and without the audio device of a feed that has none selected (the
// server reports a number there, which a replica's text property keeps as "").
std::string sceneText(Patch save) {
    std::erase_if(save.ops, [](const PatchOp& op) {
        const std::string path = op.path.toString();
        return path == "/device/system/properties/uptime" ||
               (path.ends_with("/properties/audioDevice") &&
                (op.value.type() == JSON_NUMBER || op.value.asString().empty()));
    });
    std::stable_sort(save.ops.begin(), save.ops.end(), [](const PatchOp& a, const PatchOp& b) {
        return a.path.toString() < b.path.toString();
    });
    return save.toString();
}

bool isWholeScene(const std::string& line) {
    return line.rfind(R"([{"op":"add","path":"/","value")", 0) == 0;
}

// One client: a blocking socket read on a thread of its own, every line applied to its replica.
class ReplicaLink {
public:
    explicit ReplicaLink(uint16_t port) : fd_(connectLoopback(port)), replica_(new Scene) {
        reader_ = std::thread([this] { read(); });
    }
    ~ReplicaLink() {
        ::shutdown(fd_, SHUT_RDWR);
        reader_.join();
        ::close(fd_);
    }
    bool send(const std::string& text) {
        for (size_t sent = 0; sent < text.size();) {
            const ssize_t n = ::send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += size_t(n);
        }
        return true;
    }
    // Asks for the whole scene; true once the replica equals the answer (the answer comes after
    // every line queued for this client before it).
    void askForTheScene() { send("{\"op\":\"get\",\"path\":\"/\"}\n"); }
    bool waitForAnswers(int answers, int markers, std::chrono::seconds patience) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, patience,
                                 [&] { return answers_ >= answers && markers_ >= markers; });
    }
    bool equal() {
        std::lock_guard lock(mutex_);
        return equal_;
    }
    Clock::time_point answeredAt() {
        std::lock_guard lock(mutex_);
        return answeredAt_;
    }

private:
    void read() {
        std::string pending;
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0)
                return;
            pending.append(chunk, size_t(n));
            size_t start = 0;
            for (size_t end = pending.find('\n'); end != std::string::npos;
                 end = pending.find('\n', start)) {
                take(pending.substr(start, end - start));
                start = end + 1;
            }
            pending.erase(0, start);
        }
    }
    void take(const std::string& line) {
        Patch patch;
        if (!patch.parseString(line) || patch.empty())
            return;
        if (patch.ops.front().op == PatchOpType::get) {
            std::lock_guard lock(mutex_);
            ++markers_;
            changed_.notify_all();
            return;
        }
        const bool whole = isWholeScene(line);
        std::lock_guard sceneLock(*replica_->getMutex());
        if (whole && answers_ > 0) {
            // The answer to a later get: the replica must read as it does.
            Ref<Scene> answer(new Scene);
            Patch mine;
            Patch theirs;
            {
                std::lock_guard answerLock(*answer->getMutex());
                answer->apply(patch, false);
                answer->save(Path(), theirs);
            }
            replica_->save(Path(), mine);
            std::lock_guard lock(mutex_);
            equal_ = sceneText(std::move(mine)) == sceneText(std::move(theirs));
            answeredAt_ = Clock::now();
            ++answers_;
            changed_.notify_all();
            return;
        }
        if (whole)
            replica_->clear();
        replica_->apply(patch, false);
        if (whole) {
            std::lock_guard lock(mutex_);
            ++answers_;
            changed_.notify_all();
        }
    }

    int fd_;
    Ref<Scene> replica_;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int answers_ = 0;
    int markers_ = 0;
    bool equal_ = false;
    Clock::time_point answeredAt_;
};

// The server's resident memory, sampled until stopped; its peak.
class MemoryWatch {
public:
    explicit MemoryWatch(pid_t pid) : pid_(pid) {
        thread_ = std::thread([this] {
            while (!stop_) {
                peak_ = std::max(peak_.load(), residentKiB(pid_));
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~MemoryWatch() { end(); }
    long end() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        return peak_;
    }

private:
    pid_t pid_;
    std::atomic<bool> stop_{false};
    std::atomic<long> peak_{0};
    std::thread thread_;
};

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_ManyWritersEveryReplicaCurrent(benchmark::State& state) {
    const int links = static_cast<int>(state.range(0));
    registerLoopbackPlaceholderTypes();
    std::vector<double> current;
    std::vector<double> peaks;
    std::vector<double> after;
    long idle = 0;
    for (auto _ : state) {
        testing::TempDir data;
        testing::LoopbackServerProcess server(data.file("server"), {"--any-ports"});
        if (!server.ready()) {
            state.SkipWithError("no server");
            return;
        }
        std::vector<std::unique_ptr<ReplicaLink>> replicas;
        for (int i = 0; i < links; ++i) {
            replicas.push_back(std::make_unique<ReplicaLink>(server.linkPort()));
            replicas.back()->askForTheScene();
        }
        for (auto& replica : replicas)
            if (!replica->waitForAnswers(1, 0, std::chrono::seconds(120))) {
                state.SkipWithError("a replica got no scene");
                return;
            }
        idle = residentKiB(server.pid());
        std::vector<std::string> payloads;
        for (int link = 0; link < links; ++link) {
            std::string payload;
            for (int round = 0; round < kPatchesPerClient; ++round)
                payload += change(link, round, links);
            // Answered once the writes before it were applied.
            payloads.push_back(payload + "{\"op\":\"get\",\"path\":\"/schema\"}\n");
        }
        MemoryWatch memory(server.pid());
        for (int link = 0; link < links; ++link)
            replicas[link]->send(payloads[link]);
        const auto lastWrite = Clock::now();
        for (auto& replica : replicas)
            if (!replica->waitForAnswers(1, 1, std::chrono::seconds(300))) {
                state.SkipWithError("a write was not applied");
                return;
            }
        for (auto& replica : replicas)
            replica->askForTheScene();
        Clock::time_point lastCurrent = lastWrite;
        for (auto& replica : replicas) {
            if (!replica->waitForAnswers(2, 1, std::chrono::seconds(300)) || !replica->equal()) {
                state.SkipWithError("a replica differs from the server");
                return;
            }
            lastCurrent = std::max(lastCurrent, replica->answeredAt());
        }
        const double seconds = std::chrono::duration<double>(lastCurrent - lastWrite).count();
        state.SetIterationTime(seconds);
        current.push_back(seconds);
        peaks.push_back(static_cast<double>(memory.end()) / 1024);
        // What the server keeps once the burst is over (a quiet server gives its free heap
        // back after two looks a second apart).
        std::this_thread::sleep_for(std::chrono::seconds(5));
        after.push_back(static_cast<double>(residentKiB(server.pid())) / 1024);
        replicas.clear();
        server.stop();
    }
    state.counters["current_s_median"] = median(current);
    state.counters["idle_MiB"] = static_cast<double>(idle) / 1024;
    state.counters["peak_MiB_median"] = median(peaks);
    state.counters["after_MiB_median"] = median(after);
    double load[1] = {0};
    getloadavg(load, 1);
    state.counters["load_1min"] = load[0];
}
BENCHMARK(BM_ManyWritersEveryReplicaCurrent)
    ->Arg(20)
    ->Arg(40)
    ->Arg(120)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Peer: the same clients and lines through a plain broadcast server, counted until every client
// has every client's lines.
void BM_ManyWritersPlainBroadcast(benchmark::State& state) {
    const int links = static_cast<int>(state.range(0));
    std::vector<double> delivered;
    for (auto _ : state) {
        BroadcastServer broadcast;
        std::vector<int> fds;
        for (int i = 0; i < links; ++i)
            fds.push_back(connectLoopback(broadcast.port()));
        // Every client known to the server before anything is sent.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::atomic<int> done{0};
        std::mutex mutex;
        Clock::time_point lastDone;
        std::vector<std::thread> readers;
        const long expected = long(links) * kPatchesPerClient;
        for (int fd : fds)
            readers.emplace_back([&, fd] {
                long lines = 0;
                char chunk[65536];
                while (lines < expected) {
                    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
                    if (n <= 0)
                        return;
                    lines += std::count(chunk, chunk + n, '\n');
                }
                std::lock_guard lock(mutex);
                lastDone = std::max(lastDone, Clock::now());
                ++done;
            });
        for (int link = 0; link < links; ++link) {
            std::string payload;
            for (int round = 0; round < kPatchesPerClient; ++round)
                payload += change(link, round, links);
            for (size_t sent = 0; sent < payload.size();) {
                const ssize_t n =
                    ::send(fds[link], payload.data() + sent, payload.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += size_t(n);
            }
        }
        const auto lastWrite = Clock::now();
        for (std::thread& reader : readers)
            reader.join();
        for (int fd : fds)
            ::close(fd);
        if (done != links) {
            state.SkipWithError("a client missed lines");
            return;
        }
        const double seconds = std::chrono::duration<double>(lastDone - lastWrite).count();
        state.SetIterationTime(std::max(seconds, 0.0));
        delivered.push_back(seconds);
    }
    state.counters["delivered_s_median"] = median(delivered);
}
BENCHMARK(BM_ManyWritersPlainBroadcast)
    ->Arg(20)
    ->Arg(40)
    ->Arg(120)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

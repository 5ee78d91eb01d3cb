// Discovery's cost on the GUI side: merging heartbeats into the server list at 1,000 datagrams
// per second, and the CPU, memory and threads of a list of 50 units with 4 players each, beside
// the SDK's heartbeat decoding (and receiving) alone doing the same datagrams.
//
// Datagrams go to the multicast group with a time to live of 0, and the run enters a network
// namespace of its own, so nothing leaves the machine.
#include "support/network_namespace.h"
#include "support/thread_count.h"

#include "common/shell/discoveryheartbeatlistener.h"
#include "common/shell/playerlistmodel.h"
#include "common/shell/receivedheartbeatmessage.h"
#include "common/shell/serverlistmodel.h"
#include "common/widgets/timestampformatter.h"

#include "glimvane/discovery/heartbeat_message.h"
#include "glimvane/discovery/heartbeat_receiver.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tessarine;

constexpr int kUnits = 50;
constexpr int kPlayersPerUnit = 4;
constexpr int kRate = 1000;
constexpr quint16 kListenerPort = 23050;
constexpr quint16 kSdkPort = 23051;

// The datagrams of 50 units, as their heartbeat senders write them.
std::vector<std::string> unitDatagrams() {
    std::vector<std::string> texts;
    for (int i = 0; i < kUnits; ++i)
        texts.push_back("HEARTBEAT|1|unit-" + std::to_string(i) + "|Unit " + std::to_string(i) +
                        "|PRODUCT|10.0.0." + std::to_string(i) + ",192.168.1." + std::to_string(i) +
                        "|3.2.1|");
    return texts;
}

ReceivedHeartbeatMessage decoded(const std::string& text) {
    ReceivedHeartbeatMessage message;
    message.heartbeat.decode(text);
    message.senderAddress = QByteArray("127.0.0.1");
    return message;
}

double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// 50 units listed, each with a player list of 4 rows (their links find no server here).
void listUnits(ServerListModel& model) {
    const std::vector<std::string> texts = unitDatagrams();
    for (int i = 0; i < kUnits; ++i)
        model.onHeartbeatReceived(decoded(texts[size_t(i)]));
    for (int row = 0; row < model.rowCount(); ++row) {
        auto* players = model.data(row, ServerListModel::PlayersRole).value<PlayerListModel*>();
        for (int p = 1; p <= kPlayersPerUnit; ++p) {
            PlayerListModel::PlayerInfo info;
            info.playerId = p;
            info.playbackStatus = QStringLiteral("play");
            info.mediaTitle = QStringLiteral("Clip %1").arg(p);
            info.mediaType = QStringLiteral("videoFile");
            info.endAction = QStringLiteral("repeat");
            info.positionFormatter =
                std::make_shared<TimestampFormatter>(60'000'000'000LL * p, 25.0, nullptr, nullptr);
            players->addPlayerInfo(info);
        }
    }
}

// Sends the units' datagrams round robin at kRate per second for the given count, from the
// calling thread; returns the CPU seconds the sending took.
double sendDatagrams(quint16 port, int count) {
    const double before = cpuSeconds(RUSAGE_THREAD);
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const unsigned char ttl = 0;
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.1", &source.sin_addr);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&source), sizeof source);
    in_addr interface {};
    ::inet_pton(AF_INET, "127.0.0.1", &interface);
    ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &interface, sizeof interface);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    ::inet_pton(AF_INET, "239.255.0.1", &target.sin_addr);
    const std::vector<std::string> texts = unitDatagrams();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        const std::string& text = texts[size_t(i % kUnits)];
        ::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*>(&target),
                 sizeof target);
        std::this_thread::sleep_until(start +
                                      std::chrono::microseconds(1'000'000LL * (i + 1) / kRate));
    }
    ::close(fd);
    return cpuSeconds(RUSAGE_THREAD) - before;
}

// --- The SDK alone ---------------------------------------------------------------------------

void BM_Sdk_DecodeHeartbeat(benchmark::State& state) {
    const std::vector<std::string> texts = unitDatagrams();
    size_t i = 0;
    for (auto _ : state) {
        HeartbeatMessage message;
        benchmark::DoNotOptimize(message.decode(texts[i++ % texts.size()]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Sdk_DecodeHeartbeat);

// --- Decoding and merging into the server list of 50 units (all known) ----------------------

void BM_ServerList_DecodeAndMerge(benchmark::State& state) {
    ServerListModel model;
    listUnits(model);
    const std::vector<std::string> texts = unitDatagrams();
    int i = 0;
    for (auto _ : state) {
        model.onHeartbeatReceived(decoded(texts[size_t(i++ % kUnits)]));
    }
    // At 1,000 heartbeats a second the merge takes this time per second (a core's share).
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ServerList_DecodeAndMerge);

// The status refresh of 50 rows, once a second in the program.
void BM_ServerList_StatusRefresh(benchmark::State& state) {
    ServerListModel model;
    listUnits(model);
    for (auto _ : state)
        QMetaObject::invokeMethod(&model, "updateDiscoveryStatuses");
    state.counters["rows"] = model.rowCount();
}
BENCHMARK(BM_ServerList_StatusRefresh);

// --- One second of 1,000 datagrams on real sockets --------------------------------------------

// The SDK's receiver on a bare thread: receive and decode, nothing else.
void BM_Sdk_ReceiveOneSecondAt1000(benchmark::State& state) {
    HeartbeatReceiver receiver(kSdkPort);
    for (auto _ : state) {
        std::atomic<int> received{0};
        std::atomic<double> receiverCpu{0};
        std::thread reader([&] {
            const double before = cpuSeconds(RUSAGE_THREAD);
            while (received < kRate)
                if (receiver.receiveMessage(0.0))
                    ++received;
            receiverCpu = cpuSeconds(RUSAGE_THREAD) - before;
        });
        sendDatagrams(kSdkPort, kRate);
        reader.join();
        state.counters["cpu_percent"] = receiverCpu * 100.0;
    }
}
BENCHMARK(BM_Sdk_ReceiveOneSecondAt1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The listener thread and the GUI thread's merge into 50 listed units of 4 players each.
void BM_Listener_OneSecondAt1000With50Units(benchmark::State& state) {
    const int threadsBefore = testing::threadCount();
    const long residentBefore = residentKiB();
    auto model = std::make_unique<ServerListModel>();
    listUnits(*model);
    QCoreApplication::processEvents();
    DiscoveryHeartbeatListener listener(kListenerPort);
    int received = 0;
    QObject::connect(&listener, &DiscoveryHeartbeatListener::heartbeatReceived, model.get(),
                     [&](const ReceivedHeartbeatMessage& message) {
                         model->onHeartbeatReceived(message);
                         ++received;
                     });
    listener.start();
    for (auto _ : state) {
        received = 0;
        const double processBefore = cpuSeconds(RUSAGE_SELF);
        std::atomic<double> senderCpu{0};
        std::thread sender([&] { senderCpu = sendDatagrams(kListenerPort, kRate); });
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (received >= kRate)
                loop.quit();
        });
        poll.start(5);
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        sender.join();
        const double cpu = cpuSeconds(RUSAGE_SELF) - processBefore - senderCpu;
        state.counters["cpu_percent"] = cpu * 100.0;
        state.counters["received"] = received;
    }
    state.counters["threads_added"] = testing::threadCount() - threadsBefore;
    state.counters["resident_KiB_added"] = double(residentKiB() - residentBefore);
    state.counters["rows"] = model->rowCount();
    listener.stop();
}
BENCHMARK(BM_Listener_OneSecondAt1000With50Units)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    const std::string failure = testing::enterNetworkNamespace();
    if (!failure.empty()) {
        std::fprintf(stderr, "bench_discovery needs a network namespace of its own (root): %s\n",
                     failure.c_str());
        return 1;
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

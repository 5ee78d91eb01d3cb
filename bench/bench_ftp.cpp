// The FTP client (engine on its worker thread, the caller on the GUI thread) beside curl and
// lftp, against one pure-ftpd on 127.0.0.1, in the same run: 1 GiB down and up, and listings
// of 10,000 and 50,000 entries (pure-ftpd's own cap of 10,000 raised for them). Each side does
// the same work inside its clock from the same state: the peers start as processes, log in,
// work and quit; the client is made (its worker thread started), connects, logs in, opens its
// local file, works, and is gone again. No side's target exists when its clock starts (a
// download's local file, an upload's file on the server). The sides take turns within each of
// three rounds, in an order that moves on every round, so that load drift reaches all alike;
// the figures are medians of the three. Everything is written under a temporary folder,
// removed at the end. Needs root (pure-ftpd locks its sessions into the folder).
//   build/bin/bench_ftp
// Counters, for each side (ours, curl, lftp): <side>_s, the wall-clock seconds; <side>_MiB_per_s
// for transfers; <side>_cpu_s, the processor time (user and system) a round took on that side:
// our process, both its threads, or the peer's process; ours_to_<peer>, our seconds over the
// peer's; ours_gui_stall_ms, the longest gap between two ticks of a 16 ms timer on the GUI
// thread while the client worked; entries for listings (lftp_entries, the peer's own count);
// load_1min, the load average at the end.
#include "round_figures.h"
#include "common/ftp/ftpclient.h"
#include "support/command_output.h"
#include "support/ftp_server_process.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace tessarine;
namespace fs = std::filesystem;

constexpr qint64 kBigBytes = 1ll << 30;
constexpr int kTickMs = 16;
const char* const kUser = "lorbanet";
const char* const kPassword = "galvorin";

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "bench_ftp";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

uint16_t freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The server and its media: a 1 GiB file and two folders of many small files.
class FtpSide {
public:
    FtpSide() : root_(fs::temp_directory_path() / ("glim_bench_ftp_" + std::to_string(getpid()))) {
        fs::remove_all(root_);
        fs::create_directories(media());
        fs::create_directories(local());
        testing::runCommand("fallocate -l " + std::to_string(kBigBytes) + " '" +
                            (media() / "big.bin").string() + "'");
        for (const auto& [folder, count] :
             {std::pair<const char*, int>{"many10k", 10000}, {"many50k", 50000}}) {
            fs::create_directories(media() / folder);
            for (int i = 0; i < count; ++i)
                std::ofstream(media() / folder / ("clip_" + std::to_string(i) + ".mov"));
        }
        // pure-ftpd cuts a listing at 10,000 entries unless told otherwise: the 50,000-entry
        // case must list 50,000.
        server_ = std::make_unique<testing::FtpServerProcess>(
            media().string(), (root_ / "state").string(),
            std::vector<std::string>{"--port", std::to_string(freePort()), "--list-limit",
                                     "60000"});
    }
    ~FtpSide() {
        server_.reset();
        fs::remove_all(root_);
    }

    bool ready() const { return server_->ready(); }
    uint16_t port() const { return server_->port(); }
    fs::path media() const { return root_ / "media"; }
    fs::path local() const { return root_ / "local"; }
    std::string url(const std::string& path) const {
        return "ftp://" + std::string(kUser) + ":" + kPassword +
               "@127.0.0.1:" + std::to_string(port()) + "/" + path;
    }
    std::string lftp(const std::string& commands) const {
        return "lftp -c \"set net:max-retries 1; set xfer:clobber on; open -u " +
               std::string(kUser) + "," + kPassword + " ftp://127.0.0.1:" + std::to_string(port()) +
               "; " + commands + "\" >/dev/null";
    }

private:
    fs::path root_;
    std::unique_ptr<testing::FtpServerProcess> server_;
};

FtpSide& side() {
    static FtpSide instance;
    return instance;
}

// Runs the event loop until done() holds, with the GUI thread's ping; the longest gap.
double runUntil(const std::function<bool()>& done) {
    QElapsedTimer sinceTick;
    double longest = 0.0;
    QTimer ping;
    QObject::connect(&ping, &QTimer::timeout, [&] {
        longest = std::max(longest, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    sinceTick.start();
    ping.start(kTickMs);
    // Waits for events as the program's loop does (the ping brings one at least every tick):
    // a loop that polls takes a core from the worker on a loaded machine.
    while (!done())
        application().processEvents(QEventLoop::WaitForMoreEvents);
    return std::max(longest, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
}

// A client made, connected and logged in, as the program's storage login makes one; the
// longest gap of the GUI thread's ping is kept in *stall.
std::unique_ptr<FtpClient> loggedInClient(double* stall) {
    auto client = std::make_unique<FtpClient>();
    client->setCredentials({QString::fromLatin1(kUser), QString::fromLatin1(kPassword)});
    bool connected = false;
    QObject::connect(client.get(), &FileSystemClient::isServerConnectedChanged,
                     [&connected](bool now) { connected = now; });
    client->connectToServer(QStringLiteral("127.0.0.1"), side().port());
    *stall = std::max(*stall, runUntil([&] { return connected; }));
    QObject::disconnect(client.get(), &FileSystemClient::isServerConnectedChanged, nullptr,
                        nullptr);
    return client;
}

// Processor seconds, user and system, of this process (RUSAGE_SELF) or of the children it has
// waited for (RUSAGE_CHILDREN).
double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The wall-clock seconds of work; the processor seconds it took on the side `who` names are
// added to *cpu.
double secondsOf(const std::function<void()>& work, double* cpu = nullptr, int who = RUSAGE_SELF) {
    // What the run before left to write back goes out first, not on this run's clock.
    ::sync();
    const double cpuBefore = cpuSeconds(who);
    const auto start = std::chrono::steady_clock::now();
    work();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (cpu)
        *cpu += cpuSeconds(who) - cpuBefore;
    return seconds;
}

void setUp(benchmark::State& state) {
    application();
    QLoggingCategory::setFilterRules(QStringLiteral("files.*.debug=false"));
    if (!side().ready())
        state.SkipWithError("pure-ftpd did not start (root needed)");
}

double median(std::vector<double> values) { return middleRound(std::move(values), 0); }

// One side of a job: a round gives its wall-clock seconds and adds its processor seconds and
// GUI stall; false when the work failed.
struct Side {
    std::string name;
    std::function<bool(double* seconds, double* cpu, double* stall)> round;
    std::vector<double> seconds, cpu, stalls;
};

// Every side of the job does the same work from the same state, round after round, the sides
// taking turns in an order that moves on by one each round (ours, curl, lftp; curl, lftp,
// ours; ...), so that a change of the machine's load between rounds reaches every side alike.
// before() puts the state back ahead of each side's round, outside its clock. Medians.
constexpr int kRounds = 3;

void alternate(benchmark::State& state, std::vector<Side>& sides,
               const std::function<void()>& before, double bytes) {
    setUp(state);
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round)
            for (size_t turn = 0; turn < sides.size(); ++turn) {
                Side& side = sides[(turn + size_t(round)) % sides.size()];
                before();
                double seconds = 0.0, cpu = 0.0, stall = 0.0;
                if (!side.round(&seconds, &cpu, &stall)) {
                    state.SkipWithError((side.name + " failed").c_str());
                    return;
                }
                side.seconds.push_back(seconds);
                side.cpu.push_back(cpu);
                side.stalls.push_back(stall);
            }
        state.SetIterationTime(median(sides.front().seconds));
    }
    for (const Side& side : sides) {
        const double seconds = median(side.seconds);
        state.counters[side.name + "_s"] = seconds;
        if (bytes > 0)
            state.counters[side.name + "_MiB_per_s"] = bytes / double(1 << 20) / seconds;
        state.counters[side.name + "_cpu_s"] = median(side.cpu);
        if (&side == &sides.front()) {
            state.counters["ours_gui_stall_ms"] = median(side.stalls);
        } else {
            state.counters["ours_to_" + side.name] = median(sides.front().seconds) / seconds;
        }
    }
    state.counters["load_1min"] = loadAverage();
}

// A peer's round: its command as a process, inside the clock.
std::function<bool(double*, double*, double*)> peerRound(const std::string& command) {
    return [command](double* seconds, double* cpu, double*) {
        int status = 0;
        *seconds =
            secondsOf([&] { status = testing::runCommand(command).status; }, cpu, RUSAGE_CHILDREN);
        return status == 0;
    };
}

// One timed run of a transfer by the client: made and logged in, the local file opened, the
// request, its end, and the client gone again. True when the request reported success.
using Finished = void (FileSystemClient::*)(QString, bool);
bool clientTransfer(Finished finished, const QString& localFile, QIODevice::OpenMode mode,
                    const std::function<bool(FtpClient&, QFile&)>& request, double* seconds,
                    double* cpu, double* stall) {
    bool ended = false, ok = false;
    *seconds = secondsOf(
        [&] {
            const std::unique_ptr<FtpClient> client = loggedInClient(stall);
            QObject::connect(client.get(), finished, [&](const QString&, bool succeeded) {
                ended = true;
                ok = succeeded;
            });
            QFile file(localFile);
            if (!file.open(mode) || !request(*client, file))
                return;
            *stall = std::max(*stall, runUntil([&] { return ended; }));
        },
        cpu);
    return ok;
}

// Each side downloads into a file of its own that does not exist when its clock starts.
void BM_Download1GiB(benchmark::State& state) {
    const fs::path ours = side().local() / "down.bin";
    const fs::path curl = side().local() / "curl.bin";
    const fs::path lftp = side().local() / "lftp.bin";
    std::vector<Side> sides{
        {"ours",
         [&](double* seconds, double* cpu, double* stall) {
             return clientTransfer(
                        &FileSystemClient::readFinished, QString::fromStdString(ours.string()),
                        QIODevice::WriteOnly,
                        [](FtpClient& client, QFile& target) {
                            return client.read(QStringLiteral("/big.bin"), &target, 0);
                        },
                        seconds, cpu, stall) &&
                    fs::file_size(ours) == kBigBytes;
         }},
        {"curl", peerRound("curl -s -o '" + curl.string() + "' " + side().url("big.bin"))},
        {"lftp", peerRound(side().lftp("get /big.bin -o '" + lftp.string() + "'"))}};
    alternate(
        state, sides,
        [&] {
            for (const fs::path& target : {ours, curl, lftp})
                fs::remove(target);
        },
        double(kBigBytes));
}

// Each side uploads the same local file to a name of its own that the server does not hold
// when its clock starts.
void BM_Upload1GiB(benchmark::State& state) {
    const fs::path source = side().local() / "up.bin";
    if (!fs::exists(source))
        testing::runCommand("fallocate -l " + std::to_string(kBigBytes) + " '" + source.string() +
                            "'");
    const fs::path ours = side().media() / "up_client.bin";
    std::vector<Side> sides{
        {"ours",
         [&](double* seconds, double* cpu, double* stall) {
             return clientTransfer(
                        &FileSystemClient::writeFinished, QString::fromStdString(source.string()),
                        QIODevice::ReadOnly,
                        [](FtpClient& client, QFile& file) {
                            return client.write(QStringLiteral("/up_client.bin"), &file, 0);
                        },
                        seconds, cpu, stall) &&
                    fs::file_size(ours) == kBigBytes;
         }},
        {"curl", peerRound("curl -s -T '" + source.string() + "' " + side().url("up_curl.bin"))},
        {"lftp", peerRound(side().lftp("put '" + source.string() + "' -o /up_lftp.bin"))}};
    alternate(
        state, sides,
        [&] {
            for (const char* name : {"up_client.bin", "up_curl.bin", "up_lftp.bin"})
                fs::remove(side().media() / name);
        },
        double(kBigBytes));
}

void BM_List(benchmark::State& state) {
    const std::string folder = "many" + std::to_string(state.range(0) / 1000) + "k";
    qsizetype entries = 0;
    std::vector<Side> sides{
        {"ours",
         [&](double* seconds, double* cpu, double* stall) {
             bool finished = false;
             *seconds = secondsOf(
                 [&] {
                     const std::unique_ptr<FtpClient> client = loggedInClient(stall);
                     QObject::connect(
                         client.get(), &FileSystemClient::listFinished,
                         [&](const QString&, const QList<ClientFileSystemInfo>& result, bool) {
                             finished = true;
                             entries = result.size();
                         });
                     client->list(QString::fromStdString("/" + folder));
                     *stall = std::max(*stall, runUntil([&] { return finished; }));
                 },
                 cpu);
             // "." and ".." besides the files.
             return entries >= state.range(0);
         }},
        {"curl", peerRound("curl -s -o /dev/null " + side().url(folder + "/"))},
        {"lftp", peerRound(side().lftp("cls -1 /" + folder + "/"))}};
    alternate(
        state, sides, [] {}, 0);
    state.counters["entries"] = static_cast<double>(entries);
    // The peer's own count, so that both sides are seen to list the same.
    std::string count = side().lftp("cls -1 /" + folder + "/");
    count.replace(count.rfind(">/dev/null"), std::string(">/dev/null").size(), "| wc -l");
    if (const auto listed = testing::commandOutput(count))
        state.counters["lftp_entries"] = std::stod(*listed);
}

BENCHMARK(BM_Download1GiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Upload1GiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_List)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Arg(10000)
    ->Arg(50000);

} // namespace

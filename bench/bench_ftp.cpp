// The FTP client (engine on its worker thread, the caller on the GUI thread) beside curl and
// lftp, against one pure-ftpd on 127.0.0.1, in the same run: 1 GiB down and up, and listings
// of 10,000 and 50,000 entries (pure-ftpd's own cap of 10,000 raised for them). Each side does
// the same work inside its clock: the peers start as processes, log in, work and quit; the
// client is made (its worker thread started), connects, logs in, works, and is gone again.
// Everything is written under a temporary folder, removed at the end. Needs root (pure-ftpd
// locks its sessions into the folder).
//   build/bin/bench_ftp --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
// Counters: MiB_per_s for transfers, entries for listings (the peer's too, from lftp); cpu_s,
// the processor time (user and system) a run took on the client's side: our process, both its
// threads, or the peer's process; gui_stall_ms, the longest gap between two ticks of a 16 ms
// timer on the GUI thread while the client worked (0 for the peers, which run as processes of
// their own).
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

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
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

void transferCounters(benchmark::State& state, double seconds, double cpu, double stall) {
    state.counters["MiB_per_s"] =
        static_cast<double>(kBigBytes) / double(1 << 20) * state.iterations() / seconds;
    state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
    state.counters["gui_stall_ms"] = stall;
}

// One timed run of a transfer by the client: made and logged in, the request, its end, and
// the client gone again. True when the request reported success.
using Finished = void (FileSystemClient::*)(QString, bool);
bool clientTransfer(Finished finished, const std::function<bool(FtpClient&)>& request,
                    double* seconds, double* cpu, double* stall) {
    bool ended = false, ok = false;
    *seconds = secondsOf(
        [&] {
            const std::unique_ptr<FtpClient> client = loggedInClient(stall);
            QObject::connect(client.get(), finished, [&](const QString&, bool succeeded) {
                ended = true;
                ok = succeeded;
            });
            if (!request(*client))
                return;
            *stall = std::max(*stall, runUntil([&] { return ended; }));
        },
        cpu);
    return ok;
}

void BM_ClientDownload1GiB(benchmark::State& state) {
    setUp(state);
    double total = 0.0, cpu = 0.0, stall = 0.0;
    for (auto _ : state) {
        QFile target(QString::fromStdString((side().local() / "down.bin").string()));
        target.open(QIODevice::WriteOnly | QIODevice::Truncate);
        double seconds = 0.0;
        const bool ok = clientTransfer(
            &FileSystemClient::readFinished,
            [&](FtpClient& client) { return client.read(QStringLiteral("/big.bin"), &target, 0); },
            &seconds, &cpu, &stall);
        if (!ok || target.size() != kBigBytes)
            state.SkipWithError("download failed");
        state.SetIterationTime(seconds);
        total += seconds;
    }
    transferCounters(state, total, cpu, stall);
}

void BM_ClientUpload1GiB(benchmark::State& state) {
    setUp(state);
    testing::runCommand("fallocate -l " + std::to_string(kBigBytes) + " '" +
                        (side().local() / "up.bin").string() + "'");
    double total = 0.0, cpu = 0.0, stall = 0.0;
    for (auto _ : state) {
        QFile source(QString::fromStdString((side().local() / "up.bin").string()));
        source.open(QIODevice::ReadOnly);
        double seconds = 0.0;
        const bool ok = clientTransfer(
            &FileSystemClient::writeFinished,
            [&](FtpClient& client) {
                return client.write(QStringLiteral("/up_client.bin"), &source, 0);
            },
            &seconds, &cpu, &stall);
        if (!ok || fs::file_size(side().media() / "up_client.bin") != kBigBytes)
            state.SkipWithError("upload failed");
        state.SetIterationTime(seconds);
        total += seconds;
    }
    transferCounters(state, total, cpu, stall);
}

void BM_ClientList(benchmark::State& state) {
    setUp(state);
    const QString folder = QStringLiteral("/many%1k").arg(state.range(0) / 1000);
    double cpu = 0.0, stall = 0.0;
    qsizetype entries = 0;
    for (auto _ : state) {
        bool finished = false;
        const double seconds = secondsOf(
            [&] {
                const std::unique_ptr<FtpClient> client = loggedInClient(&stall);
                QObject::connect(
                    client.get(), &FileSystemClient::listFinished,
                    [&](const QString&, const QList<ClientFileSystemInfo>& result, bool) {
                        finished = true;
                        entries = result.size();
                    });
                client->list(folder);
                stall = std::max(stall, runUntil([&] { return finished; }));
            },
            &cpu);
        state.SetIterationTime(seconds);
    }
    // "." and ".." besides the files.
    if (entries < state.range(0))
        state.SkipWithError("the listing was cut short");
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
    state.counters["gui_stall_ms"] = stall;
}

void runPeer(benchmark::State& state, const std::string& command, bool transfer) {
    setUp(state);
    double total = 0.0, cpu = 0.0;
    for (auto _ : state) {
        int status = 0;
        const double seconds =
            secondsOf([&] { status = testing::runCommand(command).status; }, &cpu, RUSAGE_CHILDREN);
        if (status != 0)
            state.SkipWithError(("peer failed: " + command).c_str());
        state.SetIterationTime(seconds);
        total += seconds;
    }
    if (transfer)
        transferCounters(state, total, cpu, 0.0);
    else
        state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
}

void BM_CurlDownload1GiB(benchmark::State& state) {
    runPeer(state,
            "curl -s -o '" + (side().local() / "curl.bin").string() + "' " + side().url("big.bin"),
            true);
}
void BM_LftpDownload1GiB(benchmark::State& state) {
    runPeer(state, side().lftp("get /big.bin -o '" + (side().local() / "lftp.bin").string() + "'"),
            true);
}
void BM_CurlUpload1GiB(benchmark::State& state) {
    runPeer(state,
            "curl -s -T '" + (side().local() / "up.bin").string() + "' " +
                side().url("up_curl.bin"),
            true);
}
void BM_LftpUpload1GiB(benchmark::State& state) {
    runPeer(state,
            side().lftp("put '" + (side().local() / "up.bin").string() + "' -o /up_lftp.bin"),
            true);
}
void BM_CurlList(benchmark::State& state) {
    runPeer(state,
            "curl -s -o /dev/null " +
                side().url("many" + std::to_string(state.range(0) / 1000) + "k/"),
            false);
}
void BM_LftpList(benchmark::State& state) {
    runPeer(state, side().lftp("cls -1 /many" + std::to_string(state.range(0) / 1000) + "k/"),
            false);
    // The peer's own count, so that both sides are seen to list the same.
    std::string count = side().lftp("cls -1 /many" + std::to_string(state.range(0) / 1000) + "k/");
    count.replace(count.rfind(">/dev/null"), std::string(">/dev/null").size(), "| wc -l");
    const auto listed = testing::commandOutput(count);
    if (listed)
        state.counters["entries"] = std::stod(*listed);
}

#define TRANSFER(name)                                                                             \
    BENCHMARK(name)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2)
TRANSFER(BM_ClientDownload1GiB);
TRANSFER(BM_CurlDownload1GiB);
TRANSFER(BM_LftpDownload1GiB);
TRANSFER(BM_ClientUpload1GiB);
TRANSFER(BM_CurlUpload1GiB);
TRANSFER(BM_LftpUpload1GiB);
#define LISTING(name)                                                                              \
    BENCHMARK(name)                                                                                \
        ->UseManualTime()                                                                          \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Iterations(3)                                                                            \
        ->Arg(10000)                                                                               \
        ->Arg(50000)
LISTING(BM_ClientList);
LISTING(BM_CurlList);
LISTING(BM_LftpList);

} // namespace

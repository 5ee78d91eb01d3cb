// Folder trees between the local disk and pure-ftpd through the operation factory's folder
// operations (one sub-operation per entry, each started as soon as the one before has stopped)
// beside lftp's `mirror -R`, `mirror` and `rm -r` of the same tree against the same server, in
// the same run: 1,000 files of 4 KiB in a three-level tree (10 folders of 10 folders of 10
// files), uploaded, downloaded and removed. Each side does the same work inside its clock: lftp
// starts, logs in, works and quits; ours makes the server's file system, which connects and
// logs in, lists the server's root where it needs the folder's type (as the FILES page has
// before a drag), works, and is gone again. Everything lives under a temporary folder, removed
// at the end. Needs root (pure-ftpd locks its sessions into the folder).
//   build/bin/bench_directory_transfer --benchmark_repetitions=3 \
//       --benchmark_report_aggregates_only=true
// Counters: files_per_s. Read as ratios: compare the medians of ours and lftp's.
#include "common/filesystem/localfilesystem.h"
#include "common/filesystem/serverfilesystem.h"
#include "common/files/operationfactory.h"
#include "common/files/runnableoperation.h"
#include "common/ftp/clientfactory.h"
#include "support/command_output.h"
#include "support/ftp_server_process.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>
#include <QtNetwork/QTcpServer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace tessarine;
namespace fs = std::filesystem;

constexpr int kFanOut = 10;
constexpr int kFiles = kFanOut * kFanOut * kFanOut;
const char* const kUser = "lorbanet";
const char* const kPassword = "galvorin";

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "bench_directory_transfer";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

uint16_t freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class Side {
public:
    Side() : root_(fs::temp_directory_path() / ("glim_bench_dirs_" + std::to_string(getpid()))) {
        fs::remove_all(root_);
        fs::create_directories(media());
        fs::create_directories(local());
        const std::string block(4096, 'm');
        for (int a = 0; a < kFanOut; ++a)
            for (int b = 0; b < kFanOut; ++b) {
                const fs::path folder =
                    tree() / ("a" + std::to_string(a)) / ("b" + std::to_string(b));
                fs::create_directories(folder);
                for (int c = 0; c < kFanOut; ++c)
                    std::ofstream(folder / ("clip_" + std::to_string(c) + ".mov")) << block;
            }
        server_ = std::make_unique<testing::FtpServerProcess>(
            media().string(), (root_ / "state").string(),
            std::vector<std::string>{"--port", std::to_string(freePort())});
    }
    ~Side() {
        server_.reset();
        fs::remove_all(root_);
    }

    bool ready() const { return server_->ready(); }
    uint16_t port() const { return server_->port(); }
    fs::path media() const { return root_ / "media"; }
    fs::path local() const { return root_ / "local"; }
    // The source tree on the local disk.
    fs::path tree() const { return root_ / "tree"; }
    bool lftp(const std::string& commands) const {
        return testing::runCommand(
                   "lftp -c \"set net:max-retries 1; set xfer:clobber on; open -u " +
                   std::string(kUser) + "," + kPassword + " ftp://127.0.0.1:" +
                   std::to_string(port()) + "; " + commands + "\" >/dev/null 2>&1")
                   .status == 0;
    }

private:
    fs::path root_;
    std::unique_ptr<testing::FtpServerProcess> server_;
};

Side& side() {
    static Side instance;
    return instance;
}

void runUntil(const std::function<bool()>& done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// What one run of ours needs: the server's file system is made, and logged in, for each run.
class Files {
public:
    // The server's file system, connected and logged in.
    std::unique_ptr<ServerFileSystem> loggedIn() {
        auto server = std::make_unique<ServerFileSystem>(
            QUrl(QStringLiteral("ftp://127.0.0.1:%1").arg(side().port())), &clients);
        server->setUsername(QString::fromLatin1(kUser));
        server->setPassword(QString::fromLatin1(kPassword));
        server->connectToServer();
        runUntil([&] { return server->isConnectedToServer() && server->isReady(); });
        return server;
    }
    // Lists the server's root until the folder shows.
    static void learn(ServerFileSystem& server, const QString& folder) {
        runUntil([&] {
            QList<FileSystemDirectory> folders;
            server.getDirectories(QStringLiteral("/"), folders);
            return server.getType(folder) == FileSystem::Directory;
        });
    }
    static bool runToEnd(const OperationPtr& made) {
        const auto operation = made.objectCast<RunnableOperation>();
        if (!operation)
            return false;
        operation->run();
        runUntil([&] { return operation->hasFinished(); });
        return operation->state() == RunnableOperation::Passed;
    }

    ClientFactory clients;
    LocalFileSystem disk;
    OperationFactory factory;
};

Files& files() {
    static Files instance;
    return instance;
}

bool setUp(benchmark::State& state) {
    application();
    QLoggingCategory::setFilterRules(QStringLiteral("files.*.debug=false\nfiles.*.info=false"));
    if (!side().ready()) {
        state.SkipWithError("pure-ftpd did not start (root needed)");
        return false;
    }
    return true;
}

double secondsOf(const std::function<bool()>& work, bool* passed) {
    const auto start = std::chrono::steady_clock::now();
    *passed = work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void counters(benchmark::State& state, double seconds) {
    state.SetIterationTime(seconds);
    state.counters["files_per_s"] = kFiles / seconds;
}

void clearServer() { fs::remove_all(side().media() / "tree"); }

// The files below a folder, hidden ones too: each run must move all of them, and no more.
int fileCount(const fs::path& folder) {
    if (!fs::exists(folder))
        return 0;
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        count += entry.is_regular_file() ? 1 : 0;
    return count;
}

// Puts the tree on the server, as the upload leaves it, for the download and the removal.
void seedServer() {
    clearServer();
    fs::copy(side().tree(), side().media() / "tree", fs::copy_options::recursive);
    testing::runCommand("chown -R nobody '" + (side().media() / "tree").string() + "'");
}

void BM_OursUpload(benchmark::State& state) {
    if (!setUp(state))
        return;
    for (auto _ : state) {
        clearServer();
        Files& f = files();
        bool passed = false;
        const double seconds = secondsOf(
            [&] {
                const std::unique_ptr<ServerFileSystem> server = f.loggedIn();
                return Files::runToEnd(f.factory.createCopyOperation(
                    {&f.disk, QString::fromStdString(side().tree().string())},
                    {server.get(), QStringLiteral("/")}));
            },
            &passed);
        if (fileCount(side().media() / "tree") != kFiles)
            passed = false;
        if (!passed)
            state.SkipWithError("upload failed");
        counters(state, seconds);
    }
}

void BM_LftpMirrorUpload(benchmark::State& state) {
    if (!setUp(state))
        return;
    for (auto _ : state) {
        clearServer();
        bool passed = false;
        const double seconds = secondsOf(
            [&] { return side().lftp("mirror -R '" + side().tree().string() + "' /tree"); },
            &passed);
        if (fileCount(side().media() / "tree") != kFiles)
            passed = false;
        if (!passed)
            state.SkipWithError("lftp failed");
        counters(state, seconds);
    }
}

void BM_OursDownload(benchmark::State& state) {
    if (!setUp(state))
        return;
    for (auto _ : state) {
        seedServer();
        fs::remove_all(side().local());
        fs::create_directories(side().local());
        Files& f = files();
        bool passed = false;
        const double seconds = secondsOf(
            [&] {
                const std::unique_ptr<ServerFileSystem> server = f.loggedIn();
                Files::learn(*server, QStringLiteral("/tree/"));
                return Files::runToEnd(f.factory.createCopyOperation(
                    {server.get(), QStringLiteral("/tree/")},
                    {&f.disk, QString::fromStdString(side().local().string())}));
            },
            &passed);
        if (fileCount(side().local() / "tree") != kFiles)
            passed = false;
        if (!passed)
            state.SkipWithError("download failed");
        counters(state, seconds);
    }
}

void BM_LftpMirrorDownload(benchmark::State& state) {
    if (!setUp(state))
        return;
    for (auto _ : state) {
        seedServer();
        fs::remove_all(side().local());
        fs::create_directories(side().local());
        bool passed = false;
        const double seconds = secondsOf(
            [&] {
                return side().lftp("mirror /tree '" + (side().local() / "tree").string() + "'");
            },
            &passed);
        if (fileCount(side().local() / "tree") != kFiles)
            passed = false;
        if (!passed)
            state.SkipWithError("lftp failed");
        counters(state, seconds);
    }
}

void BM_OursRemove(benchmark::State& state) {
    if (!setUp(state))
        return;
    for (auto _ : state) {
        seedServer();
        Files& f = files();
        bool passed = false;
        const double seconds = secondsOf(
            [&] {
                const std::unique_ptr<ServerFileSystem> server = f.loggedIn();
                Files::learn(*server, QStringLiteral("/tree/"));
                return Files::runToEnd(
                    f.factory.createRemoveOperation({server.get(), QStringLiteral("/tree/")}));
            },
            &passed);
        if (!passed || fs::exists(side().media() / "tree"))
            state.SkipWithError("removal failed");
        counters(state, seconds);
    }
}

void BM_LftpRemove(benchmark::State& state) {
    if (!setUp(state))
        return;
    for (auto _ : state) {
        seedServer();
        bool passed = false;
        const double seconds = secondsOf([&] { return side().lftp("rm -r /tree"); }, &passed);
        if (!passed || fs::exists(side().media() / "tree"))
            state.SkipWithError("lftp failed");
        counters(state, seconds);
    }
}

BENCHMARK(BM_OursUpload)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_LftpMirrorUpload)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_OursDownload)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_LftpMirrorDownload)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_OursRemove)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_LftpRemove)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

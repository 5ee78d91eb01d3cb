// A folder of numbered empty frame files dropped on a collection slot, from the drop to the
// drop being ready (listing, sequence analysis, matching the frames to the listing), on the
// local disk, for 1,000, 10,000 and 100,000 frames. Beside it in the same run:
// - the listing alone through the same reader, so that the work after listing is the
//   difference of the two (counter cpu_s: the process's CPU seconds per drop, the listing's
//   worker included);
// - the matching of frames to the listing as first specified, every equal entry removed from
//   the list frame by frame (quadratic: not run at 100,000), beside the counted matching the
//   drop does.
// The same drop and listing over FTP (the server file system, pure-ftpd on 127.0.0.1) for
// 1,000 and 10,000 frames: pure-ftpd lists at most 10,000 names a folder, "." and ".." among
// them, so the larger folder lists as 9,998 frames (and 100,000 cannot be listed whole).
// Peak memory of the process so far is the counter peak_rss_MiB.
//   build/bin/bench_media_drop --benchmark_min_time=0.2   (root for the FTP pair)
#include "common/filesystem/asyncfilesystemreader.h"
#include "common/filesystem/localfilesystem.h"
#include "common/filesystem/pathutils.h"
#include "common/filesystem/serverfilesystem.h"
#include "common/ftp/filesystemclient.h"
#include "common/ftp/ftpclient.h"
#include "support/ftp_server_process.h"
#include "common/mediaimport/imagesequencecreator.h"
#include "common/mediaimport/mediadrop.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>

#include <filesystem>
#include <fstream>
#include <map>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace tessarine;
namespace fs = std::filesystem;

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "bench_media_drop";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static const bool quiet = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.warning=false"));
        return true;
    }();
    (void)quiet;
    return app;
}

// Folders of frames, made once per size and removed when the run ends.
class FrameFolders {
public:
    ~FrameFolders() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    QString folder(int frames) {
        auto found = made_.find(frames);
        if (found != made_.end())
            return found->second;
        const fs::path path = root_ / std::to_string(frames);
        fs::create_directories(path);
        for (int frame = 1; frame <= frames; ++frame)
            std::ofstream(path / frameName(frame));
        return made_[frames] = QString::fromStdString(path.string());
    }
    static std::string frameName(int frame) {
        std::string number = std::to_string(frame);
        return "frame_" + std::string(6 - std::min<size_t>(6, number.size()), '0') + number +
               ".png";
    }

private:
    fs::path root_ = fs::temp_directory_path() / ("bench_media_drop_" + std::to_string(getpid()));
    std::map<int, QString> made_;
};

FrameFolders& folders() {
    static FrameFolders made;
    return made;
}

// Lists the folder through a drop's reader, as a drop does, and tells how many entries came.
qsizetype listFolder(FileSystem& fileSystem, const QString& folder) {
    AsyncFileSystemReader reader;
    reader.setFileSystem(&fileSystem);
    reader.setSearchDepth(1);
    reader.addCachePaths({folder});
    QEventLoop loop;
    QObject::connect(&reader, &AsyncFileSystemReader::isCachingChanged, &loop, [&] {
        if (!reader.isCaching())
            loop.quit();
    });
    reader.startCaching();
    loop.exec();
    return reader.getFileSystemPaths(folder).size();
}

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void reportPeak(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024.0;
}

void BM_DropToReady(benchmark::State& state) {
    application();
    const int frames = int(state.range(0));
    const QString folder = folders().folder(frames);
    LocalFileSystem local;
    ImageSequenceCreator creator(nullptr, nullptr);
    double cpu = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        MediaDrop drop(&creator, 1, 1);
        QEventLoop loop;
        QObject::connect(&drop, &MediaDrop::isReadyChanged, &loop, &QEventLoop::quit);
        drop.requestAsynchronously(images::RequestPath{folder, FileSystem::Directory}, &local);
        loop.exec();
        cpu += processCpuSeconds() - before;
        if (drop.imageSequences().size() != 1 ||
            drop.imageResults().first().stillImages.size() != frames)
            state.SkipWithError("the folder did not become one sequence of every frame");
    }
    state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    reportPeak(state);
}

void BM_ListingAlone(benchmark::State& state) {
    application();
    const int frames = int(state.range(0));
    const QString folder = folders().folder(frames) + QLatin1Char('/');
    LocalFileSystem local;
    double cpu = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        benchmark::DoNotOptimize(listFolder(local, folder));
        cpu += processCpuSeconds() - before;
    }
    state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    reportPeak(state);
}

QStringList listedFrames(int frames, const QString& folder) {
    QStringList listed;
    listed.reserve(frames);
    for (int frame = 1; frame <= frames; ++frame)
        listed << joinPath(folder, QString::fromStdString(FrameFolders::frameName(frame)));
    return listed;
}

// As first specified: each frame removed from the list wherever it stands, one scan a frame.
void BM_FrameRemovalSpecified(benchmark::State& state) {
    const int frames = int(state.range(0));
    const QStringList listed = listedFrames(frames, QStringLiteral("/f"));
    for (auto _ : state) {
        QStringList all = listed;
        int stills = 0;
        for (const QString& frame : listed)
            stills += all.removeAll(frame) == 1;
        benchmark::DoNotOptimize(stills);
    }
    reportPeak(state);
}

// As the drop does it: occurrences counted once, each frame looked up and taken out.
void BM_FrameRemovalCounted(benchmark::State& state) {
    const int frames = int(state.range(0));
    const QStringList listed = listedFrames(frames, QStringLiteral("/f"));
    for (auto _ : state) {
        QHash<QString, int> occurrences;
        occurrences.reserve(listed.size());
        for (const QString& path : listed)
            ++occurrences[path];
        int stills = 0;
        for (const QString& frame : listed) {
            auto found = occurrences.find(frame);
            if (found == occurrences.end() || found.value() == 0)
                continue;
            stills += found.value() == 1;
            found.value() = 0;
        }
        QStringList remaining;
        for (const QString& path : listed)
            if (occurrences.value(path) != 0)
                remaining << path;
        benchmark::DoNotOptimize(stills);
        benchmark::DoNotOptimize(remaining.size());
    }
    reportPeak(state);
}

// pure-ftpd serving folders of 1,000 and 10,000 frames; one server file system logged in for
// the run, its clock a minute later at each listing so that no drop finds the listing cached.
const int kFtpFrameCounts[] = {1000, 10000};

class FtpSide {
public:
    FtpSide() {
        fs::remove_all(root_);
        for (int frames : kFtpFrameCounts) {
            const fs::path folder = root_ / "media" / ("frames" + std::to_string(frames));
            fs::create_directories(folder);
            for (int frame = 1; frame <= frames; ++frame)
                std::ofstream(folder / FrameFolders::frameName(frame));
        }
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const uint16_t port = probe.serverPort();
        probe.close();
        server_ = std::make_unique<testing::FtpServerProcess>(
            (root_ / "media").string(), (root_ / "state").string(),
            std::vector<std::string>{"--port", std::to_string(port)});
    }
    ~FtpSide() {
        server_.reset();
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    bool ready() const { return server_->ready(); }
    uint16_t port() const { return server_->port(); }

private:
    fs::path root_ =
        fs::temp_directory_path() / ("bench_media_drop_ftp_" + std::to_string(getpid()));
    std::unique_ptr<testing::FtpServerProcess> server_;
};

FtpSide& ftpSide() {
    static FtpSide side;
    return side;
}

class FtpFactory : public AbstractClientFactory {
public:
    QSharedPointer<FileSystemClient> createFtpClient() override {
        return QSharedPointer<FtpClient>::create();
    }
};

struct ConnectedServer {
    ConnectedServer()
        : fileSystem(QUrl(QStringLiteral("ftp://127.0.0.1:%1").arg(ftpSide().port())), &factory) {
        fileSystem.setClock([this] { return now; });
        fileSystem.setUsername(QStringLiteral("lorbanet"));
        fileSystem.setPassword(QStringLiteral("galvorin"));
        fileSystem.connectToServer();
        while (!fileSystem.isConnectedToServer() || fileSystem.isLoading())
            application().processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    FtpFactory factory;
    QDateTime now = QDateTime::currentDateTime();
    ServerFileSystem fileSystem;
};

ConnectedServer* connectedServer(benchmark::State& state) {
    application();
    if (!ftpSide().ready()) {
        state.SkipWithError("pure-ftpd did not start (root needed)");
        return nullptr;
    }
    static ConnectedServer server;
    return &server;
}

// pure-ftpd's listing limit: "." and ".." take two of its 10,000 names.
int listableFrames(int frames) { return std::min(frames, 9998); }

void BM_DropToReadyFtp(benchmark::State& state) {
    ConnectedServer* server = connectedServer(state);
    if (!server)
        return;
    const int frames = int(state.range(0));
    const QString folder = QStringLiteral("/frames%1").arg(frames);
    ImageSequenceCreator creator(nullptr, nullptr);
    double cpu = 0;
    for (auto _ : state) {
        server->now = server->now.addSecs(60);
        const double before = processCpuSeconds();
        MediaDrop drop(&creator, 1, 1);
        QEventLoop loop;
        QObject::connect(&drop, &MediaDrop::isReadyChanged, &loop, &QEventLoop::quit);
        drop.requestAsynchronously(images::RequestPath{folder, FileSystem::Directory},
                                   &server->fileSystem);
        loop.exec();
        cpu += processCpuSeconds() - before;
        if (drop.imageSequences().size() != 1 ||
            drop.imageResults().first().stillImages.size() != listableFrames(frames))
            state.SkipWithError("the folder did not become one sequence of every listed frame");
    }
    state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    reportPeak(state);
}

void BM_ListingAloneFtp(benchmark::State& state) {
    ConnectedServer* server = connectedServer(state);
    if (!server)
        return;
    const int frames = int(state.range(0));
    const QString folder = QStringLiteral("/frames%1/").arg(frames);
    double cpu = 0;
    qsizetype listed = 0;
    for (auto _ : state) {
        server->now = server->now.addSecs(60);
        const double before = processCpuSeconds();
        listed = listFolder(server->fileSystem, folder);
        cpu += processCpuSeconds() - before;
    }
    state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.counters["listed"] = double(listed);
    reportPeak(state);
}

BENCHMARK(BM_DropToReady)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ListingAlone)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DropToReadyFtp)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ListingAloneFtp)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameRemovalSpecified)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameRemovalCounted)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

} // namespace

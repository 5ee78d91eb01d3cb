// The server file system's listing cache and listings, beside what they replace or compete
// with, in the same run:
// - the type of a path among 50,000 cached entries (50 folders of 1,000): the index by normal
//   path beside the walk over every cached listing that normalises each entry;
// - a folder of 10,000 media files from the file system's request to its entries at hand
//   (through the FTP client and pure-ftpd on 127.0.0.1), beside `lftp cls` of the same folder
//   (pure-ftpd lists at most 10,000 names, "." and ".." included: both get 9,998);
// - the files model of a file browser over that folder: the time to its first rows and to the
//   end of its rows, with the file system's type look-ups and metadata requests counted.
// Needs root for the listing pair (pure-ftpd locks its sessions into the folder).
//   build/bin/bench_server_file_system
#include "common/files/filesmodel.h"
#include "common/filesystem/pathutils.h"
#include "common/filesystem/serverfilesystem.h"
#include "common/filesystem/serverlistingcache.h"
#include "common/ftp/ftpclient.h"
#include "support/command_output.h"
#include "support/ftp_server_process.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>
#include <QtNetwork/QTcpServer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

using namespace tessarine;
namespace fs = std::filesystem;

constexpr int kFolders = 50;
constexpr int kEntriesPerFolder = 1000;
constexpr int kListedFiles = 10000;
const char* const kUser = "lorbanet";
const char* const kPassword = "galvorin";

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "bench_server_file_system";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// 50 folders of 1,000 entries each, as the FTP client lists them.
const ServerListingCache& filledCache() {
    static const ServerListingCache cache = [] {
        ServerListingCache filled;
        const QDateTime now = QDateTime::currentDateTime();
        for (int folder = 0; folder < kFolders; ++folder) {
            const QString path =
                QStringLiteral("/media/folder_%1/").arg(folder, 2, 10, QLatin1Char('0'));
            QList<ClientFileSystemInfo> entries;
            entries.reserve(kEntriesPerFolder);
            for (int i = 0; i < kEntriesPerFolder; ++i) {
                const QString name = QStringLiteral("clip_%1.mov").arg(i);
                entries.append({ClientFileSystemType::File, name, path + name, 1000, false});
            }
            filled.store(path, now, std::move(entries));
        }
        return filled;
    }();
    return cache;
}

// The asked paths: one in the last folder (the walk's near-worst case) and one never listed.
const QString& askedPath(int which) {
    static const QString inLastFolder = QStringLiteral("/media/folder_49/./clip_999.mov");
    static const QString missing = QStringLiteral("/media/folder_12/missing.mov");
    return which == 0 ? inLastFolder : missing;
}

FileSystem::ItemType typeOf(ClientFileSystemType type) {
    return type == ClientFileSystemType::File        ? FileSystem::File
           : type == ClientFileSystemType::Directory ? FileSystem::Directory
                                                     : FileSystem::Unknown;
}

void BM_GetTypeIndexed(benchmark::State& state) {
    const ServerListingCache& cache = filledCache();
    const QString& path = askedPath(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ClientFileSystemType type = ClientFileSystemType::Unknown;
        const FileSystem::ItemType result =
            cache.findType(normalizedPath(path), &type) ? typeOf(type) : FileSystem::Unknown;
        benchmark::DoNotOptimize(result);
    }
    state.counters["entries"] = kFolders * kEntriesPerFolder;
}

// Every entry of every listing normalised and compared, in key order: the first match decides.
void BM_GetTypeWalk(benchmark::State& state) {
    const ServerListingCache& cache = filledCache();
    const QString& path = askedPath(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const QString normal = normalizedPath(path);
        FileSystem::ItemType result = FileSystem::Unknown;
        bool found = false;
        for (const DirectoryListingCache& listing : cache.listings()) {
            for (const ClientFileSystemInfo& entry : listing.entries)
                if (normalizedPath(entry.path) == normal) {
                    result = typeOf(entry.type);
                    found = true;
                    break;
                }
            if (found)
                break;
        }
        benchmark::DoNotOptimize(result);
    }
    state.counters["entries"] = kFolders * kEntriesPerFolder;
}

BENCHMARK(BM_GetTypeIndexed)->Arg(0)->Arg(1)->ArgName("missing");
BENCHMARK(BM_GetTypeWalk)->Arg(0)->Arg(1)->ArgName("missing")->Unit(benchmark::kMillisecond);

uint16_t freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// pure-ftpd serving a folder of 10,000 media files.
class ListingSide {
public:
    ListingSide()
        : root_(fs::temp_directory_path() / ("glim_bench_server_fs_" + std::to_string(getpid()))) {
        fs::remove_all(root_);
        fs::create_directories(root_ / "media" / "many10k");
        for (int i = 0; i < kListedFiles; ++i)
            std::ofstream(root_ / "media" / "many10k" / ("clip_" + std::to_string(i) + ".mov"));
        server_ = std::make_unique<testing::FtpServerProcess>(
            (root_ / "media").string(), (root_ / "state").string(),
            std::vector<std::string>{"--port", std::to_string(freePort())});
    }
    ~ListingSide() {
        server_.reset();
        fs::remove_all(root_);
    }
    bool ready() const { return server_->ready(); }
    uint16_t port() const { return server_->port(); }

private:
    fs::path root_;
    std::unique_ptr<testing::FtpServerProcess> server_;
};

ListingSide& side() {
    static ListingSide instance;
    return instance;
}

class FtpFactory : public AbstractClientFactory {
public:
    QSharedPointer<FileSystemClient> createFtpClient() override {
        return QSharedPointer<FtpClient>::create();
    }
};

// The server file system, counting what the files model asks of it.
class CountingServerFileSystem : public ServerFileSystem {
public:
    using ServerFileSystem::ServerFileSystem;
    ItemType getType(QString path) override {
        ++typeCalls;
        return ServerFileSystem::getType(path);
    }
    bool requestMetadata(QString filePath, FileMetadata& result) override {
        ++metadataRequests;
        return ServerFileSystem::requestMetadata(filePath, result);
    }
    qint64 typeCalls = 0;
    qint64 metadataRequests = 0;
};

// One server file system, connected, kept for the run; its clock moves a minute per listing so
// that every request finds the cache stale.
struct ConnectedFileSystem {
    ConnectedFileSystem()
        : fileSystem(QUrl(QStringLiteral("ftp://127.0.0.1:%1").arg(side().port())), &factory) {
        fileSystem.setClock([this] { return now; });
        fileSystem.setUsername(QString::fromLatin1(kUser));
        fileSystem.setPassword(QString::fromLatin1(kPassword));
        fileSystem.connectToServer();
        runUntil([this] { return fileSystem.isConnectedToServer() && !fileSystem.isLoading(); });
    }
    template <typename Done>
    void runUntil(Done done) {
        while (!done())
            application().processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    FtpFactory factory;
    QDateTime now = QDateTime::currentDateTime();
    CountingServerFileSystem fileSystem;
};

ConnectedFileSystem& connected() {
    static ConnectedFileSystem instance;
    return instance;
}

bool setUp(benchmark::State& state) {
    application();
    QLoggingCategory::setFilterRules(QStringLiteral("files.*.debug=false\ndefault.warning=false"));
    if (!side().ready()) {
        state.SkipWithError("pure-ftpd did not start (root needed)");
        return false;
    }
    return true;
}

void BM_ServerFileSystemList10k(benchmark::State& state) {
    if (!setUp(state))
        return;
    ConnectedFileSystem& server = connected();
    const QString folder = QStringLiteral("/many10k");
    qsizetype entries = 0;
    for (auto _ : state) {
        server.now = server.now.addSecs(60);
        bool changed = false;
        auto connection = QObject::connect(&server.fileSystem, &FileSystem::directoryChanged,
                                           [&] { changed = true; });
        const auto start = std::chrono::steady_clock::now();
        QList<FileSystemFile> files;
        server.fileSystem.getFiles(folder, files);
        server.runUntil([&] { return changed; });
        server.fileSystem.getFiles(folder, files);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        QObject::disconnect(connection);
        entries = files.size();
        state.SetIterationTime(seconds);
        server.runUntil([&] { return !server.fileSystem.isLoading(); });
    }
    // pure-ftpd answers at most 10,000 names a listing, "." and ".." among them: lftp sees
    // as many.
    if (entries == 0)
        state.SkipWithError("the listing came back empty");
    state.counters["entries"] = static_cast<double>(entries);
}

// A new files model on the folder, as a browser opening it: its first batch of rows once the
// listing has come, then every row, fetched as a view scrolls to the end. Cold (argument 0): a
// new file system logs in and lists, as lftp does at each run. Warm (argument 1): the connected
// file system answers from its listing cache and refreshes it behind.
void BM_FilesModel10k(benchmark::State& state) {
    if (!setUp(state))
        return;
    const bool warm = state.range(0) == 1;
    using Clock = std::chrono::steady_clock;
    double firstRows = 0.0;
    qint64 rows = 0;
    qint64 typeCalls = 0;
    qint64 metadataRequests = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::unique_ptr<ConnectedFileSystem> fresh;
        if (!warm)
            fresh = std::make_unique<ConnectedFileSystem>();
        ConnectedFileSystem& server = warm ? connected() : *fresh;
        server.fileSystem.typeCalls = 0;
        server.fileSystem.metadataRequests = 0;
        FilesModel model(&server.fileSystem, QStringLiteral("/many10k"));
        server.runUntil([&] { return model.canFetchMore(QModelIndex()); });
        model.fetchMore(QModelIndex());
        firstRows += std::chrono::duration<double>(Clock::now() - start).count();
        while (model.canFetchMore(QModelIndex()))
            model.fetchMore(QModelIndex());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        rows = model.rowCount();
        typeCalls = server.fileSystem.typeCalls;
        metadataRequests = server.fileSystem.metadataRequests;
        server.runUntil([&] { return !server.fileSystem.isLoading(); });
    }
    if (rows == 0)
        state.SkipWithError("the model stayed empty");
    state.counters["first_rows_ms"] =
        benchmark::Counter(firstRows * 1000.0, benchmark::Counter::kAvgIterations);
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["getType"] = static_cast<double>(typeCalls);
    state.counters["metadata"] = static_cast<double>(metadataRequests);
}

void BM_LftpCls10k(benchmark::State& state) {
    if (!setUp(state))
        return;
    const std::string command =
        "lftp -c \"set net:max-retries 1; open -u " + std::string(kUser) + "," + kPassword +
        " ftp://127.0.0.1:" + std::to_string(side().port()) + "; cls -1 /many10k\"";
    std::size_t lines = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const testing::CommandResult result = testing::runCommand(command);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result.status != 0)
            state.SkipWithError("lftp failed");
        lines =
            static_cast<std::size_t>(std::count(result.output.begin(), result.output.end(), '\n'));
        state.SetIterationTime(seconds);
    }
    state.counters["entries"] = static_cast<double>(lines);
}

BENCHMARK(BM_ServerFileSystemList10k)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilesModel10k)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("warm")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LftpCls10k)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

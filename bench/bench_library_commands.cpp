// The media library commands, each beside a peer in the same run:
//   - init of renaming a playlist and of adding media to a playlist over a library of 1,000
//     playlists of 1,000 entries, beside nlohmann::json::diff of the same playlists section
//     before and after the same edit (the documents made beforehand, the difference alone),
//     and of the edited playlist alone;
//   - undo and redo of 1,000 renames against the loopback server, one library request at a
//     time through the session's queue, until the replica shows the last one, beside the same
//     1,000 patches sent one after another on raw connections.
//   build/bin/bench_library_commands --benchmark_min_time=0.5
// The run enters a network namespace of its own (root).
#include <benchmark/benchmark.h>

#include "common/commands/playlistcommands.h"
#include "common/commands/playlistentrycommands.h"
#include "common/medialibrary/medialibraryapi.h"
#include "common/session/session.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/media/media_library.h"

#include "loopback/loopback_clients.h"
#include "run_until.h"
#include "support/loopback_server_process.h"
#include "support/network_namespace.h"
#include "support/temp_dir.h"

#include <nlohmann/json.hpp>

#include <QtCore/QLoggingCategory>
#include <QtGui/QGuiApplication>
#include <QtGui/QUndoStack>
#include <QtNetwork/QNetworkAccessManager>

#include <cstdio>
#include <memory>

namespace {

using namespace tessarine;

constexpr int kPlaylists = 1000;
constexpr int kEntries = 1000;
constexpr int kCommands = 1000;

using tessarine::bench::runUntil;

Session* session() {
    static Session* instance = [] {
        auto* made = new Session();
        Session::initializeWith(made);
        return made;
    }();
    return instance;
}

// 1,000 playlists of 1,000 entries each.
const MediaLibrary& largeLibrary() {
    static Ref<MediaLibrary> library = [] {
        Ref<MediaLibrary> made(new MediaLibrary);
        for (int p = 1; p <= kPlaylists; ++p) {
            Playlist::Entries entries;
            for (int e = 0; e < kEntries; ++e)
                entries.emplace(EntryAddress(e + 1, 0),
                                PlaylistEntry("core://collections/1/slots/" + std::to_string(e % 255 + 1),
                                              EndAction::next, TransitionType::crossfade, 1.0));
            made->playlists.insert(p, Playlist("Playlist " + std::to_string(p), std::move(entries)));
        }
        return made;
    }();
    return *library;
}

void BM_RenamePlaylist_Init(benchmark::State& state) {
    session();
    const MediaLibrary& library = largeLibrary();
    int round = 0;
    for (auto _ : state) {
        RenamePlaylistCommand command;
        if (!command.init(library, 500, QString("Renamed %1").arg(++round)))
            state.SkipWithError("init failed");
        benchmark::DoNotOptimize(command.redoPatch().size());
    }
}
BENCHMARK(BM_RenamePlaylist_Init)->Unit(benchmark::kMillisecond);

void BM_AddMediaToPlaylist_Init(benchmark::State& state) {
    session();
    const MediaLibrary& library = largeLibrary();
    const QList<QString> urls{"core://collections/1/slots/1", "core://collections/1/slots/2",
                              "core://collections/1/slots/3"};
    for (auto _ : state) {
        AddMediaToPlaylistCommand command;
        if (!command.init(library, 500, AddMediaToPlaylistCommand::InsertAfter, EntryAddress(500, 0),
                          urls))
            state.SkipWithError("init failed");
        benchmark::DoNotOptimize(command.redoPatch().size());
    }
}
BENCHMARK(BM_AddMediaToPlaylist_Init)->Unit(benchmark::kMillisecond);

// The playlists section before and after an edit of playlist 500, as nlohmann documents.
struct SectionPair {
    nlohmann::json before;
    nlohmann::json after;
};

SectionPair sections(bool rename) {
    const nlohmann::json before =
        nlohmann::json::parse(largeLibrary().playlists.toJson().toString(false));
    nlohmann::json after = before;
    if (rename) {
        after["500"]["name"] = "Renamed";
    } else {
        const nlohmann::json entry = before["500"]["entries"]["500.0"];
        for (const char* address : {"500.100", "500.200", "500.300"})
            after["500"]["entries"][address] = entry;
    }
    return {before, after};
}

void BM_NlohmannDiff_RenamePlaylist(benchmark::State& state) {
    static const SectionPair pair = sections(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::diff(pair.before, pair.after).size());
}
BENCHMARK(BM_NlohmannDiff_RenamePlaylist)->Unit(benchmark::kMillisecond);

void BM_NlohmannDiff_AddMediaToPlaylist(benchmark::State& state) {
    static const SectionPair pair = sections(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::diff(pair.before, pair.after).size());
}
BENCHMARK(BM_NlohmannDiff_AddMediaToPlaylist)->Unit(benchmark::kMillisecond);

// The same edits diffed on playlist 500 alone, what the commands compare.
void BM_NlohmannDiff_RenameOnePlaylist(benchmark::State& state) {
    static const SectionPair pair = sections(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::diff(pair.before["500"], pair.after["500"]).size());
}
BENCHMARK(BM_NlohmannDiff_RenameOnePlaylist)->Unit(benchmark::kMillisecond);

void BM_NlohmannDiff_AddMediaToOnePlaylist(benchmark::State& state) {
    static const SectionPair pair = sections(false);
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::diff(pair.before["500"], pair.after["500"]).size());
}
BENCHMARK(BM_NlohmannDiff_AddMediaToOnePlaylist)->Unit(benchmark::kMillisecond);

// The loopback server on free ports, its library one playlist, the session's client following
// it, and 1,000 renames of that playlist done.
struct ServerWithHistory {
    tessarine::testing::TempDir data;
    std::unique_ptr<tessarine::testing::LoopbackServerProcess> server;
    ServerWithHistory() {
        server = std::make_unique<tessarine::testing::LoopbackServerProcess>(
            data.file("server"), std::vector<std::string>{"--any-ports"});
        test::rawRequest(server->httpPort(), "POST", "/api/core/v1/medialibrary",
                         R"({"playlists": {"1": {"name": "n0", "entries": {}}}})");
        MediaLibraryApi* api = session()->getMediaLibraryApi();
        api->setConnection(QStringLiteral("127.0.0.1"), session()->getQNetworkAccessManager());
        api->setPort(server->httpPort());
        api->listenChanges();
        runUntil([&] { return api->isListening(); });
        api->requestMediaLibrary();
        runUntil([&] { return name() == "n0"; });
        for (int i = 1; i <= kCommands; ++i) {
            auto* command = new RenamePlaylistCommand();
            command->init(*session()->getMediaLibrary(), 1, QString("n%1").arg(i));
            session()->executeCommand(command);
            // Each rename is made from the replica as it will be, as the operator's would.
            runUntil([&] { return name() == "n" + std::to_string(i); });
        }
    }
    std::string name() const {
        const Playlist* playlist = session()->getMediaLibrary()->playlists.find(1);
        return playlist ? playlist->getName() : std::string();
    }
    static ServerWithHistory& get() {
        static ServerWithHistory instance;
        return instance;
    }
};

void BM_UndoRedo1000_LoopbackServer(benchmark::State& state) {
    ServerWithHistory& history = ServerWithHistory::get();
    QUndoStack* stack = session()->getQUndoStack();
    for (auto _ : state) {
        stack->setIndex(0);
        runUntil([&] { return history.name() == "n0"; });
        stack->setIndex(kCommands);
        runUntil([&] { return history.name() == "n" + std::to_string(kCommands); });
    }
    state.counters["requests"] = 2 * kCommands;
}
BENCHMARK(BM_UndoRedo1000_LoopbackServer)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same 2,000 patches, each sent once the one before was answered.
void BM_RawPatches2000_LoopbackServer(benchmark::State& state) {
    ServerWithHistory& history = ServerWithHistory::get();
    const uint16_t port = history.server->httpPort();
    auto rename = [&](int from, int to) {
        return "[{\"op\":\"replace\",\"path\":\"/playlists/1/name\",\"value\":\"n" + std::to_string(to) +
               "\"}]";
        (void)from;
    };
    for (auto _ : state) {
        for (int i = kCommands; i > 0; --i)
            test::rawRequest(port, "PATCH", "/api/core/v1/medialibrary", rename(i, i - 1));
        for (int i = 1; i <= kCommands; ++i)
            test::rawRequest(port, "PATCH", "/api/core/v1/medialibrary", rename(i - 1, i));
    }
    runUntil([&] { return history.name() == "n" + std::to_string(kCommands); });
}
BENCHMARK(BM_RawPatches2000_LoopbackServer)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    const std::string failure = tessarine::testing::enterNetworkNamespace();
    if (!failure.empty()) {
        std::fprintf(stderr, "bench_library_commands needs a network namespace of its own (root): %s\n",
                     failure.c_str());
        return 1;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

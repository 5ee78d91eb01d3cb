// The GUI mirrors of the media library: the media library provider's reset over a library of
// 255 full collections (65,025 slots), and the playlist provider taking one change of 10,000
// entries of one 10,000-entry playlist, each beside the SDK's own parse of the same library in
// the same run (the work that brought the library to the client in the first place).
#include "media_library_sample.h"

#include "common/media/medialibraryprovider.h"
#include "common/media/playlistprovider.h"
#include "common/medialibrary/medialibraryapi.h"

#include "glimvane/core/json.h"
#undef slots
#include "glimvane/media/media_library.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>

#include <memory>
#include <string>

namespace tessarine {
namespace {

constexpr int kCollections = 255;
constexpr int kSlots = 255;
constexpr int kEntries = 10000;

// One playlist of 10,000 entries over the slots of the first 40 collections.
Ref<MediaLibrary> playlistLibrary() {
    Ref<MediaLibrary> library(new MediaLibrary);
    for (int c = 1; c <= 40; ++c) {
        MediaCollection* collection = library->collections.findOrCreate(c);
        for (int s = 1; s <= kSlots; ++s)
            collection->insertMediaSlot(s, bench::sampleSlot(c, s), true);
    }
    Playlist playlist("Long show", {});
    for (int i = 0; i < kEntries; ++i) {
        const int c = 1 + (i / kSlots) % 40;
        const int s = 1 + i % kSlots;
        playlist.addEntry(EntryAddress(i + 1, 0),
                          PlaylistEntry("core://collections/" + std::to_string(c) + "/slots/" +
                                            std::to_string(s),
                                        EndAction::next, TransitionType::crossfade, 0.5));
    }
    library->playlists.insert(1, std::move(playlist));
    return library;
}

const std::string& textOf(const Ref<MediaLibrary>& library, std::string& cache) {
    if (cache.empty())
        cache = library->toJson().toString();
    return cache;
}

const Ref<MediaLibrary>& sharedFullLibrary() {
    static const Ref<MediaLibrary> library = bench::fullLibrary();
    return library;
}

const Ref<MediaLibrary>& sharedPlaylistLibrary() {
    static const Ref<MediaLibrary> library = playlistLibrary();
    return library;
}

void BM_Sdk_ParseFullLibrary(benchmark::State& state) {
    static std::string text;
    textOf(sharedFullLibrary(), text);
    for (auto _ : state) {
        Ref<MediaLibrary> read(new MediaLibrary);
        benchmark::DoNotOptimize(read->parseJsonText(text));
    }
    state.counters["slots"] = kCollections * kSlots;
}
BENCHMARK(BM_Sdk_ParseFullLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);

// A provider made afresh and reset: every slot object, its adjustment objects and its patcher
// are made.
void BM_Provider_FirstResetFullLibrary(benchmark::State& state) {
    const Ref<MediaLibrary>& library = sharedFullLibrary();
    for (auto _ : state) {
        auto provider = std::make_unique<MediaLibraryProvider>(library);
        provider->onReset();
        benchmark::DoNotOptimize(provider->slot(SlotIdentifier{255, 255}));
        // The provider's teardown is not part of a reset.
        state.PauseTiming();
        provider.reset();
        state.ResumeTiming();
    }
    state.counters["slots"] = kCollections * kSlots;
}
BENCHMARK(BM_Provider_FirstResetFullLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);

// A reset over objects that exist: each is updated in place, nothing changes.
void BM_Provider_RepeatResetFullLibrary(benchmark::State& state) {
    const Ref<MediaLibrary>& library = sharedFullLibrary();
    MediaLibraryProvider provider(library);
    provider.onReset();
    for (auto _ : state)
        provider.onReset();
    state.counters["slots"] = kCollections * kSlots;
}
BENCHMARK(BM_Provider_RepeatResetFullLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Sdk_ParsePlaylistLibrary(benchmark::State& state) {
    static std::string text;
    textOf(sharedPlaylistLibrary(), text);
    for (auto _ : state) {
        Ref<MediaLibrary> read(new MediaLibrary);
        benchmark::DoNotOptimize(read->parseJsonText(text));
    }
    state.counters["entries"] = kEntries;
}
BENCHMARK(BM_Sdk_ParsePlaylistLibrary)->Unit(benchmark::kMillisecond)->Iterations(5);

// One change naming every entry of the playlist as changed.
void BM_PlaylistProvider_BatchOf10000EntryChanges(benchmark::State& state) {
    const Ref<MediaLibrary>& library = sharedPlaylistLibrary();
    MediaLibraryApi api(QString(), nullptr, library.get());
    MediaLibraryProvider collections(library);
    collections.onReset();
    PlaylistProvider playlists(&api, library, &collections);
    LibraryModifications batch;
    for (int i = 0; i < kEntries; ++i)
        batch.entryModifications.push_back({EntryIdentifier(1, i + 1, 0), ModificationType::Changed});
    for (auto _ : state)
        playlists.onLibraryModified(batch);
    state.counters["entries"] = kEntries;
}
BENCHMARK(BM_PlaylistProvider_BatchOf10000EntryChanges)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace tessarine

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The providers' per-item debug lines are off in the program too.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

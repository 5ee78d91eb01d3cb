// Following a library by patches: 10,000 single-slot patches applied to a library of 255
// collections of 255 slots through the media library patcher, beside the naive client that
// applies each patch to the library's JSON with the generic JSON patch and reads the whole
// library back from it.
//   build/bin/bench_media_library_patcher
// The naive client takes seconds per patch, so it is timed on the first few patches; compare
// the per-patch figures (items_per_second).
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_patcher.h"
#include "glimvane/media/media_library_path_utils.h"
#include "media_library_sample.h"

namespace {

using namespace tessarine;

constexpr int kPatchCount = 10000;

Ref<MediaLibrary> makeLibrary() {
    Ref<MediaLibrary> library(new MediaLibrary);
    for (int c = 1; c <= 255; ++c) {
        MediaCollection& collection = *library->collections.findOrCreate(c);
        collection.setName("Act " + std::to_string(c));
        for (int s = 1; s <= 255; ++s)
            collection.insertMediaSlot(s, bench::sampleSlot(c, s), false);
    }
    return library;
}

// What a server sends as operators work: a slot renamed, trimmed, or loaded with new media.
const std::vector<Patch>& patches() {
    static const std::vector<Patch> made = [] {
        std::vector<Patch> list;
        list.reserve(kPatchCount);
        std::mt19937 random(1);
        std::uniform_int_distribution<int> index(1, 255);
        for (int i = 0; i < kPatchCount; ++i) {
            const int c = index(random);
            const int s = index(random);
            const Path slot = MediaLibraryPathUtils::toCollectionSlotsPath(c, s);
            Patch patch;
            switch (i % 3) {
            case 0: patch.append(PatchOp::replace(PathView(Path(slot) / "name"), Json("Take " + std::to_string(i)))); break;
            case 1:
                patch.append(PatchOp::replace(PathView(Path(slot) / "inpoint"), Json(double(i % 20))));
                patch.append(PatchOp::replace(PathView(Path(slot) / "outpoint"), Json(60.0 - i % 20)));
                break;
            default: patch.append(PatchOp::add(PathView(slot), bench::sampleSlot(c, 256 - s).toJson())); break;
            }
            list.push_back(std::move(patch));
        }
        return list;
    }();
    return made;
}

void BM_Patcher(benchmark::State& state) {
    Ref<MediaLibrary> library = makeLibrary();
    const std::vector<Patch>& list = patches();
    for (auto _ : state) {
        for (const Patch& patch : list) {
            MediaLibraryPatcher patcher;
            if (patcher.patch(*library, patch) != MediaLibraryPatcher::applied)
                state.SkipWithError("patch not applied");
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPatchCount);
    state.counters["slots"] = 65025;
}

void BM_GenericPatchAndReparse(benchmark::State& state) {
    Ref<MediaLibrary> library = makeLibrary();
    Json json = library->toJson();
    const std::vector<Patch>& list = patches();
    size_t next = 0;
    for (auto _ : state) {
        const Patch& patch = list[next++ % list.size()];
        if (!patch.apply(json) || !library->parseJson(json))
            state.SkipWithError("patch not applied");
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["slots"] = 65025;
}

// The first half of the naive client alone: the patch applied to the library's JSON.
void BM_GenericPatchOnly(benchmark::State& state) {
    Json json = makeLibrary()->toJson();
    const std::vector<Patch>& list = patches();
    size_t next = 0;
    for (auto _ : state) {
        if (!list[next++ % list.size()].apply(json))
            state.SkipWithError("patch not applied");
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

BENCHMARK(BM_Patcher)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GenericPatchAndReparse)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GenericPatchOnly)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

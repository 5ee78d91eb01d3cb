// Reading and writing a library-sized set of media slots: 255 collections of 255 slots, each
// with metadata of a video file (one video and one audio stream), adjustments and thumbnails.
// The SDK's paths (JSON text to Json to MediaCollection and back; text straight to a library)
// beside nlohmann::json parsing and printing the same text.
//   build/bin/bench_media_library --benchmark_min_time=1
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "glimvane/core/json.h"
#include "glimvane/media/media_collection.h"
#include "glimvane/media/media_library.h"
#include "media_library_sample.h"

namespace {

using namespace tessarine;

const std::vector<MediaCollection>& library() {
    static const std::vector<MediaCollection> collections = [] {
        std::vector<MediaCollection> made;
        for (int c = 1; c <= 255; ++c) {
            MediaCollection collection("Act " + std::to_string(c));
            for (int s = 1; s <= 255; ++s)
                collection.insertMediaSlot(s, bench::sampleSlot(c, s), false);
            made.push_back(std::move(collection));
        }
        return made;
    }();
    return collections;
}

// {"1": collection, ..., "255": collection}
Json libraryJson(const std::vector<MediaCollection>& collections) {
    JsonObject members;
    for (size_t c = 0; c < collections.size(); ++c)
        members.emplace(std::to_string(c + 1), collections[c].toJson());
    return Json(std::move(members));
}

const std::string& libraryText() {
    static const std::string text = libraryJson(library()).toString();
    return text;
}

void setCounters(benchmark::State& state) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(libraryText().size()));
    state.counters["slots"] = 65025;
}

void BM_Library_Parse(benchmark::State& state) {
    const std::string& text = libraryText();
    for (auto _ : state) {
        Json json;
        Json::parseString(text, json);
        std::vector<MediaCollection> collections;
        collections.reserve(255);
        for (const auto& [key, value] : json.asObject()) {
            MediaCollection& collection = collections.emplace_back();
            collection.parseJson(value);
        }
        benchmark::DoNotOptimize(collections.data());
    }
    setCounters(state);
}

// The same text read into a library from the parser's events, without the document.
void BM_Library_ParseText(benchmark::State& state) {
    JsonObject wrapped;
    Json collections;
    Json::parseString(libraryText(), collections);
    wrapped.emplace("collections", std::move(collections));
    const std::string text = Json(std::move(wrapped)).toString();
    for (auto _ : state) {
        Ref<MediaLibrary> library(new MediaLibrary);
        library->parseJsonText(text);
        benchmark::DoNotOptimize(library.get());
    }
    setCounters(state);
}

void BM_Library_Print(benchmark::State& state) {
    const auto& collections = library();
    for (auto _ : state) {
        std::string text = libraryJson(collections).toString();
        benchmark::DoNotOptimize(text.data());
    }
    setCounters(state);
}

// The two halves of the SDK's path: text to Json only, and Json to text only.
void BM_Json_ParseOnly(benchmark::State& state) {
    const std::string& text = libraryText();
    for (auto _ : state) {
        Json json;
        Json::parseString(text, json);
        benchmark::DoNotOptimize(&json);
    }
    setCounters(state);
}

void BM_Json_PrintOnly(benchmark::State& state) {
    const Json json = libraryJson(library());
    for (auto _ : state) {
        std::string text = json.toString();
        benchmark::DoNotOptimize(text.data());
    }
    setCounters(state);
}

void BM_Nlohmann_Parse(benchmark::State& state) {
    const std::string& text = libraryText();
    for (auto _ : state) {
        nlohmann::json json = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(&json);
    }
    setCounters(state);
}

void BM_Nlohmann_Print(benchmark::State& state) {
    const nlohmann::json json = nlohmann::json::parse(libraryText());
    for (auto _ : state) {
        std::string text = json.dump();
        benchmark::DoNotOptimize(text.data());
    }
    setCounters(state);
}

BENCHMARK(BM_Library_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Library_ParseText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Json_ParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nlohmann_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Library_Print)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Json_PrintOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nlohmann_Print)->Unit(benchmark::kMillisecond);

} // namespace

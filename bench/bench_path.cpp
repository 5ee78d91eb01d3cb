// Path parsing and wildcard matching, with the JSON library's pointer parser and Qt's split as
// peers for the parse. Run: build/bin/bench_path --benchmark_min_time=0.2
#include <string>

#include <QByteArray>
#include <QList>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "glimvane/core/path.h"

namespace {

using tessarine::Path;

// Three segments here against seven in kLong, so the two arguments show how the cost grows with
// depth. Both start with "/", which json_pointer requires: it throws on other non-empty text.
const std::string kShort = "/players/0/feeds";
// Also the subject of the match benchmarks. It has to stay equal to kPatterns[0], or the literal
// case stops comparing all seven segments.
const std::string kLong = "/collections/12/slots/5/properties/geometryAdjustments/scale";

// Returns a reference to a constant, so choosing the text copies nothing; every value but 0 gives
// kLong.
const std::string& textFor(int which) {
    return which == 0 ? kShort : kLong;
}

void PathParse(benchmark::State& state) {
    const std::string& text = textFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Made anew each iteration, so the figure includes building and destroying the Path, as
        // the peers' figures do for their results.
        Path path;
        benchmark::DoNotOptimize(path.parseString(text));
        benchmark::DoNotOptimize(path);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PathParse)->Arg(0)->Arg(1);

void PeerJsonPointerParse(benchmark::State& state) {
    const std::string& text = textFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        nlohmann::json::json_pointer pointer(text);
        benchmark::DoNotOptimize(pointer);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PeerJsonPointerParse)->Arg(0)->Arg(1);

void PeerQByteArraySplit(benchmark::State& state) {
    // Converted before the loop, so the copy out of std::string is not timed.
    const QByteArray text = QByteArray::fromStdString(textFor(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        // The leading "/" yields an empty first part: kShort splits into 4 parts, kLong into 8.
        QList<QByteArray> parts = text.split('/');
        benchmark::DoNotOptimize(parts);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PeerQByteArraySplit)->Arg(0)->Arg(1);

void PathToString(benchmark::State& state) {
    const Path path(textFor(static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(path.toString());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PathToString)->Arg(0)->Arg(1);

// The kinds of pattern the library and networking code use: fully literal, one "*", and a
// trailing "**" that takes the rest.
const char* const kPatterns[] = {
    "/collections/12/slots/5/properties/geometryAdjustments/scale",
    "/collections/*/slots/*/properties/geometryAdjustments/scale",
    "/collections/*/slots/**",
};

void PathMatchParsedPattern(benchmark::State& state) {
    const Path path(kLong);
    const Path pattern(kPatterns[state.range(0)]);
    for (auto _ : state)
        benchmark::DoNotOptimize(path.matches(pattern));
    state.SetItemsProcessed(state.iterations());
}
// DenseRange includes both ends, so 0 to 2 covers the three patterns; a longer array needs a
// higher end.
BENCHMARK(PathMatchParsedPattern)->DenseRange(0, 2);

void PathMatchTextPattern(benchmark::State& state) {
    const Path path(kLong);
    // Built once, so the loop times matches() on a ready std::string.
    const std::string pattern = kPatterns[state.range(0)];
    for (auto _ : state)
        benchmark::DoNotOptimize(path.matches(pattern));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PathMatchTextPattern)->DenseRange(0, 2);

void PathHash(benchmark::State& state) {
    const Path path(kLong);
    for (auto _ : state)
        benchmark::DoNotOptimize(tessarine::PathHash{}(path));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PathHash);

} // namespace

// Copying values of the object model: shared Variant payloads against a plain deep copy and
// against Qt's implicitly shared QVariant. Run: build/bin/bench_variant --benchmark_min_time=0.2
#include <string>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVariant>
#include <benchmark/benchmark.h>

#include "glimvane/core/variant.h"

namespace {

using tessarine::Variant;

const std::string kText(1024, 'x');

// Copies one value, made once outside the timed loop, over and over.
template <typename Value>
void copyLoop(benchmark::State& state, const Value& source) {
    for (auto _ : state) {
        Value copy(source);
        benchmark::DoNotOptimize(copy);
    }
}

void VariantCopyString(benchmark::State& state) { copyLoop(state, Variant(kText)); }
BENCHMARK(VariantCopyString);

void PeerStdStringCopy(benchmark::State& state) { copyLoop(state, kText); }
BENCHMARK(PeerStdStringCopy);

void PeerQVariantCopyString(benchmark::State& state) {
    copyLoop(state, QVariant(QString::fromStdString(kText)));
}
BENCHMARK(PeerQVariantCopyString);

void VariantCopyStringArray(benchmark::State& state) {
    copyLoop(state, Variant(std::vector<std::string>(64, "element")));
}
BENCHMARK(VariantCopyStringArray);

void PeerQVariantCopyStringList(benchmark::State& state) {
    copyLoop(state, QVariant(QStringList(64, QStringLiteral("element"))));
}
BENCHMARK(PeerQVariantCopyStringList);

void VariantCopyInt(benchmark::State& state) { copyLoop(state, Variant(42)); }
BENCHMARK(VariantCopyInt);

void PeerQVariantCopyInt(benchmark::State& state) { copyLoop(state, QVariant(42)); }
BENCHMARK(PeerQVariantCopyInt);

// Property change checks compare the cached value with the one just read.
void VariantEqualsMap(benchmark::State& state) {
    tessarine::VariantMap map;
    for (int i = 0; i < 16; ++i)
        map["key" + std::to_string(i)] = Variant(i * 0.5);
    const Variant a(map);
    const Variant b(map);
    for (auto _ : state)
        benchmark::DoNotOptimize(a.equals(b));
}
BENCHMARK(VariantEqualsMap);

// Two maps built apart, so that Qt cannot answer from a shared payload.
void PeerQVariantEqualsMap(benchmark::State& state) {
    auto build = [] {
        QVariantMap map;
        for (int i = 0; i < 16; ++i)
            map[QStringLiteral("key%1").arg(i)] = QVariant(i * 0.5);
        return QVariant(map);
    };
    const QVariant a = build();
    const QVariant b = build();
    for (auto _ : state)
        benchmark::DoNotOptimize(a == b);
}
BENCHMARK(PeerQVariantEqualsMap);

} // namespace

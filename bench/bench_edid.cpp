// EDID decoding plus modeline lists over every EDID of the test data.
//   build/bin/bench_edid --benchmark_min_time=0.5
// "per_edid" is the time per EDID (decode and getModelines together).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "glimvane/edid/edid.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::vector<unsigned char>> loadEdids(bool baseOnly) {
    // The test data sits beside the project: <project>/../shared/testdata, and the program in
    // <project>/build/bin. GLIM_TESTDATA_DIR overrides.
    const char* env = std::getenv("GLIM_TESTDATA_DIR");
    const fs::path folder =
        env ? fs::path(env) / "edid"
            : fs::read_symlink("/proc/self/exe").parent_path() / "../../../shared/testdata/edid";
    if (!fs::is_directory(folder))
        return {};
    std::vector<std::vector<unsigned char>> edids;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<unsigned char> data{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
        bool extended = false;
        for (size_t block = 128; block + 128 <= data.size(); block += 128)
            extended |= data[block] == 0x02 || data[block] == 0x70;
        if (!baseOnly || !extended)
            edids.push_back(std::move(data));
    }
    return edids;
}

void decodeAll(benchmark::State& state, bool baseOnly) {
    const auto edids = loadEdids(baseOnly);
    if (edids.empty()) {
        state.SkipWithError("no EDID test data found");
        return;
    }
    size_t modes = 0;
    for (auto _ : state) {
        for (const auto& data : edids) {
            tessarine::EDID edid;
            edid.parse(data);
            const auto lists = edid.getModelines();
            modes += lists.first.size() + lists.second.size();
        }
    }
    benchmark::DoNotOptimize(modes);
    state.counters["edids"] = double(edids.size());
    state.counters["per_edid"] = benchmark::Counter(
        double(edids.size()), benchmark::Counter::kIsIterationInvariantRate |
                                  benchmark::Counter::kInvert);
}

void BM_EdidDecodeAllTestData(benchmark::State& state) {
    decodeAll(state, false);
}
BENCHMARK(BM_EdidDecodeAllTestData)->Unit(benchmark::kMillisecond);

void BM_EdidDecodeBaseBlockTestData(benchmark::State& state) {
    decodeAll(state, true);
}
BENCHMARK(BM_EdidDecodeBaseBlockTestData)->Unit(benchmark::kMillisecond);

} // namespace

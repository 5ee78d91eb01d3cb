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
    // The project's copy of the test data; the environment variable GLIM_TESTDATA_DIR
    // overrides.
    const char* env = std::getenv("GLIM_TESTDATA_DIR");
    const fs::path folder = fs::path(env ? env : GLIM_TESTDATA_DIR) / "edid";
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

// 32 KiB inputs built to make the decoder work hardest: the base block followed by 255
// extension blocks that are full of one kind of content. Parsing any input must stay bounded.
std::vector<unsigned char> worstCase(int kind) {
    std::vector<unsigned char> data(128 * 256, 0);
    const unsigned char header[] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
    std::copy(std::begin(header), std::end(header), data.begin());
    data[0x12] = 1;
    data[0x13] = 3;
    data[0x7e] = 255;
    for (unsigned block = 1; block < 256; block++) {
        unsigned char* x = &data[block * 128];
        if (kind == 3) {
            // DisplayID sections of 40 type III timings each.
            x[0] = 0x70, x[1] = 0x12, x[2] = 121, x[3] = block == 1 ? 3 : 0;
            x[5] = 0x05, x[6] = 0, x[7] = 117;
            for (unsigned i = 0; i < 39; i++)
                x[8 + 3 * i] = 0x84, x[9 + 3 * i] = (unsigned char)(100 + i), x[10 + 3 * i] = 59;
            continue;
        }
        x[0] = 0x02, x[1] = 3, x[2] = 127, x[3] = 0x70;
        for (unsigned pos = 4; pos + 32 <= 127; pos += 32) {
            unsigned char* d = x + pos;
            if (kind == 0) { // Video Format Data Blocks: every RID at every rate
                d[0] = 0xdf, d[1] = 0x06, d[2] = 1;
                for (unsigned i = 0; i < 14; i++)
                    d[3 + 2 * i] = (unsigned char)(0xc0 | (1 + (block + i) % 28)),
                    d[4 + 2 * i] = 0xff;
                d[31] = 0;
            } else if (kind == 5) { // empty Audio Data Blocks, then blocks allowed only once
                for (unsigned i = 0; i < 32; i++)
                    d[i] = (unsigned char)(block < 128 ? 0x20 : (i % 2 ? 0x80 : 0xa0));
            } else if (kind == 4) { // Video Data Blocks of native SVDs, each repeated often
                d[0] = 0x5f;
                for (unsigned i = 1; i < 32; i++)
                    d[i] = (unsigned char)(129 + (i + block) % 64);
            } else if (kind == 1) { // Video Data Blocks of unknown and duplicate VICs
                d[0] = 0x5f;
                for (unsigned i = 1; i < 32; i++)
                    d[i] = (unsigned char)(i % 2 ? 0xf0 + i % 16 : 1 + i);
            } else { // YCbCr 4:2:0 Video Data Blocks repeating regular VICs
                d[0] = 0xff, d[1] = 0x0e;
                for (unsigned i = 2; i < 32; i++)
                    d[i] = (unsigned char)(1 + i % 64);
            }
        }
        if (kind == 1 && block == 1)
            x[4] = 0x5f; // keep the first block's collection as above
    }
    for (unsigned block = 0; block < 256; block++) {
        unsigned char sum = 0;
        for (unsigned i = 0; i < 127; i++)
            sum += data[block * 128 + i];
        data[block * 128 + 127] = (unsigned char)(0x100 - sum);
    }
    return data;
}

void BM_EdidWorstCase(benchmark::State& state) {
    const auto data = worstCase(int(state.range(0)));
    size_t modes = 0;
    for (auto _ : state) {
        tessarine::EDID edid;
        edid.parse(data);
        const auto lists = edid.getModelines();
        modes += lists.first.size() + lists.second.size();
    }
    benchmark::DoNotOptimize(modes);
}
// 0 video formats, 1 short video descriptors, 2 YCbCr 4:2:0 descriptors, 3 DisplayID timings,
// 4 native short video descriptors, 5 repeats of data blocks allowed once
BENCHMARK(BM_EdidWorstCase)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

} // namespace

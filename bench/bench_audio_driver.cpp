// One round of the audio driver thread (zero the block, call every output callback, write the
// block, apply pending callback changes) with 1, 8 and 32 callbacks, on a device that takes
// every block at once. Run: build/bin/bench_audio_driver --benchmark_min_time=0.2
#include <benchmark/benchmark.h>

#include "glimvane/core/audio_driver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace tessarine;

// Takes every block at once and counts the rounds.
class InstantDevice : public AudioDriver {
public:
    ~InstantDevice() override { threadStop(); }
    bool open() override { return true; }
    void close() override {}
    void shutdown() override {}
    bool start() override { return true; }
    bool stop() override { return true; }
    bool getOutputFormat(AudioFormat& format) const override {
        format.sampleRate = 48000;
        format.channels = 2;
        format.blockSize = 256;
        return true;
    }
    int64_t readSamples(float* const*, unsigned int count) override { return count; }
    // Also notes how long the round since the previous write took, on the driver thread
    // itself: a busy machine that takes the CPU away between rounds does not count.
    int64_t writeSamples(float* const*, unsigned int count) override {
        const auto now = std::chrono::steady_clock::now();
        const uint64_t round = rounds.load(std::memory_order_relaxed);
        if (round > 0 && round - 1 < durations.size())
            durations[round - 1] = double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                              now - previous)
                                              .count());
        previous = now;
        rounds.fetch_add(1, std::memory_order_release);
        return count;
    }
    std::atomic<uint64_t> rounds{0};
    std::chrono::steady_clock::time_point previous;
    std::vector<double> durations = std::vector<double>(1 << 20, 0.0);
};

class Feed : public Object {};

void DriverRound(benchmark::State& state) {
    const int callbacks = int(state.range(0));
    InstantDevice device;
    std::vector<std::unique_ptr<Feed>> feeds;
    for (int i = 0; i < callbacks; ++i) {
        feeds.push_back(std::make_unique<Feed>());
        device.addOutputCallback(
            [](const AudioData& data, Object*) {
                // A feed's mix: its samples added into every channel.
                for (uint32_t c = 0; c < data.channels; ++c)
                    for (uint64_t s = 0; s < data.samples; ++s)
                        data.data[c][s] += 0.001f;
            },
            feeds.back().get());
    }
    device.threadStart();
    constexpr uint64_t RoundsPerIteration = 64;
    while (device.rounds.load() < 16)
        std::this_thread::yield();
    const uint64_t first = device.rounds.load();
    for (auto _ : state) {
        const uint64_t target = device.rounds.load(std::memory_order_acquire) + RoundsPerIteration;
        while (device.rounds.load(std::memory_order_acquire) < target)
            std::this_thread::yield();
    }
    device.threadStop();
    const uint64_t done = std::min<uint64_t>(device.rounds.load() - 1, device.durations.size());
    std::vector<double> measured(device.durations.begin() + long(first),
                                 device.durations.begin() + long(std::max(first, done)));
    if (measured.empty())
        return;
    std::sort(measured.begin(), measured.end());
    state.counters["median_round_ns"] = measured[measured.size() / 2];
    state.counters["p10_round_ns"] = measured[measured.size() / 10];
}
BENCHMARK(DriverRound)->Arg(1)->Arg(8)->Arg(32)->UseRealTime();

// The same round's callbacks without the driver: the mixing alone, for comparison.
void MixOnly(benchmark::State& state) {
    const int callbacks = int(state.range(0));
    std::vector<float> buffer(2 * 256);
    float* channels[] = {buffer.data(), buffer.data() + 256};
    const AudioData data{48000, 2, channels, 0, 256};
    std::vector<AudioDriver::Callback> list(size_t(callbacks), [](const AudioData& d, Object*) {
        for (uint32_t c = 0; c < d.channels; ++c)
            for (uint64_t s = 0; s < d.samples; ++s)
                d.data[c][s] += 0.001f;
    });
    for (auto _ : state) {
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        for (const auto& callback : list)
            callback(data, nullptr);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(MixOnly)->Arg(1)->Arg(8)->Arg(32);

} // namespace

// One 4096-sample block at 48 kHz through the audio renderer to 44.1 kHz: the producer's
// work (hand the frame in, resample, queue) and the audio thread's renderAudio, with the
// SoundTouch module and a plain linear resampler, beside libsoxr resampling the same block.
// Median and worst times per block are reported as counters (nanoseconds).
#include "glimvane/audio/audio_renderer.h"
#include "glimvane/audio/audio_resampler.h"
#include "glimvane/core/audio_driver.h"
#include "glimvane/core/engine_registration.h"
#include "glimvane/core/frame.h"
#include "glimvane/core/module_manager.h"
#include "glimvane/core/stream_info.h"
#include "glimvane/core/surface.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/time/synchronizable_clock.h"
#include "glimvane/util/malloc_allocator.h"

#include <benchmark/benchmark.h>
#include <soxr.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

using namespace tessarine;

namespace {

// At 48 kHz a block lasts about 85.3 ms and becomes about 3763 samples at 44.1 kHz, so output
// buffers of Block samples per channel have room for a whole converted block.
constexpr uint32_t Block = 4096;
constexpr uint32_t InputRate = 48000;
constexpr uint32_t OutputRate = 44100;

// A device without hardware: it claims every sample written and delivers none when read.
// BM_Renderer calls renderAudio() itself, so no device pace enters its times.
class BenchDriver : public AudioDriver {
public:
    bool open() override { return true; }
    void close() override {}
    void shutdown() override {}
    bool start() override { return true; }
    bool stop() override { return true; }
    int64_t readSamples(float* const*, unsigned int) override { return 0; }
    int64_t writeSamples(float* const*, unsigned int n) override { return n; }
};

// The linear peer inside the renderer: interpolation between neighbours, nothing more.
class LinearResampler : public AudioResampler {
public:
    // Gives each channel an empty queue and refuses a zero rate, since receiveSamples() divides by
    // the output rate. clear() runs it again to drop queued input and the read position.
    bool initialize() override {
        queues_.assign(size_t(getChannels()), {});
        position_ = 0;
        return getInputRate() > 0 && getOutputRate() > 0;
    }
    uint32_t unprocessedSamples() const override { return uint32_t(queues_[0].size()); }
    // Output is computed only inside receiveSamples(), so no finished samples ever wait here.
    uint32_t availableSamples() const override { return 0; }
    void clear() override { initialize(); }
    uint32_t putSamples(const float* const* channels, uint32_t count) override {
        for (size_t c = 0; c < queues_.size(); ++c)
            queues_[c].insert(queues_[c].end(), channels[c], channels[c] + count);
        return count;
    }
    // Walks the queues in steps of input samples per output sample, here 48000 / 44100, about
    // 1.088. The second output sample thus lies at 1.088: 0.912 of input sample 1 plus 0.088 of
    // sample 2.
    uint32_t receiveSamples(float* const* channels, uint32_t maxCount) override {
        const double step = double(getInputRate()) / getOutputRate();
        const size_t size = queues_[0].size();
        uint32_t n = 0;
        for (; n < maxCount; ++n, position_ += step) {
            const size_t i = size_t(position_);
            // Interpolation needs the right-hand neighbour, so the last queued sample waits for
            // the next block. From position 0, 4096 queued samples yield 3763 and leave one in the
            // queue.
            if (i + 1 >= size)
                break;
            const float f = float(position_ - double(i));
            for (size_t c = 0; c < queues_.size(); ++c)
                channels[c][n] = queues_[c][i] + (queues_[c][i + 1] - queues_[c][i]) * f;
        }
        // A step above 2 can carry the position past the queue's end; the limit keeps the erase in
        // range. With step 3 and two queued samples, position 3 drops both and leaves 1 to skip in
        // the next input.
        const size_t used = std::min(size_t(position_), size);
        for (auto& q : queues_)
            q.erase(q.begin(), q.begin() + long(used));
        // The remaining fraction carries over, so the next block continues at the right phase
        // instead of starting on a whole sample.
        position_ -= double(used);
        return n;
    }

private:
    std::vector<std::vector<float>> queues_;
    double position_ = 0;
};

// Rebuilds the process-wide type registry from nothing, so that one variant's resampler does not
// stay for the next. The linear resampler is registered under the name "SoundTouch" in place of
// the module's; its branch looks up AudioResampler, so it has to follow the base registrations.
void registerTypes(bool soundTouch) {
    TypeInfo::removeAll();
    ModuleManager::get()->unloadAll();
    Object::registerType();
    registerTime();
    AudioDriver::registerType();
    registerAudio();
    if (soundTouch) {
        ModuleManager::get()->setSearchPaths({GLIM_MODULE_DIR});
        ModuleManager::get()->tryLoad("soundtouch");
    } else if (TypeInfo* type = TypeInfo::add("SoundTouch", typeid(LinearResampler),
                                              TypeInfo::get(typeid(AudioResampler)))) {
        type->setFactory(new ObjectFactoryImpl<LinearResampler>);
    }
}

// Builds one block of a 440 Hz tone in planar floats: channel c starts at c * Block. The format
// fields are set before allocate(), which is given no sizes itself.
Frame toneFrame(uint32_t channels, int64_t pts, int64_t relative) {
    auto surface = std::make_unique<Surface>(SurfaceType::audio);
    surface->rate = InputRate;
    surface->channels = channels;
    surface->samples = Block;
    surface->allocate(MallocAllocator::get().get(), 0);
    auto* data = reinterpret_cast<float*>(surface->buffer->data);
    for (uint32_t c = 0; c < channels; ++c)
        for (uint32_t i = 0; i < Block; ++i)
            data[size_t(c) * Block + i] = 0.5f * float(std::sin(2 * M_PI * 440.0 * i / InputRate));
    Frame frame(std::move(surface), pts);
    frame.setRelativePts(relative);
    // The product, about 4.1e12, needs 64 bits, hence the cast before multiplying. The result is
    // 85,333,333 ns, rounded down.
    frame.setDuration(int64_t(Block) * 1'000'000'000 / InputRate);
    return frame;
}

// Sorts the caller's times in place. For an even count the median is the upper of the two middle
// values: the third smallest of four. No times, no counters, as back() needs an element.
void report(benchmark::State& state, const char* name, std::vector<double>& times) {
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    state.counters[std::string(name) + "_median_ns"] = times[times.size() / 2];
    state.counters[std::string(name) + "_worst_ns"] = times.back();
}

double nanosSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
        .count();
}

// Each iteration plays both sides in turn on one thread: hand in a frame and update, then render.
// The benchmark's own time per iteration also includes preparing the frame; the counters leave
// that out.
void BM_Renderer(benchmark::State& state, bool soundTouch) {
    const auto channels = uint32_t(state.range(0));
    registerTypes(soundTouch);
    Ref<SynchronizableClock> clock(new SynchronizableClock(Clock::get(ClockId::Monotonic)));
    Ref<AudioDriver> driver(new BenchDriver);
    Ref<AudioRenderer> renderer(new AudioRenderer(driver, clock));
    AudioFormat output;
    output.sampleRate = OutputRate;
    output.channels = channels;
    StreamInfo stream;
    stream.channels = int32_t(channels);
    stream.sampleRate = InputRate;
    if (!renderer->init(output, stream)) {
        state.SkipWithError("no resampler");
        return;
    }
    std::vector<float> sink(size_t(channels) * Block);
    std::vector<float*> sinkChannels(channels);
    for (uint32_t c = 0; c < channels; ++c)
        sinkChannels[c] = sink.data() + size_t(c) * Block;
    // Asks for 4096 output samples a round while a frame brings only about 3763, so rendering can
    // keep up with what is queued.
    AudioData request{OutputRate, channels, sinkChannels.data(), 0, Block};
    const Frame prototype = toneFrame(channels, 0, 0);
    std::vector<double> producer, consumer;
    int64_t relative = 0;
    for (auto _ : state) {
        // The frame is due exactly when it will be heard: no drift to correct.
        const int64_t heard = clock->now() + renderer->getPendingBufferedTime() +
                              renderer->getPendingResamplerTime();
        Frame frame(prototype);
        frame.setPts(heard);
        // The relative time advances by exactly one frame duration per round, a gapless stream,
        // while the pts follows the clock however long a round takes.
        frame.setRelativePts(relative);
        relative += frame.getDuration();
        auto start = std::chrono::steady_clock::now();
        renderer->sendFrame(frame);
        renderer->update();
        producer.push_back(nanosSince(start));
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(renderer->renderAudio(request));
        benchmark::DoNotOptimize(renderer->getRenderedAudio(channels));
        // The "renderAudio" counter covers the getRenderedAudio() call as well.
        consumer.push_back(nanosSince(start));
    }
    report(state, "producer", producer);
    report(state, "renderAudio", consumer);
    // Released before the unloading below, because its resampler may be an object whose code lives
    // in the module.
    renderer = nullptr;
    TypeInfo::removeAll();
    ModuleManager::get()->unloadAll();
}

void BM_Soxr(benchmark::State& state) {
    const auto channels = uint32_t(state.range(0));
    // The _S formats are split: one pointer per channel, the same planar layout as the renderer's
    // frames.
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_S, SOXR_FLOAT32_S);
    soxr_error_t error = nullptr;
    // One resampler serves the whole loop, so its filter state carries from block to block and its
    // setup stays out of the times.
    soxr_t soxr = soxr_create(InputRate, OutputRate, channels, &error, &io, nullptr, nullptr);
    std::vector<float> in(size_t(channels) * Block), out(size_t(channels) * Block);
    for (uint32_t c = 0; c < channels; ++c)
        for (uint32_t i = 0; i < Block; ++i)
            in[size_t(c) * Block + i] = 0.5f * float(std::sin(2 * M_PI * 440.0 * i / InputRate));
    std::vector<const float*> ins(channels);
    std::vector<float*> outs(channels);
    for (uint32_t c = 0; c < channels; ++c) {
        ins[c] = in.data() + size_t(c) * Block;
        outs[c] = out.data() + size_t(c) * Block;
    }
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        size_t used = 0, made = 0;
        soxr_process(soxr, ins.data(), Block, &used, outs.data(), Block, &made);
        times.push_back(nanosSince(start));
        benchmark::DoNotOptimize(made);
    }
    report(state, "soxr", times);
    soxr_delete(soxr);
}

} // namespace

// The captured flag picks the module or the linear resampler; Arg is the channel count, 2 or 16,
// the same for libsoxr so that the rows compare.
BENCHMARK_CAPTURE(BM_Renderer, SoundTouch, true)->Arg(2)->Arg(16);
BENCHMARK_CAPTURE(BM_Renderer, Linear, false)->Arg(2)->Arg(16);
BENCHMARK(BM_Soxr)->Arg(2)->Arg(16);

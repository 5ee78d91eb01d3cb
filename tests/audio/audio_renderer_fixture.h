/*
 * Lets tests run an AudioRenderer without sound hardware or real time. SetUp registers the object
 * types, resets the resampler's settings and builds the renderer over the driver and a clock based
 * on the manual master. A test then initialises the renderer, for instance with initStereo48k,
 * puts samples into its ring through buffer and pulls blocks out through render. Times are whole
 * nanoseconds, and samples are floats stored channel after channel.
 */
#pragma once
// A renderer over a hand-driven clock, a driver whose latency the test sets and the linear
// stand-in resampler; helpers make audio frames and drain rendered blocks.
#include "linear_resampler.h"
#include "time/manual_clock.h"

#include "glimvane/audio/audio_renderer.h"
#include "glimvane/core/audio_driver.h"
#include "glimvane/core/engine_registration.h"
#include "glimvane/core/frame.h"
#include "glimvane/core/stream_info.h"
#include "glimvane/core/surface.h"
#include "glimvane/time/synchronizable_clock.h"
#include "glimvane/util/malloc_allocator.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace tessarine::testing {

constexpr int64_t Ms = 1'000'000;
constexpr int64_t Second = 1'000'000'000;

class LatencyDriver : public AudioDriver {
public:
    bool open() override { return true; }
    void close() override {}
    void shutdown() override {}
    bool start() override { return true; }
    bool stop() override { return true; }
    int64_t readSamples(float* const*, unsigned int) override { return 0; }
    int64_t writeSamples(float* const*, unsigned int count) override { return count; }
    int64_t getOutputLatency() const override { return latency; }

    int64_t latency = 0;
};

// Sample i of channel c.
using SampleFunction = std::function<float(uint32_t c, uint32_t i)>;

// The surface's rate, channels and samples are set before allocate, which is told no size of its
// own.
inline Frame audioFrame(int64_t pts, int64_t relativePts, uint32_t rate, uint32_t channels,
                        uint32_t samples, const SampleFunction& sample) {
    auto surface = std::make_unique<Surface>(SurfaceType::audio);
    surface->rate = rate;
    surface->channels = channels;
    surface->samples = samples;
    EXPECT_TRUE(surface->allocate(MallocAllocator::get().get(), 0));
    auto* data = reinterpret_cast<float*>(surface->buffer->data);
    // Each channel is one unbroken run: with 480 samples, channel 1 starts at float 480.
    for (uint32_t c = 0; c < channels; ++c)
        for (uint32_t i = 0; i < samples; ++i)
            data[size_t(c) * samples + i] = sample(c, i);
    Frame frame(std::move(surface), pts);
    frame.setRelativePts(relativePts);
    // Widened to 64 bits and multiplied before the division: 480 samples at 48000 give 10,000,000
    // ns, or 10 ms.
    frame.setDuration(int64_t(samples) * Second / rate);
    return frame;
}

inline SampleFunction constant(float value) {
    return [value](uint32_t, uint32_t) { return value; };
}

inline StreamInfo audioStream(int32_t channels, int32_t rate) {
    StreamInfo stream;
    stream.type = StreamType::audio;
    stream.channels = channels;
    stream.sampleRate = rate;
    return stream;
}

inline AudioFormat outputFormat(uint32_t channels, uint32_t rate) {
    AudioFormat format;
    format.sampleRate = rate;
    format.channels = channels;
    format.blockSize = 1024;
    return format;
}

class AudioRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        Object::registerType();
        registerTime();
        AudioDriver::registerType();
        registerAudio();
        LinearResampler::registerAsSoundTouch();
        // These settings are static and would otherwise carry over from the test before.
        LinearResampler::failInitialize = false;
        LinearResampler::capacity = 1 << 16;
        master = Ref<ManualClock>(new ManualClock(0));
        clock = Ref<SynchronizableClock>(new SynchronizableClock(Ref<Clock>(master.get())));
        clock->adjust(10 * Second);
        driver = Ref<LatencyDriver>(new LatencyDriver);
        renderer = Ref<AudioRenderer>(new AudioRenderer(driver, clock));
    }
    // The renderer goes first, as it was built on the driver and the clock; the types are removed
    // once the fixture has let go of its objects.
    void TearDown() override {
        renderer = nullptr;
        clock = nullptr;
        master = nullptr;
        driver = nullptr;
        TypeInfo::removeAll();
    }

    bool initStereo48k() { return renderer->init(outputFormat(2, 48000), audioStream(2, 48000)); }

    // Renders one block of count samples and returns channel 0 of it, and the samples that
    // came from the ring.
    std::vector<float> render(uint32_t count, uint32_t channels = 2, int64_t* taken = nullptr,
                              uint32_t rate = 48000) {
        // The channel pointers stay null: renderAudio is not given anywhere to write, and the
        // result is fetched from getRenderedAudio.
        std::vector<float*> dummy(channels);
        AudioData request;
        request.sampleRate = rate;
        request.channels = channels;
        request.data = dummy.data();
        request.samples = count;
        const int64_t k = renderer->renderAudio(request);
        if (taken)
            *taken = k;
        const auto out = renderer->getRenderedAudio(channels);
        // At most 4096 samples are copied, so asking for 5000 returns 4096.
        return std::vector<float>(out[0], out[0] + std::min<uint32_t>(count, 4096));
    }

    // Feeds n samples of value into the ring directly.
    void buffer(uint32_t n, float value = 0.5f) {
        // Both channels point at the same samples, so whatever reaches the ring is identical left
        // and right.
        std::vector<float> samples(n, value);
        float* channels[2] = {samples.data(), samples.data()};
        AudioData block;
        block.sampleRate = 48000;
        block.channels = 2;
        block.data = channels;
        block.samples = n;
        renderer->bufferAudio(block);
    }

    Ref<ManualClock> master;
    Ref<SynchronizableClock> clock;
    Ref<LatencyDriver> driver;
    Ref<AudioRenderer> renderer;
};

} // namespace tessarine::testing

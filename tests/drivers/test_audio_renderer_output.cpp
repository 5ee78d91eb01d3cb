// Audio through the renderer, the SoundTouch resampler module and the null audio driver into a
// WAV file, measured with sox: length, level, and no clicks where the renderer fills a gap with
// silence or skips an overlap.
#include "audio/audio_renderer_fixture.h"
#include "driver_modules.h"

#include "support/command_output.h"
#include "support/temp_dir.h"

#include "glimvane/audio/audio_resampler.h"
#include "glimvane/core/variant.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <regex>
#include <mutex>
#include <thread>

namespace tessarine::testing {
namespace {



constexpr uint32_t InputRate = 48000;
constexpr uint32_t FrameSamples = 4800; // 100 ms: 50 periods of the tone
constexpr double Tone = 500.0;          // 96 samples a period at 48 kHz
constexpr float Amplitude = 0.5f;

// A value of `sox ... stat`, which writes them to standard error.
std::optional<double> soxStat(const std::string& wav, const std::string& effects,
                              const std::string& name) {
    const auto out = commandOutput("sox '" + wav + "' -n " + effects + " stat 2>&1");
    if (!out)
        return std::nullopt;
    std::smatch match;
    const std::regex line(name + ":\\s+(-?[0-9.e+-]+)");
    if (!std::regex_search(*out, match, line))
        return std::nullopt;
    return std::stod(match[1]);
}

struct OutputCase {
    uint32_t rate;
    uint32_t channels;
};

class RenderedWavTest : public DriverModuleTest, public ::testing::WithParamInterface<OutputCase> {
protected:
    void SetUp() override {
        if (!haveProgram("sox"))
            GTEST_SKIP() << "sox is not installed";
        DriverModuleTest::SetUp();
        registerAudio();
        ASSERT_NE(ModuleManager::get()->tryLoad("soundtouch"), nullptr);
    }
};

TEST_P(RenderedWavTest, MeasuresRightWithSox) {
    const OutputCase c = GetParam();
    TempDir dir;
    const std::string wav = dir.file("rendered.wav");
    Ref<AudioDriver> driver = make<AudioDriver>("null_audio", "NullAudioDriver");
    ASSERT_TRUE(driver);
    ASSERT_TRUE(driver->setProperty("realtime", Variant(false)));
    ASSERT_TRUE(driver->setProperty("sampleRate", Variant(int64_t(c.rate))));
    ASSERT_TRUE(driver->setProperty("channels", Variant(int64_t(c.channels))));
    ASSERT_TRUE(driver->setProperty("blockSize", Variant(int64_t(1024))));
    ASSERT_TRUE(driver->setProperty("wavFile", Variant(wav)));
    AudioFormat output;
    ASSERT_TRUE(driver->getOutputFormat(output));

    Ref<ManualClock> master(new ManualClock(0));
    Ref<SynchronizableClock> clock(new SynchronizableClock(Ref<Clock>(master.get())));
    clock->adjust(10 * Second);
    Ref<AudioRenderer> renderer(new AudioRenderer(driver, clock));
    ASSERT_TRUE(renderer->init(output, audioStream(int32_t(c.channels), InputRate)));
    ASSERT_STREQ(renderer->getResampler()->getTypeInfo()->getName().c_str(), "SoundTouch");

    std::atomic<bool> producerDone{false};
    // The consumer plays the audio thread of a scene: the clock moves on by each block, and,
    // since this driver runs faster than real time, it waits for the producer instead of
    // playing an underrun.
    Object owner;
    const int64_t blockNanos = int64_t(1024) * Second / c.rate;
    // The clock step and the block it pays for happen together as far as the producer sees:
    // between the two, the drift it measures would be off by one block, enough to start a
    // correction that the test does not ask for.
    std::mutex blockStep;
    driver->addOutputCallback(
        [&](const AudioData& block, Object*) {
            while (!producerDone.load() && renderer->getAvailableSpace() > 4096 - block.samples)
                std::this_thread::yield();
            std::lock_guard step(blockStep);
            master->advance(blockNanos);
            renderer->renderAudio(block);
            const auto rendered = renderer->getRenderedAudio(block.channels);
            for (uint32_t ch = 0; ch < block.channels; ++ch)
                for (uint64_t i = 0; i < block.samples; ++i)
                    block.data[ch][i] += rendered[ch][i];
        },
        &owner);

    // Two seconds of tone in 100 ms frames; the 11th starts a new pass 10 ms after the end of
    // the 10th (a gap), the 16th 10 ms before the end of the 15th (an overlap). Every frame
    // starts at phase 0, and both 10 ms are whole periods, so the tone itself never jumps.
    const int64_t start = clock->now() + 30 * Ms;
    std::vector<std::pair<int64_t, int64_t>> times; // pts, relative pts
    int64_t pts = start, relative = 0;
    for (int i = 0; i < 20; ++i) {
        if (i == 10) {
            pts += 10 * Ms;
            relative = 0;
        } else if (i == 15) {
            pts -= 10 * Ms;
            relative = 0;
        }
        times.emplace_back(pts, relative);
        pts += 100 * Ms;
        relative += 100 * Ms;
    }
    driver->threadStart();
    for (const auto& [framePts, frameRelative] : times) {
        while (!renderer->hasSpace()) {
            {
                std::lock_guard step(blockStep);
                renderer->update();
            }
            std::this_thread::yield();
        }
        std::lock_guard step(blockStep);
        renderer->sendFrame(audioFrame(framePts, frameRelative, InputRate, c.channels,
                                       FrameSamples, [](uint32_t, uint32_t i) {
                                           return Amplitude *
                                                  float(std::sin(2 * M_PI * Tone * i / InputRate));
                                       }));
    }
    // Drain: move what the resampler still holds into the ring, then let the consumer play
    // the ring out. Until the producer is done the consumer only plays whole blocks, so the
    // result does not depend on how the two threads happen to be scheduled.
    AudioResampler* resampler = renderer->getResampler();
    while (renderer->hasPendingFrame() || resampler->availableSamples() > 0) {
        renderer->update();
        std::this_thread::yield();
    }
    producerDone = true;
    while (renderer->getBufferedSamplesCount() > 0)
        std::this_thread::yield();
    driver->removeOutputCallback(&owner);
    driver->shutdown();
    EXPECT_EQ(renderer->getCurrentCorrectionState(), 0);

    const auto channels = commandOutput("sox --i -c '" + wav + "'");
    const auto rate = commandOutput("sox --i -r '" + wav + "'");
    ASSERT_TRUE(channels && rate);
    EXPECT_EQ(std::stoul(*channels), c.channels);
    EXPECT_EQ(std::stoul(*rate), c.rate);

    // 2 s of input, with 10 ms added and 10 ms skipped; SoundTouch keeps a short tail.
    const double played = double(renderer->getRenderedSamplesCount()) / c.rate;
    EXPECT_GT(played, 1.9);
    EXPECT_LE(played, 2.0 + 0.001);

    for (uint32_t channel : {1u, c.channels}) {
        SCOPED_TRACE(channel);
        const std::string only = "remix " + std::to_string(channel);
        // A steady stretch of the tone: its RMS level is the amplitude over √2.
        const auto rms = soxStat(wav, only + " trim 0.3 0.5", "RMS     amplitude");
        ASSERT_TRUE(rms);
        EXPECT_NEAR(*rms, Amplitude / std::sqrt(2.0), 0.01);
        // The largest step between neighbouring samples from the start to just before the
        // tone is cut off at the end, gap and overlap included: the tone's own steepest
        // slope, not a click.
        const auto delta =
            soxStat(wav, only + " trim 0 " + std::to_string(played - 0.02), "Maximum delta");
        ASSERT_TRUE(delta);
        const double slope = Amplitude * 2 * M_PI * Tone / c.rate;
        EXPECT_LT(*delta, slope * 1.5);
        EXPECT_GT(*delta, slope * 0.8);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, RenderedWavTest,
                         ::testing::Values(OutputCase{44100, 2}, OutputCase{48000, 2},
                                           OutputCase{44100, 16}, OutputCase{48000, 16}),
                         [](const auto& info) {
                             return std::to_string(info.param.rate) + "Hz_" +
                                    std::to_string(info.param.channels) + "ch";
                         });

} // namespace
} // namespace tessarine::testing

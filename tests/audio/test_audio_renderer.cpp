// The audio renderer with the linear stand-in resampler on a hand-driven clock: set-up checks,
// the ring's limits, start alignment, drift correction, gaps and overlaps, flushing.
#include "audio_renderer_fixture.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tessarine::testing {
namespace {

using test::LogCapture;

// Rates 1000 and 1001 sit on both sides of the limit, so the output rate must be above 1000. Too
// many stream channels are no failure: 20 are cut to 16 with a warning and init still returns
// true.
TEST_F(AudioRendererTest, InitChecksFormatsAndCreatesTheResampler) {
    struct Case {
        const char* what;
        uint32_t outputChannels;
        uint32_t outputRate;
        int32_t streamChannels;
        bool ok;
        const char* warning; // "" for none
    } cases[] = {
        {"a usable format", 2, 48000, 2, true, ""},
        {"no output channels", 0, 48000, 2, false, "Bad channel count in output"},
        {"no stream channels", 2, 48000, 0, false, "Bad channel count in stream info"},
        {"output rate 1000", 2, 1000, 2, false, "Bad samplerate in output"},
        {"output rate 1001", 2, 1001, 2, true, ""},
        {"20 stream channels", 2, 48000, 20, true, "Audio channel count exceeds maximum: 20 > 16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<AudioRenderer> fresh(new AudioRenderer(driver, clock));
        LogCapture log(LogLevel::WARNING);
        EXPECT_EQ(fresh->init(outputFormat(c.outputChannels, c.outputRate),
                              audioStream(c.streamChannels, 48000)),
                  c.ok);
        const auto warnings = log.messages();
        if (*c.warning)
            EXPECT_EQ(warnings, std::vector<std::string>{c.warning});
        else
            EXPECT_TRUE(warnings.empty());
        EXPECT_EQ(fresh->getResampler() != nullptr, c.ok);
        if (c.streamChannels == 20)
            EXPECT_EQ(fresh->getResampler()->getChannels(), 16);
    }
}

// The second call asks for 8 channels and other rates. It returns true, yet the same resampler
// with its 2 channels must remain, because the first set-up is kept.
TEST_F(AudioRendererTest, SecondInitChangesNothing) {
    ASSERT_TRUE(initStereo48k());
    AudioResampler* first = renderer->getResampler();
    LogCapture log(LogLevel::WARNING);
    EXPECT_TRUE(renderer->init(outputFormat(8, 96000), audioStream(8, 44100)));
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Already initialized!"});
    EXPECT_EQ(renderer->getResampler(), first);
    EXPECT_EQ(first->getChannels(), 2);
}

TEST_F(AudioRendererTest, InitWithoutAUsableResamplerFails) {
    {
        LinearResampler::failInitialize = true;
        LogCapture log(LogLevel::WARNING);
        EXPECT_FALSE(initStereo48k());
        EXPECT_EQ(log.messages(), std::vector<std::string>{"Failed to initialize resampler"});
        // The resampler stays attached.
        LinearResampler::failInitialize = false;
        // Retrying on the same renderer works, so a failed init must not leave it marked as
        // initialized.
        EXPECT_TRUE(initStereo48k());
    }
    // Empties the type registry and puts back the other types without calling
    // registerAsSoundTouch, so there is no resampler to create. The fixture's renderer is
    // initialized by now, hence the new one.
    TypeInfo::removeAll();
    Object::registerType();
    registerAudio();
    Ref<AudioRenderer> fresh(new AudioRenderer(driver, clock));
    LogCapture log(LogLevel::WARNING);
    EXPECT_FALSE(fresh->init(outputFormat(2, 48000), audioStream(2, 48000)));
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Could not create resampler"});
}

TEST_F(AudioRendererTest, RingLimits) {
    ASSERT_TRUE(initStereo48k());
    EXPECT_EQ(renderer->getAvailableSpace(), 4096u);
    EXPECT_EQ(renderer->getBufferedSamplesCount(), 0);
    EXPECT_TRUE(renderer->hasSpace());
    buffer(2048);
    EXPECT_TRUE(renderer->hasSpace());
    buffer(1);
    EXPECT_FALSE(renderer->hasSpace());
    buffer(2047);
    EXPECT_EQ(renderer->getBufferedSamplesCount(), 4096);
    EXPECT_EQ(renderer->getAvailableSpace(), 0u);
    EXPECT_EQ(renderer->getPendingBufferedTime(), 4096 * Second / 48000);
}

// With 3096 samples in the ring 1000 places are left, so 2000 of the 3000 new ones are dropped.
// The older samples must survive: index 3095 is the last of them and 3096 the first new one.
TEST_F(AudioRendererTest, OverflowKeepsWhatFitsAndSaysWhatWasDropped) {
    ASSERT_TRUE(initStereo48k());
    buffer(3096, 0.25f);
    LogCapture log(LogLevel::WARNING);
    buffer(3000, 0.75f);
    EXPECT_EQ(log.messages(),
              std::vector<std::string>{"output buffer overflow, available: 1000, dropped 2000/3000 samples"});
    EXPECT_EQ(renderer->getBufferedSamplesCount(), 4096);
    const auto block = render(4096);
    EXPECT_EQ(block[3095], 0.25f);
    EXPECT_EQ(block[3096], 0.75f);
    EXPECT_EQ(block[4095], 0.75f);
}

TEST_F(AudioRendererTest, PendingFrameBlocksSending) {
    ASSERT_TRUE(initStereo48k());
    // The resampler takes only part of the frame, so the rest stays pending.
    LinearResampler::capacity = 100;
    // 480 samples lie well below the 2049 at which RingLimits sees hasSpace turn false, so it is
    // the pending frame that makes it answer no.
    renderer->sendFrame(audioFrame(10 * Second, 0, 48000, 2, 480, constant(0.5f)));
    EXPECT_TRUE(renderer->hasPendingFrame());
    EXPECT_FALSE(renderer->hasSpace());
}

// An empty ring still yields a block, all zeros, with 0 samples taken. The rendered count ends at
// 4096 despite the larger requests, so silence handed out does not count as rendered.
TEST_F(AudioRendererTest, RenderingAnEmptyRingOrTooLargeABlock) {
    ASSERT_TRUE(initStereo48k());
    int64_t taken = -1;
    auto block = render(1024, 2, &taken);
    EXPECT_EQ(taken, 0);
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](float v) { return v == 0.0f; }));

    buffer(4096);
    // Lined up with the start timestamp of 0: no leading silence.
    block = render(8000, 2, &taken);
    EXPECT_EQ(taken, 4096);
    EXPECT_EQ(renderer->getRenderedSamplesCount(), 4096);
}

TEST_F(AudioRendererTest, FirstSampleWaitsForItsTimestamp) {
    ASSERT_TRUE(initStereo48k());
    // play time = now + (latency - 1024 samples) / rate; the frame starts 10 ms after it.
    const int64_t playTime = clock->now() - 1024 * Second / 48000;
    renderer->sendFrame(audioFrame(playTime + 10 * Ms, 0, 48000, 2, 2048, constant(0.5f)));
    int64_t taken = 0;
    const auto block = render(1024, 2, &taken);
    // 10 ms at 48000 Hz are 480 samples of leading silence, which are not counted as taken; 544
    // come from the ring.
    EXPECT_EQ(taken, 1024 - 480);
    EXPECT_EQ(std::count(block.begin(), block.begin() + 480, 0.0f), 480);
    EXPECT_EQ(block[480], 0.5f);
    EXPECT_EQ(block[1023], 0.5f);
}

// A positive drift, meaning a frame due later than it would be heard, gives a negative state and a
// factor above 1, which stretches the audio; a negative drift does the reverse. The order of the
// steps matters, since each starts from the state the one before left and from the time of the
// last change.
TEST_F(AudioRendererTest, DriftCorrectionEscalatesHoldsAndEnds) {
    ASSERT_TRUE(initStereo48k());
    // Started: the first frame lies in the past, so it plays at once.
    renderer->sendFrame(audioFrame(clock->now() - Second, 0, 48000, 2, 480, constant(0.5f)));
    render(480);
    ASSERT_GT(renderer->getRenderedSamplesCount(), 0);
    int64_t relative = 0;

    // The first step sets the mild factor. Half a second later 40 ms change nothing; after another
    // half second, a full second since the change, the same 40 ms bring the strong factor.
    struct Step {
        int64_t advance;   // of the clock before the frame
        int64_t drift;     // that the frame is sent with
        float factor;      // afterwards
        int32_t state;
    } steps[] = {
        {10 * Second, 20 * Ms, 1.001f, -1},
        {Second / 2, 40 * Ms, 1.001f, -1}, // less than a second since the last change
        {Second / 2, 40 * Ms, 1.005f, -2},
        {Second, 5 * Ms, 1.005f, -2},       // between 1 and 10 ms: held
        {Second, 20 * Ms, 1.005f, -2},      // never back from strong to mild
        {Second, Ms / 2, 1.0f, 0},          // below 1 ms: in step
        {Second, 5 * Ms, 1.0f, 0},          // not correcting and under 10 ms
        {Second, -20 * Ms, 0.999f, 1},
        {Second, -40 * Ms, 0.995f, 2},
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(index++);
        master->advance(step.advance);
        // When the next sample sent would be heard: now plus what waits in the ring, the resampler
        // and the driver. Stamping the frame with this plus step.drift makes the measured drift
        // exactly step.drift, so equality can be checked.
        const int64_t heard = clock->now() + renderer->getPendingBufferedTime() +
                              renderer->getPendingResamplerTime() +
                              renderer->getDriverLatencyTime();
        relative += 10 * Ms; // contiguous: no gap or overlap to fill
        renderer->sendFrame(
            audioFrame(heard + step.drift, relative, 48000, 2, 480, constant(0.5f)));
        EXPECT_EQ(renderer->getCurrentDriftTime(), step.drift);
        EXPECT_EQ(renderer->getRateFactor(), step.factor);
        EXPECT_EQ(renderer->getCurrentCorrectionState(), step.state);
        render(4096);
    }
}

// The second frame's relative time of 10 ms follows on from the first frame's 480 samples, so
// there is no overlap to cut and the skipping comes from the drift alone.
TEST_F(AudioRendererTest, FarBehindTheClockSkipsSamples) {
    ASSERT_TRUE(initStereo48k());
    driver->latency = 256;
    renderer->sendFrame(audioFrame(clock->now() - Second, 0, 48000, 2, 480, constant(0.5f)));
    render(480);
    master->advance(Second);
    const int64_t heard = clock->now() + renderer->getPendingBufferedTime() +
                          renderer->getPendingResamplerTime() + renderer->getDriverLatencyTime();
    // Sample i holds i, so what comes out tells what was skipped.
    renderer->sendFrame(audioFrame(heard - 60 * Ms, 10 * Ms, 48000, 2, 4800,
                                   [](uint32_t, uint32_t i) { return float(i); }));
    EXPECT_EQ(renderer->getCurrentCorrectionState(), AudioRenderer::SkippingSamples);
    // 2880 samples (60 ms) skipped; the other 1920 play sped up by the strong factor.
    EXPECT_EQ(renderer->getRateFactor(), 0.995f);
    // 1920 * 0.995 is 1910.4; the tolerance leaves room for the fraction and for input the
    // resampler still holds back.
    EXPECT_NEAR(double(renderer->getBufferedSamplesCount()), 1920 * 0.995, 2.0);
    const auto block = render(4096);
    EXPECT_EQ(block[0], 2880.0f);
}

// All three frames carry relative time 0, so only their timestamps show how they follow one
// another. The first ends at start + 10 ms and the second begins at start + 20 ms, which leaves
// 480 samples of silence. The second ends at start + 30 ms, so the third loses its first 10 ms,
// and its marker value 9 must not reach the output.
TEST_F(AudioRendererTest, LoopGapIsFilledWithSilenceAndOverlapIsSkipped) {
    ASSERT_TRUE(initStereo48k());
    // Equals the play time of a 4096-sample block by the formula in
    // FirstSampleWaitsForItsTimestamp, so the render below begins with the first frame and no
    // silence.
    const int64_t start = clock->now() - 4096 * Second / 48000;
    // 10 ms frames; the second one starts its pass again (relative time 0).
    renderer->sendFrame(audioFrame(start, 0, 48000, 2, 480, constant(0.5f)));
    renderer->sendFrame(audioFrame(start + 20 * Ms, 0, 48000, 2, 480, constant(0.25f)));
    // Overlapping by 10 ms: the first 480 samples of the frame are skipped.
    renderer->sendFrame(audioFrame(start + 20 * Ms, 0, 48000, 2, 960,
                                   [](uint32_t, uint32_t i) { return i < 480 ? 9.0f : 0.125f; }));
    EXPECT_EQ(renderer->getBufferedSamplesCount(), 480 * 4);
    int64_t taken = 0;
    const auto block = render(4096, 2, &taken);
    ASSERT_EQ(taken, 480 * 4);
    const std::vector<float> expected = [] {
        std::vector<float> v;
        v.insert(v.end(), 480, 0.5f);
        v.insert(v.end(), 480, 0.0f);
        v.insert(v.end(), 480, 0.25f);
        v.insert(v.end(), 480, 0.125f);
        return v;
    }();
    EXPECT_EQ(std::vector<float>(block.begin(), block.begin() + taken), expected);
}

// An empty frame and one whose sample count exceeds its buffer get the same warning; reading the
// second would run past the buffer. A new rate only warns, and the resampler's input rate follows
// it.
TEST_F(AudioRendererTest, FrameWithoutDataOrWithAChangedRate) {
    ASSERT_TRUE(initStereo48k());
    LogCapture log(LogLevel::WARNING);
    renderer->sendFrame(Frame());
    auto frame = audioFrame(clock->now(), 0, 48000, 2, 480, constant(0.5f));
    frame.getSurface()->samples = 100000; // more than its buffer holds
    renderer->sendFrame(frame);
    renderer->sendFrame(audioFrame(clock->now(), 0, 44100, 2, 441, constant(0.5f)));
    EXPECT_EQ(log.messages(), (std::vector<std::string>{"No data in audio frame!",
                                                        "No data in audio frame!",
                                                        "Input samplerate changed from 48000 to 44100!"}));
    EXPECT_EQ(renderer->getResampler()->getInputRate(), 44100);
}

TEST_F(AudioRendererTest, FrameWithFewerChannelsThanTheStreamFillsTheRestWithSilence) {
    ASSERT_TRUE(initStereo48k());
    renderer->sendFrame(audioFrame(clock->now() - Second, 0, 48000, 1, 480, constant(0.5f)));
    // These channel pointers are null; the samples are read back through getRenderedAudio, whose
    // pointer array ends with a null entry after the last channel.
    std::vector<float*> dummy(2);
    AudioData request{48000, 2, dummy.data(), 0, 480};
    ASSERT_EQ(renderer->renderAudio(request), 480);
    const auto out = renderer->getRenderedAudio(2);
    EXPECT_EQ(out[0][479], 0.5f);
    EXPECT_EQ(out[1][479], 0.0f);
    EXPECT_EQ(out[2], nullptr);
}

// A correction is under way before the flush, so the resets of drift, state and factor are
// visible. Flush also forgets that playback has begun: the next frame again gets 480 samples of
// silence for its 10 ms.
TEST_F(AudioRendererTest, FlushResetsTimingAndAlignsTheNextFrameAgain) {
    ASSERT_TRUE(initStereo48k());
    renderer->sendFrame(audioFrame(clock->now() - Second, 0, 48000, 2, 480, constant(0.5f)));
    render(480);
    master->advance(5 * Second);
    renderer->sendFrame(
        audioFrame(clock->now() + 20 * Ms, 10 * Ms, 48000, 2, 480, constant(0.5f)));
    ASSERT_EQ(renderer->getCurrentCorrectionState(), -1);

    renderer->flush();
    EXPECT_EQ(renderer->getCurrentDriftTime(), 0);
    EXPECT_EQ(renderer->getCurrentCorrectionState(), 0);
    EXPECT_EQ(renderer->getRateFactor(), 1.0f);
    EXPECT_EQ(renderer->getRenderedSamplesCount(), 0);
    EXPECT_EQ(renderer->getBufferedSamplesCount(), 0);
    EXPECT_EQ(renderer->getPendingResamplerTime(), 0);
    EXPECT_FALSE(renderer->hasPendingFrame());
    // The output buffer of the last block is cleared with the next one.
    const auto cleared = render(480);
    EXPECT_TRUE(std::all_of(cleared.begin(), cleared.end(), [](float v) { return v == 0; }));

    const int64_t playTime = clock->now() - 1024 * Second / 48000;
    renderer->sendFrame(audioFrame(playTime + 10 * Ms, 0, 48000, 2, 2048, constant(0.25f)));
    int64_t taken = 0;
    const auto block = render(1024, 2, &taken);
    EXPECT_EQ(taken, 1024 - 480);
    EXPECT_EQ(block[479], 0.0f);
    EXPECT_EQ(block[480], 0.25f);
}

// One second would need 48000 samples, yet the result is the ring's 4096. Zero and negative
// durations write nothing.
TEST_F(AudioRendererTest, SilenceIsBoundedToOneRing) {
    ASSERT_TRUE(initStereo48k());
    EXPECT_EQ(renderer->writeSilence(Second), 4096u);
    EXPECT_EQ(renderer->writeSilence(0), 0u);
    EXPECT_EQ(renderer->writeSilence(-Second), 0u);
}

} // namespace
} // namespace tessarine::testing

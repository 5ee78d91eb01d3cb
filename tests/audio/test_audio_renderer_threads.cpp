// The renderer between its two threads: the audio thread's path allocates nothing and never
// sees audio that a flush dropped; drift correction follows a skewed clock over minutes of
// virtual time.
#include "allocation_counter.h"
#include "audio_renderer_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <set>
#include <thread>

namespace tessarine::testing {
namespace {

TEST_F(AudioRendererTest, AudioThreadPathAllocatesNothing) {
    ASSERT_TRUE(renderer->init(outputFormat(16, 48000), audioStream(16, 48000)));
    renderer->sendFrame(audioFrame(clock->now() - Second, 0, 48000, 16, 2048, constant(0.5f)));
    std::vector<float*> dummy(16);
    AudioData request{48000, 16, dummy.data(), 0, 1024};
    uint64_t allocations = 0;
    int64_t taken = 0;
    {
        AllocationCounter counter;
        taken += renderer->renderAudio(request);
        renderer->getRenderedAudio(16);
        taken += renderer->renderAudio(request); // drains the ring
        renderer->getRenderedAudio(16);
        taken += renderer->renderAudio(request); // empty ring
        renderer->getRenderedAudio(16);
        allocations = counter.count();
    }
    EXPECT_EQ(taken, 2048);
    EXPECT_EQ(allocations, 0u);
    // The counter does count: a vector allocates.
    AllocationCounter counter;
    std::vector<int> v(10);
    EXPECT_GT(counter.count(), 0u);
}

// A flush while the audio thread copies from the ring must not let it play what was
// dropped: after flush returns, the ring is empty for the consumer too.
TEST_F(AudioRendererTest, NothingFlushedIsRenderedAfterTheFlush) {
    ASSERT_TRUE(initStereo48k());
    // The producer fills, flushes, then waits for a few blocks that began after the flush;
    // the consumer tells it when it has seen the next filling phase begin, so a block counted
    // as after the flush can only have found what the flush left.
    enum Phase { Filling, Flushed };
    std::atomic<int> phase{Filling};
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> rendersSinceFlush{0};
    std::atomic<bool> fillingSeen{false};
    std::atomic<uint64_t> staleBlocks{0};
    std::atomic<int64_t> renderedWhileFilling{0};
    std::thread consumer([&] {
        std::vector<float*> dummy(2);
        AudioData request{48000, 2, dummy.data(), 0, 256};
        while (!stop.load()) {
            const int seen = phase.load();
            if (seen == Filling)
                fillingSeen = true;
            const int64_t k = renderer->renderAudio(request);
            if (seen == Flushed) {
                if (k > 0)
                    ++staleBlocks;
                ++rendersSinceFlush;
            } else {
                renderedWhileFilling += k;
            }
        }
    });
    for (int round = 0; round < 2000; ++round) {
        buffer(4096, 1.0f);
        // Let the consumer get going on the ring before the flush lands.
        while (renderer->getBufferedSamplesCount() > 4096 - 256 * (1 + round % 8))
            std::this_thread::yield();
        renderer->flush();
        EXPECT_EQ(renderer->getBufferedSamplesCount(), 0);
        rendersSinceFlush = 0;
        phase = Flushed;
        while (rendersSinceFlush.load() < 3)
            std::this_thread::yield();
        fillingSeen = false;
        phase = Filling;
        while (!fillingSeen.load())
            std::this_thread::yield();
    }
    stop = true;
    consumer.join();
    EXPECT_EQ(staleBlocks.load(), 0u);
    EXPECT_GT(renderedWhileFilling.load(), 0);
}

struct SkewCase {
    const char* what;
    double skew;                 // the clock runs this much faster than the audio
    std::set<int32_t> visited;   // states seen at least once
    int64_t driftBound;          // |drift| stays below, once corrected the first time
};

class AudioRendererSkewTest : public AudioRendererTest,
                              public ::testing::WithParamInterface<SkewCase> {};

// Three minutes of virtual time: the producer keeps the ring fed as a pipeline does, the
// consumer takes 1024-sample blocks, and before each block the clock advances by a block's
// duration times the skew (the block is heard one driver latency later).
TEST_P(AudioRendererSkewTest, DriftCorrectionFollowsASkewedClock) {
    const SkewCase& c = GetParam();
    ASSERT_TRUE(initStereo48k());
    driver->latency = 1024;
    const int64_t start = clock->now() + 50 * Ms;
    int64_t nextFrame = 0;
    std::set<int32_t> visited;
    int64_t worstDrift = 0;
    bool corrected = false;
    std::vector<float*> dummy(2);
    AudioData request{48000, 2, dummy.data(), 0, 1024};
    double clockTime = double(clock->now());
    for (int block = 0; block < 180 * 48000 / 1024; ++block) {
        renderer->update();
        while (renderer->hasSpace()) {
            const int64_t at = nextFrame * 10 * Ms;
            renderer->sendFrame(audioFrame(start + at, at, 48000, 2, 480, constant(0.5f)));
            ++nextFrame;
        }
        const int32_t state = renderer->getCurrentCorrectionState();
        visited.insert(state);
        corrected = corrected || state != 0;
        if (corrected)
            worstDrift = std::max(worstDrift, std::abs(renderer->getCurrentDriftTime()));
        clockTime += 1024.0 / 48000 * 1e9 * (1 + c.skew);
        master->advance(int64_t(clockTime) - clock->now());
        renderer->renderAudio(request);
    }
    EXPECT_EQ(visited, c.visited);
    EXPECT_LT(worstDrift, c.driftBound);
    EXPECT_GT(renderer->getRenderedSamplesCount(), 170 * 48000);
}

INSTANTIATE_TEST_SUITE_P(
    Skews, AudioRendererSkewTest,
    ::testing::Values(
        // The mild factor makes up exactly 0.1%: one correction, then it holds.
        SkewCase{"fast by 0.1%", 0.001, {0, 1}, 30 * Ms},
        SkewCase{"slow by 0.1%", -0.001, {0, -1}, 30 * Ms},
        // The mild factor is not enough: it escalates, catches up and starts over.
        SkewCase{"fast by 0.3%", 0.003, {0, 1, 2}, 50 * Ms},
        SkewCase{"slow by 0.3%", -0.003, {0, -1, -2}, 50 * Ms}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

} // namespace
} // namespace tessarine::testing

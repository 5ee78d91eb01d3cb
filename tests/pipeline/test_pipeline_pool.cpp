// The pipeline pool: slots, suspension by priority, force-stops, releases, and its bound
// under many threads.
#include "pipeline_fixture.h"

#include "glimvane/pipeline/pipeline_pool.h"
#include "support/log_capture.h"

#include <random>

namespace tessarine::testing {
namespace {

using test::LogCapture;

bool suspendedNow(const std::shared_ptr<Pipeline>& pipeline) { return pipeline->isSuspended(); }

TEST(PipelinePriorityNames, NamesAndUnknown) {
    EXPECT_STREQ(toStr(PipelinePriority::Normal), "Normal");
    EXPECT_STREQ(toStr(PipelinePriority::High), "High");
    EXPECT_STREQ(toStr(static_cast<PipelinePriority>(5)), "Unknown");
}

TEST(PipelinePoolTest, SlotsSuspensionAndForceStops) {
    PipelinePool pool(2, 3);
    EXPECT_EQ(pool.availableCount(), 3u);
    auto p0 = pool.request(PipelinePriority::Normal);
    auto p1 = pool.request(PipelinePriority::Normal);
    auto p2 = pool.request(PipelinePriority::Normal);
    ASSERT_TRUE(p0 && p1 && p2);
    EXPECT_EQ(p0->getName(), "pipeline-0");
    EXPECT_EQ(p1->getName(), "pipeline-1");
    EXPECT_EQ(p2->getName(), "pipeline-2");
    EXPECT_EQ(pool.availableCount(), 0u);
    // The third request suspends the oldest.
    EXPECT_TRUE(suspendedNow(p0));
    EXPECT_FALSE(suspendedNow(p1));
    EXPECT_FALSE(suspendedNow(p2));

    // A fourth: the first entry in order (slot 0, suspended) is force-stopped and its slot
    // handed out again at once; slot 1 is suspended to stay within two active.
    LogCapture log(LogLevel::WARNING);
    auto p3 = pool.request(PipelinePriority::Normal);
    ASSERT_TRUE(p3);
    EXPECT_EQ(p3->getName(), "pipeline-0");
    EXPECT_TRUE(
        log.contains("No pipelines available, trying to force-stop the lowest priority one"));
    EXPECT_TRUE(p0->isStopped());
    EXPECT_TRUE(suspendedNow(p1));
    EXPECT_FALSE(suspendedNow(p2));
    EXPECT_FALSE(suspendedNow(p3));
}

// A requester may not have started its pipeline yet when another request force-stops it; it
// then never runs (and never takes a hardware context beside the slot's new pipeline).
TEST(PipelinePoolTest, APipelineForceStoppedBeforeItsStartNeverRuns) {
    PipelinePool pool(1, 1);
    auto first = pool.request(PipelinePriority::Normal);
    LogCapture log(LogLevel::WARNING);
    auto second = pool.request(PipelinePriority::Normal);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->getName(), "pipeline-0");
    first->start();
    EXPECT_EQ(first->getRunState(), PipelineRunState::Stopped);
    EXPECT_FALSE(log.contains("Pipeline already started!"));
}

TEST(PipelinePoolTest, NormalRequestsDoNotDisplaceHighPipelines) {
    PipelinePool pool(2, 3);
    std::vector<std::shared_ptr<Pipeline>> held;
    for (int i = 0; i < 3; ++i)
        held.push_back(pool.request(PipelinePriority::High));
    LogCapture log(LogLevel::WARNING);
    EXPECT_FALSE(pool.request(PipelinePriority::Normal));
    EXPECT_TRUE(log.contains("All active pipelines are of higher priority than Normal!"));
    EXPECT_EQ(pool.availableCount(), 0u);
}

TEST(PipelinePoolTest, AHighRequestAmongHighPipelinesIsHandedOutSuspendedWhenItIsTheOldest) {
    PipelinePool pool(1, 3);
    auto high = pool.request(PipelinePriority::High);
    auto normal = pool.request(PipelinePriority::Normal);
    // The new Normal pipeline is the only candidate: it comes suspended.
    EXPECT_TRUE(suspendedNow(normal));
    EXPECT_FALSE(suspendedNow(high));
}

TEST(PipelinePoolTest, ReleasingResumesTheHighestPrioritySuspendedPipeline) {
    PipelinePool pool(1, 3);
    auto a = pool.request(PipelinePriority::Normal);
    auto b = pool.request(PipelinePriority::Normal);
    auto c = pool.request(PipelinePriority::Normal);
    EXPECT_TRUE(suspendedNow(a));
    EXPECT_TRUE(suspendedNow(b));
    EXPECT_FALSE(suspendedNow(c));
    pool.release(c);
    EXPECT_TRUE(c->isStopped());
    // The newest suspended one.
    EXPECT_FALSE(suspendedNow(b));
    EXPECT_TRUE(suspendedNow(a));
    // The slot comes back at the next request's clean-up, not at the release.
    EXPECT_EQ(pool.availableCount(), 0u);
    auto d = pool.request(PipelinePriority::Normal);
    EXPECT_EQ(d->getName(), "pipeline-2");
    EXPECT_EQ(pool.availableCount(), 0u);
}

TEST(PipelinePoolTest, RaisingASuspendedPipelineResumesItAndSuspendsAnother) {
    PipelinePool pool(2, 3);
    auto a = pool.request(PipelinePriority::Normal);
    auto b = pool.request(PipelinePriority::Normal);
    auto c = pool.request(PipelinePriority::Normal);
    ASSERT_TRUE(suspendedNow(a));
    pool.updatePriority(*a, PipelinePriority::High);
    EXPECT_FALSE(suspendedNow(a));
    EXPECT_TRUE(suspendedNow(b));
    EXPECT_FALSE(suspendedNow(c));
}

class PipelinePoolUnderLoad : public PipelineTest {};

// Sixteen threads request, play and release pipelines with random priorities. Pipelines are
// force-stopped under each other's feet; a slot is reused only once its pipeline has ended,
// so no more pipelines than slots ever hold a hardware context.
TEST_F(PipelinePoolUnderLoad, KeepsItsBoundUnderSixteenThreads) {
    runInApplication([&] {
        auto pool = std::make_unique<PipelinePool>(2, 3);
        pool->setHwContextFactory(renderer.get());
        std::atomic<int> handedOut{0};
        std::atomic<int> refused{0};
        std::vector<std::thread> threads;
        LogCapture quiet(LogLevel::FATAL);
        for (int t = 0; t < 16; ++t) {
            threads.emplace_back([&, t] {
                std::mt19937 random(t);
                for (int round = 0; round < 12; ++round) {
                    const auto priority = PipelinePriority(random() % 2);
                    std::shared_ptr<Pipeline> pipeline = pool->request(priority);
                    if (!pipeline) {
                        ++refused;
                        continue;
                    }
                    ++handedOut;
                    pipeline->setInput("test://clip?duration=400&fps=100");
                    pipeline->setInitialConfig(PipelineConfig{});
                    pipeline->pushEvent(
                        {PipelineEventType::SetPlayState, int64_t(SourcePlayState::play), true});
                    pipeline->start();
                    std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 3000));
                    if (random() % 3 == 0)
                        pool->updatePriority(*pipeline, PipelinePriority(random() % 2));
                    pool->release(pipeline);
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_GT(handedOut.load(), 16);
        EXPECT_GT(rendererCount("contextsCreated"), 0);
        EXPECT_LE(rendererCount("peakContexts"), 3);
        // The pool's last pipelines end with it.
        pool.reset();
        EXPECT_EQ(rendererCount("liveContexts"), 0);
    });
}

} // namespace
} // namespace tessarine::testing

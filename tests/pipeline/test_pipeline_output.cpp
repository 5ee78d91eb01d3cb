// Output timing on the video driver's clock, driven by a manual master clock: when frames are
// presented, dropped, held back or repeated, and how scheduling re-anchors the time line.
#include "pipeline_fixture.h"

#include "support/log_capture.h"

namespace tessarine::testing {
namespace {

using test::LogCapture;

class PipelineOutput : public PipelineTest {
protected:
    // The driver's clock reading when the manual master stands at t.
    int64_t at(int64_t t) {
        manual->time.store(t);
        return video->getClock()->now();
    }
    void useManualClock() {
        manual = Ref<ManualClock>(new ManualClock);
        manual->time.store(1000 * Ms);
        video->getClock()->setMaster(manual.get());
    }
    std::unique_ptr<Pipeline> playing(const std::string& name, int64_t scheduled) {
        auto pipeline = makePipeline("test://clip?duration=4000&fps=25", PipelineConfig{},
                                     SourcePlayState::play, name);
        pipeline->pushEvent({PipelineEventType::ScheduleOutput, scheduled, true});
        pipeline->start();
        return pipeline;
    }
    std::optional<int64_t> shownPts(Pipeline& pipeline) {
        std::optional<Frame> frame = pipeline.requestVideoFrame();
        return frame ? std::optional<int64_t>(frame->getPts()) : std::nullopt;
    }
    bool presentsAt(Pipeline& pipeline, int64_t now, int64_t pts) {
        return waitUntil([&] {
            pipeline.updateOutput(now);
            return shownPts(pipeline) == pts;
        });
    }

    Ref<ManualClock> manual;
};

TEST_F(PipelineOutput, NothingIsPresentedBeforeOutputIsScheduled) {
    runInApplication([&] {
        useManualClock();
        const std::string name = freshName("unscheduled");
        auto pipeline = makePipeline("test://clip?duration=4000&fps=25", PipelineConfig{},
                                     SourcePlayState::play, name);
        pipeline->start();
        ASSERT_TRUE(waitUntil([&] { return rendererCount("framesInFlight") >= 3; }));
        for (int k = 0; k < 20; ++k) {
            std::optional<PipelineState> state = pipeline->updateOutput(at(k * 100 * Ms));
            ASSERT_TRUE(state);
            EXPECT_EQ(state->position, 0);
        }
        EXPECT_FALSE(pipeline->hasVideoOutputFrame());
        EXPECT_FALSE(pipeline->isOutputScheduled());
        for (const char* metric : {"jitter_seconds", "duplicated_frames", "late_frames"})
            EXPECT_EQ(metricValue(metric, name), 0.0) << metric;
    });
}

TEST_F(PipelineOutput, AFrameIsShownFromTwoMillisecondsBeforeItsTime) {
    runInApplication([&] {
        useManualClock();
        const int64_t scheduled = at(5000 * Ms);
        auto pipeline = playing("window", scheduled);
        ASSERT_TRUE(waitUntil([&] { return rendererCount("framesInFlight") >= 3; }));
        pipeline->updateOutput(at(5000 * Ms - 2 * Ms - 1));
        EXPECT_FALSE(pipeline->hasVideoOutputFrame());
        ASSERT_TRUE(presentsAt(*pipeline, at(5000 * Ms - 2 * Ms), 0));
        pipeline->updateOutput(at(5040 * Ms - 2 * Ms - 1));
        EXPECT_EQ(shownPts(*pipeline), 0);
        ASSERT_TRUE(presentsAt(*pipeline, at(5040 * Ms - 2 * Ms), 40 * Ms));
    });
}

TEST_F(PipelineOutput, WhenSeveralFramesAreDueTheLatestIsShownAndTheOthersDropped) {
    runInApplication([&] {
        useManualClock();
        const std::string name = freshName("catch-up");
        const int64_t scheduled = at(5000 * Ms);
        auto pipeline = playing(name, scheduled);
        ASSERT_TRUE(waitUntil([&] { return rendererCount("framesInFlight") >= 3; }));
        LogCapture log(LogLevel::WARNING);
        ASSERT_TRUE(pipeline->updateVideoOutput(at(5080 * Ms)));
        EXPECT_EQ(shownPts(*pipeline), 80 * Ms);
        EXPECT_EQ(log.messages(),
                  (std::vector<std::string>{"[" + name + "] Frame dropped, diff: 80.000 ms",
                                            "[" + name + "] Frame dropped, diff: 40.000 ms"}));
        EXPECT_EQ(metricValue("dropped_frames", name), 2.0);
    });
}

TEST_F(PipelineOutput, AFrameNotYetUploadedHoldsPresentationBack) {
    runInApplication([&] {
        useManualClock();
        // One picture may be out: the one on screen.
        renderer->setProperty("maxInFlight", Variant(1));
        auto pipeline = playing("upload", at(5000 * Ms));
        ASSERT_TRUE(presentsAt(*pipeline, at(5000 * Ms), 0));
        ASSERT_TRUE(waitUntil([&] { return pipeline->isReadyToOutput(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(pipeline->updateVideoOutput(at(9000 * Ms)));
        EXPECT_EQ(shownPts(*pipeline), 0);
    });
}

TEST_F(PipelineOutput, SchedulingReanchorsAndImmediateSchedulingKeepsTheAnchor) {
    runInApplication([&] {
        useManualClock();
        auto pipeline = playing("anchor", at(5000 * Ms));
        for (int k = 0; k < 4; ++k)
            ASSERT_TRUE(presentsAt(*pipeline, at(5000 * Ms + k * 40 * Ms), k * 40 * Ms));
        EXPECT_EQ(pipeline->updateOutput(at(5130 * Ms))->position, 130 * Ms);

        // The position lies in the frame on screen; the next queued frame is due at once.
        const int64_t again = at(20000 * Ms);
        pipeline->pushEvent({PipelineEventType::ScheduleOutput, again, true});
        ASSERT_TRUE(waitUntil([&] { return pipeline->getScheduledOutputTime() == again; }));
        pipeline->updateOutput(at(20000 * Ms - 2 * Ms - 1));
        EXPECT_EQ(shownPts(*pipeline), 120 * Ms);
        ASSERT_TRUE(presentsAt(*pipeline, at(20000 * Ms), 160 * Ms));

        // Moving only the scheduled time keeps the anchor: frame 200 ms is due 40 ms after it.
        pipeline->scheduleOutputImmediate(at(30000 * Ms));
        pipeline->updateOutput(at(30040 * Ms - 2 * Ms - 1));
        EXPECT_EQ(shownPts(*pipeline), 160 * Ms);
        ASSERT_TRUE(presentsAt(*pipeline, at(30040 * Ms - 2 * Ms), 200 * Ms));
        EXPECT_EQ(pipeline->updateOutput(at(30050 * Ms))->position, 210 * Ms);
    });
}

// An owner that presents only every 500 ms (a host busy drawing its pictures) while at most
// four pictures are out at a time: each presentation moves the picture on by a few frames, so
// the pictures fall further behind the schedule each time. The position stays with the picture
// on screen; the clock alone would have put it at the media's end while the pictures still
// play.
TEST_F(PipelineOutput, ThePositionStaysWithThePictureWhenPresentationFallsBehind) {
    runInApplication([&] {
        useManualClock();
        auto pipeline = playing("behind", at(5000 * Ms));
        int64_t lastShown = -1;
        for (int k = 0; k < 24; ++k) {
            SCOPED_TRACE(::testing::Message() << "presentation " << k);
            // The pipeline fills what it may hold before the owner comes again.
            ASSERT_TRUE(waitUntil([&] { return rendererCount("framesInFlight") >= 4; }));
            const std::optional<PipelineState> state =
                pipeline->updateOutput(at(5000 * Ms + k * 500 * Ms));
            ASSERT_TRUE(state);
            const std::optional<Frame> shown = pipeline->requestVideoFrame();
            ASSERT_TRUE(shown);
            EXPECT_GT(shown->getRelativePts(), lastShown) << "the pictures move on";
            lastShown = shown->getRelativePts();
            EXPECT_GE(state->position, shown->getRelativePts());
            EXPECT_LE(state->position, shown->getRelativePts() + shown->getDuration());
        }
        // Seconds behind the clock by now, and far from the end of the 4 s clip.
        EXPECT_LT(lastShown, 4000 * Ms - 1000 * Ms);
    });
}

} // namespace
} // namespace tessarine::testing

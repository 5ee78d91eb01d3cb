// Opening the media, key-frame snapping of in- and outpoints, range and duration changes,
// still pictures, and the media folder that file URLs cannot leave.
#include "pipeline_fixture.h"

#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <fstream>

namespace tessarine::testing {
namespace {

using test::LogCapture;

// Times are in nanoseconds. Without an outpoint the range runs to the end of the media.
PipelineConfig withDuration(int64_t duration, int64_t inpoint = 0,
                            std::optional<int64_t> outpoint = std::nullopt) {
    PipelineConfig config;
    config.duration = duration;
    config.inpoint = inpoint;
    config.outpoint = outpoint;
    return config;
}

// The first snapshot once the pipeline runs.
PipelineState runningState(Pipeline& pipeline) {
    // updateOutput gives no value until the pipeline runs, so the poll repeats until it does. On a
    // timeout the failure is recorded and a default state returned, which lets the caller continue
    // without reading an empty optional.
    std::optional<PipelineState> state;
    EXPECT_TRUE(waitUntil([&] { return (state = pipeline.updateOutput(0)).has_value(); }));
    return state.value_or(PipelineState{});
}

// A snapshot once the condition holds.
PipelineState stateWhen(Pipeline& pipeline, const std::function<bool(const PipelineState&)>& test) {
    // Every poll takes a snapshot, and a change flag shows up in one snapshot only. A condition on
    // a flag must therefore be tested here, on the snapshot that carries it, and not in a later
    // call. On a timeout the last snapshot is returned, so the caller's own checks show the values
    // reached.
    std::optional<PipelineState> state;
    EXPECT_TRUE(waitUntil([&] {
        state = pipeline.updateOutput(0);
        return state && test(*state);
    }));
    return state.value_or(PipelineState{});
}

// The value is passed on even when hasValue is false, so a test can check which of the two the
// pipeline follows.
void push(Pipeline& pipeline, PipelineEventType type, int64_t value, bool hasValue = true) {
    pipeline.pushEvent({type, value, hasValue});
}

class PipelineMedia : public PipelineTest {};

// Key frames every 200 ms: 0, 200, 400, ...
const std::string KeyEvery200 = "test://clip?duration=2000&fps=25&keyint=5";

TEST_F(PipelineMedia, TheInpointSnapsToItsKeyFrameWhenMoreThanAMillisecondAway) {
    runInApplication([&] {
        {
            LogCapture log(LogLevel::WARNING);
            // The inpoint is 0.5 ms past the key frame at 200 ms, within the tolerance, so it
            // stays as configured and nothing is logged.
            auto pipeline = makePipeline(KeyEvery200, withDuration(2000 * Ms, 200 * Ms + 500000));
            pipeline->start();
            PipelineState state = runningState(*pipeline);
            EXPECT_EQ(state.config.inpoint, 200 * Ms + 500000);
            EXPECT_FALSE(state.inpointChanged);
            EXPECT_TRUE(log.messages().empty());
        }
        LogCapture log(LogLevel::WARNING);
        // Now it is 1.5 ms past the same key frame, so the inpoint moves back to 200 ms and the
        // change is reported.
        auto pipeline = makePipeline(KeyEvery200, withDuration(2000 * Ms, 201 * Ms + 500000));
        pipeline->start();
        PipelineState state = runningState(*pipeline);
        EXPECT_EQ(state.config.inpoint, 200 * Ms);
        EXPECT_TRUE(state.inpointChanged);
        EXPECT_TRUE(log.contains("Snapped inpoint from 0.2015 to 0.2000"));
        // The flag is reported once: the next snapshot no longer has it.
        EXPECT_FALSE(pipeline->updateOutput(0)->inpointChanged);
    });
}

TEST_F(PipelineMedia, OpeningResetsPointsOutsideTheMedia) {
    struct Case {
        PipelineConfig config;
        int64_t inpoint;
        std::optional<int64_t> outpoint;
        std::vector<std::string> messages;
    };
    // An inpoint beyond the 2000 ms of media becomes zero. An outpoint beyond the end, or one
    // equal to the inpoint, is cleared, so the range runs to the end. The inpoints that are kept
    // lie on key frames, so snapping does not affect the results.
    const Case cases[] = {
        {withDuration(2000 * Ms, 3000 * Ms), 0, std::nullopt, {"Setting inpoint to zero"}},
        {withDuration(2000 * Ms, 0, 2500 * Ms), 0, std::nullopt, {"Resetting outpoint"}},
        {withDuration(2000 * Ms, 400 * Ms, 400 * Ms),
         400 * Ms,
         std::nullopt,
         {"Resetting outpoint"}},
        {withDuration(2000 * Ms, 400 * Ms, 800 * Ms), 400 * Ms, 800 * Ms, {}},
    };
    runInApplication([&] {
        for (const Case& c : cases) {
            LogCapture log(LogLevel::INFO);
            auto pipeline = makePipeline(KeyEvery200, c.config);
            pipeline->start();
            PipelineState state = runningState(*pipeline);
            EXPECT_EQ(state.config.inpoint, c.inpoint);
            EXPECT_EQ(state.config.outpoint, c.outpoint);
            // Playback starts at the corrected inpoint, not at the one configured.
            EXPECT_EQ(state.position, c.inpoint);
            EXPECT_EQ(state.config.duration, 2000 * Ms);
            for (const std::string& message : c.messages)
                EXPECT_TRUE(log.contains(LogLevel::INFO, message)) << message;
        }
    });
}

TEST_F(PipelineMedia, InpointEventsMoveOntoKeyFrames) {
    runInApplication([&] {
        // The outpoint at 1200 ms lies on a key frame, which lets a step below ask for an inpoint
        // that would leave an empty range.
        auto pipeline = makePipeline(KeyEvery200, withDuration(2000 * Ms, 0, 1200 * Ms));
        pipeline->start();
        runningState(*pipeline);
        struct Step {
            int64_t requested;
            int64_t inpoint;
            bool changed;
        };
        // The steps share one pipeline, so each starts from the inpoint the one before it left.
        // 650 ms goes back to the key frame at 600. 1210 ms would go to 1200, the outpoint itself,
        // so it ends up 40 ms earlier at 1160, which is not a key frame.
        const Step steps[] = {
            {650 * Ms, 600 * Ms, true},
            // Less than 0.1 ms away: nothing.
            {600 * Ms + 99999, 600 * Ms, false},
            // On the key frame at the outpoint: one frame earlier.
            {1210 * Ms, 1160 * Ms, true},
            {0, 0, true},
        };
        for (const Step& step : steps) {
            push(*pipeline, PipelineEventType::SetInpoint, step.requested);
            // A step that changes something must also show the flag. One that changes nothing has
            // no flag to wait for, so there the inpoint alone decides.
            PipelineState state = stateWhen(*pipeline, [&](const PipelineState& s) {
                return s.config.inpoint == step.inpoint && (s.inpointChanged || !step.changed);
            });
            EXPECT_EQ(state.config.inpoint, step.inpoint) << step.requested;
        }
    });
}

TEST_F(PipelineMedia, OutpointEventsEndOnTheKeyFrameAtOrBeforeThem) {
    struct Case {
        std::string url;
        PipelineConfig config;
        int64_t requested;
        bool hasValue;
        std::optional<int64_t> outpoint;
    };
    // This clip sets no key frame interval. The request for 370 ms works from the frame at 360,
    // whose end at 400 ms is the inpoint, so one more frame is added: 440 ms.
    const std::string everyFrame = "test://clip?duration=2000&fps=25";
    // The outpoint is the end of the key frame, not its start: 1010 ms finds the key frame at
    // 1000, and 1000 + 40 = 1040. For 1990 ms the key frame at 1800 ends at 1840, 150 ms away,
    // while the media ends 10 ms away. The clearing cases begin with an outpoint so that clearing
    // it is a change the wait below can see.
    const Case cases[] = {
        {KeyEvery200, withDuration(2000 * Ms), 1010 * Ms, true, 1040 * Ms},
        // Always a present outpoint, whatever the event says.
        {KeyEvery200, withDuration(2000 * Ms), 1010 * Ms, false, 1040 * Ms},
        // Within the last millisecond: cleared.
        {KeyEvery200, withDuration(2000 * Ms, 0, 1040 * Ms), 1999 * Ms + 1, true, std::nullopt},
        // The media's end is nearer than the key frame's end: cleared.
        {KeyEvery200, withDuration(2000 * Ms, 0, 1040 * Ms), 1990 * Ms, true, std::nullopt},
        // On the inpoint: one frame later.
        {everyFrame, withDuration(2000 * Ms, 400 * Ms), 370 * Ms, true, 440 * Ms},
    };
    runInApplication([&] {
        for (const Case& c : cases) {
            auto pipeline = makePipeline(c.url, c.config);
            pipeline->start();
            runningState(*pipeline);
            push(*pipeline, PipelineEventType::SetOutpoint, c.requested, c.hasValue);
            PipelineState state =
                stateWhen(*pipeline, [&](const PipelineState& s) { return s.outpointChanged; });
            EXPECT_EQ(state.config.outpoint, c.outpoint) << c.requested;
        }
    });
}

TEST_F(PipelineMedia, WithoutAGivenDurationRangeEventsChangeNothing) {
    runInApplication([&] {
        // With a default config the media's own duration is published, yet finite stays false, and
        // range events are then ignored.
        auto pipeline = makePipeline(KeyEvery200, PipelineConfig{});
        pipeline->start();
        EXPECT_EQ(runningState(*pipeline).config.duration, 2000 * Ms);
        push(*pipeline, PipelineEventType::SetInpoint, 650 * Ms);
        push(*pipeline, PipelineEventType::SetOutpoint, 1010 * Ms);
        // The step is queued behind the two range events, and the test looks at the range only
        // after this and the waits below.
        push(*pipeline, PipelineEventType::Step, 0);
        ASSERT_TRUE(waitUntil([&] { return !pipeline->isOutputScheduled(); }));
        // No change is expected, so there is no state to wait for; the pause gives an unwanted
        // change time to appear.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PipelineState state = *pipeline->updateOutput(0);
        EXPECT_FALSE(state.config.finite);
        EXPECT_EQ(state.config.inpoint, 0);
        EXPECT_FALSE(state.config.outpoint);
    });
}

TEST_F(PipelineMedia, ADurationChangeReopensTheDemuxer) {
    runInApplication([&] {
        // The synthetic media takes the duration it is given.
        auto pipeline =
            makePipeline("test://clip?fps=25", withDuration(2000 * Ms, 400 * Ms, 1200 * Ms));
        pipeline->start();
        EXPECT_EQ(runningState(*pipeline).config.duration, 2000 * Ms);
        LogCapture log(LogLevel::INFO);
        // This is 1 ns short of 0.1 ms away from the current duration, too little to reopen the
        // demuxer.
        push(*pipeline, PipelineEventType::SetDuration, 2000 * Ms + 99999);
        push(*pipeline, PipelineEventType::Step, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(log.contains("Re-opening demuxer"));
        push(*pipeline, PipelineEventType::SetDuration, 1000 * Ms);
        PipelineState state = stateWhen(
            *pipeline, [](const PipelineState& s) { return s.config.duration == 1000 * Ms; });
        // The new duration is published before the pipeline thread logs the reopening.
        EXPECT_TRUE(waitUntil([&] { return log.contains("Re-opening demuxer"); }));
        // Reopening resets the whole range: the inpoint goes to zero although 400 ms would still
        // fit into 1000 ms. It is not flagged as an inpoint change.
        EXPECT_EQ(state.config.inpoint, 0);
        EXPECT_FALSE(state.config.outpoint);
        EXPECT_FALSE(state.inpointChanged);
    });
}

TEST_F(PipelineMedia, AStillPictureRepeatsWithoutSeeking) {
    runInApplication([&] {
        // An arbitrary start on the output clock, far from zero, so that output times and media
        // times cannot be confused.
        constexpr int64_t T0 = 3000000 * Ms;
        LogCapture log(LogLevel::ERROR);
        auto pipeline = makePipeline("test://still?still=1&duration=500", PipelineConfig{});
        // Scheduled before the start, so media time 0 falls on T0. The copies are then due at T0,
        // T0 + 500 ms and T0 + 1000 ms, with a pts of 0, 500 and 1000 ms.
        pipeline->pushEvent({PipelineEventType::ScheduleOutput, T0, true});
        pipeline->start();
        // Each copy is due one range length after the previous one.
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(waitUntil([&] {
                pipeline->updateOutput(T0 + k * 500 * Ms);
                std::optional<Frame> frame = pipeline->requestVideoFrame();
                return frame && frame->getPts() == k * 500 * Ms;
            })) << k;
        }
        // A seek into the middle of the picture must move the position to 100 ms without logging
        // an error.
        push(*pipeline, PipelineEventType::Seek, 100 * Ms);
        ASSERT_TRUE(waitUntil([&] { return pipeline->updateOutput(0)->position == 100 * Ms; }));
        EXPECT_TRUE(log.messages().empty());
    });
}

TEST_F(PipelineMedia, FileUrlsStayInsideTheMediaFolder) {
    TempDir temp;
    std::filesystem::create_directories(temp.file("media"));
    std::filesystem::create_directories(temp.file("private"));
    // A one-frame Y4M picture in each folder.
    for (const char* folder : {"media", "private"}) {
        std::ofstream out(temp.file(std::string(folder) + "/pic.y4m"), std::ios::binary);
        // A mono picture of 4 by 2 pixels is 8 bytes of luma with no chroma, hence the 8 bytes
        // after the frame header. Binary mode keeps the line ends as single bytes.
        out << "YUV4MPEG2 W4 H2 F25:1 Cmono\nFRAME\n" << std::string(8, '\x80');
    }
    struct Case {
        std::string url;
        bool opens;
    };
    const Case cases[] = {
        {"pic.y4m", true},
        {temp.file("media/pic.y4m"), true},
        {"file:///pic.y4m", true},
        {"../private/pic.y4m", false},
        {"file:///../private/pic.y4m", false},
        {"file:///%2e%2e/private/pic.y4m", false},
        {"sub/../../private/pic.y4m", false},
        // Read as a path below the media folder, where there is no such file.
        {temp.file("private/pic.y4m"), false},
    };
    runInApplication([&] {
        // This has to be set before a pipeline opens its media, as the names are resolved against
        // it.
        Application::instance()->setMediaDir(temp.file("media"));
        for (const Case& c : cases) {
            LogCapture log(LogLevel::INFO);
            auto pipeline = makePipeline(c.url, PipelineConfig{});
            pipeline->start();
            // A refused URL stops the pipeline without it ever running, so the wait accepts either
            // outcome and the next line tells them apart.
            ASSERT_TRUE(waitUntil([&] { return pipeline->isRunning() || pipeline->isStopped(); }));
            EXPECT_EQ(pipeline->isRunning(), c.opens) << c.url;
            if (!c.opens)
                EXPECT_TRUE(
                    log.contains(LogLevel::ERROR, "Could not open demuxer for '" + c.url + "'"))
                    << c.url;
        }
    });
}

} // namespace
} // namespace tessarine::testing

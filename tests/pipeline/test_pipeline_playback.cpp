// The decode pipeline on its thread, playing synthetic media through the stand-in drivers.
// Presentation runs on a virtual output clock: the test passes the times to updateOutput.
#include "pipeline_fixture.h"

#include "glimvane/core/formats.h"
#include "glimvane/core/stream_info.h"
#include "glimvane/pipeline/pipeline_decoder.h"
#include "glimvane/util/malloc_allocator.h"
#include "support/log_capture.h"

#include <atomic>

namespace tessarine::testing {
namespace {

using test::LogCapture;

// Origin of the virtual output clock. A test schedules output at T0 or a little later and passes
// times such as T0 + 80 * Ms, so frame times on the time line are plain offsets from it.
constexpr int64_t T0 = 5000000 * Ms;

// Without an outpoint the range runs to the end of the media. Looping is on unless a caller turns
// it off, and the remaining fields keep the defaults of PipelineConfig.
PipelineConfig range(int64_t inpoint, std::optional<int64_t> outpoint = std::nullopt,
                     bool loop = true) {
    PipelineConfig config;
    config.inpoint = inpoint;
    config.outpoint = outpoint;
    config.loop = loop;
    return config;
}

// Calls updateOutput at now until the frame of that pts is on screen.
bool presents(Pipeline& pipeline, int64_t now, int64_t pts) {
    // The pipeline decodes on its own thread, so the same output time is offered again and again
    // until the frame has arrived. The pts must match exactly: a frame that was skipped makes the
    // wait fail, a later one does not pass for it. This pts counts along the output time line, so
    // it is not the position in the media once a range starts late or loops.
    return waitUntil([&] {
        pipeline.updateOutput(now);
        std::optional<Frame> frame = pipeline.requestVideoFrame();
        return frame && frame->getPts() == pts;
    });
}

// Reading the state also drives presentation, because updateOutput does both. The default time of
// 0 lies far before T0, so it is meant for checks of the state alone. The result is empty when the
// pipeline is not running.
std::optional<PipelineState> snapshot(Pipeline& pipeline, int64_t now = 0) {
    return pipeline.updateOutput(now);
}

// The event only queues the time. It takes effect when the pipeline's thread handles it, so a test
// that depends on the new time has to wait for it, unlike with scheduleOutputImmediate.
void schedule(Pipeline& pipeline, int64_t time) {
    pipeline.pushEvent({PipelineEventType::ScheduleOutput, time, true});
}

class PipelinePlayback : public PipelineTest {};

// Walks the time line in steps of one frame and compares the frame number at each step, over at
// least two passes of the range. The inpoint of 200 ms is frame 200 / 40 = 5. The outpoint is
// exclusive while playing: with 160 ms, frame 4 would start right at it, so frame 3 is the last
// one before the loop.
TEST_F(PipelinePlayback, TheRangeLoopsWithoutAGapOnTheTimeLine) {
    struct Case {
        PipelineConfig config;
        std::vector<uint64_t> frameNumbers;
    };
    // 10 frames of 40 ms.
    const Case cases[] = {
        {range(0), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}},
        {range(200 * Ms), {5, 6, 7, 8, 9, 5, 6, 7, 8, 9, 5, 6}},
        {range(0, 160 * Ms), {0, 1, 2, 3, 0, 1, 2, 3, 0, 1}},
    };
    runInApplication([&] {
        for (const Case& c : cases) {
            auto pipeline = makePipeline("test://clip?duration=400&fps=25", c.config);
            // Series of one name live on from earlier pipelines.
            const double dropped = metricValue("dropped_frames", "pipeline-0").value_or(0);
            // Queued before start, so the schedule is already waiting when the thread begins to
            // handle events.
            schedule(*pipeline, T0);
            pipeline->start();
            for (size_t k = 0; k < c.frameNumbers.size(); ++k) {
                // The pts goes on growing across a loop while the frame number starts over. In the
                // first case k = 10 is due at 400 ms and shows frame 0 again.
                const int64_t pts = int64_t(k) * 40 * Ms;
                ASSERT_TRUE(presents(*pipeline, T0 + pts, pts)) << k;
                EXPECT_EQ(pipeline->requestVideoFrame()->getFrameNumber(), c.frameNumbers[k]) << k;
            }
            // An unchanged counter shows that every frame of the passes was presented in its turn
            // and none was skipped to catch up, not even at the loop point.
            EXPECT_EQ(metricValue("dropped_frames", "pipeline-0"), dropped);
        }
    });
}

TEST_F(PipelinePlayback, AnAudioAndVideoMediaLoopsOnlyWhenBothStreamsEnded) {
    runInApplication([&] {
        // Sound in 30 ms packets. It plays on the driver in real time, so output is scheduled
        // on the driver's clock; the pictures of the next pass wait for the sound to end.
        auto pipeline =
            makePipeline("test://clip?duration=400&fps=25&audio=1&audioms=30", range(0));
        // The lead of 100 ms keeps the first picture's time ahead of the running clock while the
        // thread opens the media.
        const int64_t start = video->getClock()->now() + 100 * Ms;
        schedule(*pipeline, start);
        pipeline->start();
        ASSERT_TRUE(playAudioOf(*pipeline));
        // 25 pictures are two full passes of ten and half of a third, so the loop point is crossed
        // twice: at k = 10 and k = 20 the frame number returns to 0 while the pts moves on to 400
        // and 800 ms.
        for (int k = 0; k < 25; ++k) {
            const int64_t pts = int64_t(k) * 40 * Ms;
            ASSERT_TRUE(presents(*pipeline, start + pts, pts)) << k;
            EXPECT_EQ(pipeline->requestVideoFrame()->getFrameNumber(), uint64_t(k % 10));
        }
    });
}

// The pipeline is not started, so no thread takes events away and the test can pop them itself.
// The second Seek overwrites the first one's value and its hasValue flag, yet still comes out
// ahead of the SetLoop pushed between them.
TEST_F(PipelinePlayback, EventsOfOneTypeCollapseIntoTheLatest) {
    runInApplication([&] {
        Pipeline pipeline("events");
        pipeline.pushEvent({PipelineEventType::Seek, 100, true});
        pipeline.pushEvent({PipelineEventType::SetLoop, 0, true});
        pipeline.pushEvent({PipelineEventType::Seek, 200, false});
        std::optional<PipelineEvent> first = pipeline.popNextEvent();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->type, PipelineEventType::Seek);
        EXPECT_EQ(first->value, 200);
        EXPECT_FALSE(first->hasValue);
        EXPECT_EQ(pipeline.popNextEvent()->type, PipelineEventType::SetLoop);
        EXPECT_FALSE(pipeline.popNextEvent());
    });
}

TEST_F(PipelinePlayback, RunStatesSuspendResumeAndStop) {
    runInApplication([&] {
        auto pipeline = makePipeline("test://clip?duration=400", range(0));
        EXPECT_TRUE(pipeline->isStopped());
        EXPECT_FALSE(pipeline->isRunning());
        // No state is handed out before the thread runs, and again none after it has stopped.
        // Callers must check the result before using it.
        EXPECT_FALSE(snapshot(*pipeline));
        pipeline->start();
        ASSERT_TRUE(waitUntil([&] { return pipeline->isRunning(); }));
        EXPECT_TRUE(snapshot(*pipeline));

        // Nothing to resume: the timing stays. The thread's start-up (the opening seek and
        // flush) resets the timing once; schedule until it has passed.
        ASSERT_TRUE(waitUntil([&] {
            // The time is set anew in each round because the start-up reset may wipe it at any
            // moment. The short sleep gives that reset a chance to strike before the value is read
            // back.
            pipeline->scheduleOutputImmediate(T0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return pipeline->getScheduledOutputTime() == T0;
        }));
        pipeline->resume();
        EXPECT_EQ(pipeline->getScheduledOutputTime(), T0);

        // The request shows in isSuspended at once, while the run state changes only when the
        // thread reaches its next check. That is why the first is tested directly and the second
        // is awaited.
        pipeline->suspend();
        EXPECT_TRUE(pipeline->isSuspended());
        ASSERT_TRUE(
            waitUntil([&] { return pipeline->getRunState() == PipelineRunState::Suspended; }));
        pipeline->resume();
        // Resuming from a suspend drops the scheduled time within the call itself, so the owner
        // has to schedule output again before frames are presented.
        EXPECT_FALSE(pipeline->getScheduledOutputTime());
        ASSERT_TRUE(
            waitUntil([&] { return pipeline->getRunState() == PipelineRunState::Running; }));
        EXPECT_FALSE(pipeline->isSuspended());

        // Stopping a suspended pipeline wakes it and its thread ends.
        pipeline->suspend();
        ASSERT_TRUE(
            waitUntil([&] { return pipeline->getRunState() == PipelineRunState::Suspended; }));
        LogCapture log;
        pipeline->stop();
        ASSERT_TRUE(waitUntil([&] { return pipeline->isStopped(); }));
        EXPECT_TRUE(log.contains(LogLevel::INFO, "Pipeline thread closing"));
        EXPECT_FALSE(snapshot(*pipeline));

        // Used once.
        pipeline->setInput("test://other");
        EXPECT_TRUE(log.contains(LogLevel::WARNING, "Cannot change input of a running pipeline!"));
        pipeline->setInitialConfig(range(0));
        EXPECT_TRUE(log.contains(LogLevel::WARNING,
                                 "Cannot set initial configuration of a running pipeline!"));
        pipeline->start();
        EXPECT_TRUE(log.contains(LogLevel::WARNING, "Pipeline already started!"));
        EXPECT_TRUE(pipeline->isStopped());
    });
}

// With no thread to act on the suspend, the request is still pending when resume withdraws it. The
// old scheduled time must go even then, or output would continue on a schedule from before the
// suspend.
TEST_F(PipelinePlayback, ASuspendResumedBeforeTheNextIterationStillResetsTheTiming) {
    runInApplication([&] {
        Pipeline pipeline("unstarted");
        pipeline.scheduleOutputImmediate(T0);
        pipeline.suspend();
        pipeline.resume();
        EXPECT_FALSE(pipeline.isSuspended());
        EXPECT_FALSE(pipeline.getScheduledOutputTime());
    });
}

TEST_F(PipelinePlayback, DecodedFramesQueueUpToTheirLimits) {
    runInApplication([&] {
        // Playing without output scheduled: decoding stops at eight frames.
        auto playing = makePipeline("test://clip?duration=10000", range(0));
        playing->start();
        // Nothing is presented without a schedule, so no frame leaves the queue and the count
        // settles at its limit.
        ASSERT_TRUE(
            waitUntil([&] { return metricValue("available_video_frames", "pipeline-0") == 8.0; }));
        // Paused: three frames are kept ready.
        auto paused =
            makePipeline("test://clip?duration=10000", range(0), SourcePlayState::pause, "paused");
        paused->start();
        ASSERT_TRUE(waitUntil([&] { return paused->isReadyToOutput(); }));
        // Being ready to output does not mean the queue has reached its limit. The pause lets the
        // thread fill it, and would also reveal a fourth frame.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(metricValue("available_video_frames", "paused"), 3.0);
        // A still picture keeps one.
        auto still = makePipeline("test://clip?still=1", range(0), SourcePlayState::pause, "still");
        still->start();
        ASSERT_TRUE(waitUntil([&] { return still->isReadyToOutput(); }));
        // The first pipeline is labelled "pipeline-0", the default name, not after its variable. A
        // name no pipeline has used yields no value at all, which differs from a series standing
        // at 0.
        EXPECT_EQ(metricValue("available_video_frames", "playing"), std::nullopt);
        EXPECT_EQ(metricValue("available_video_frames", "pipeline-0"), 8.0);
    });
}

// Packets of an endless stream, counted, for the demuxing limit.
class CountingDemuxer : public Demuxer {
public:
    // Static because the pipeline creates the demuxer through the factory and the test holds no
    // pointer to it. Atomic because the pipeline's side writes it while the test reads. The start
    // value of -1 means no packet read yet, as packet numbers begin at 0.
    static inline std::atomic<int64_t> highest{-1};
    bool open(const DemuxerOptions&, const std::string&) override { return true; }
    void close() override {}
    int32_t getStreamCount() override { return 1; }
    bool getStreamInfo(int, StreamInfo& out) override {
        out.type = StreamType::video;
        out.codec = "test-video";
        out.width = out.height = 4;
        return true;
    }
    // Delivers a packet on every call and reports no end, so only the pipeline's own limit can
    // stop the reading. Packet n starts at n * 40 ms. The highest number is kept as a maximum, so
    // seeking back does not lower it.
    int32_t readFrame(Frame& packet) override {
        const int64_t index = next_++;
        highest.store(std::max(highest.load(), index));
        Ref<Buffer> buffer(MallocAllocator::get()->alloc(8, 0));
        packet = Frame(buffer.get(), index * 40 * Ms);
        packet.setRelativePts(index * 40 * Ms);
        packet.setDuration(40 * Ms);
        // With each packet a key frame, decoding can begin at whichever packet a seek lands on.
        packet.setFlags(Frame::KeyFrameFlag, true);
        return PacketDelivered;
    }
    // Practically endless, yet only half the range of the type, which leaves room to add a time to
    // it without overflow.
    int64_t getDuration() override { return INT64_MAX / 2; }
    // The division rounds down to the packet that contains the time: 100 ms gives packet 2, which
    // starts at 80 ms.
    bool seek(long long time, SeekType) override {
        next_ = time / (40 * Ms);
        return true;
    }

private:
    int64_t next_ = 0;
};

TEST_F(PipelinePlayback, DemuxingPausesAtSixtyPacketsWaitingForTheDecoder) {
    runInApplication([&] {
        // The type gets its base class and factory first, then is registered for the "count"
        // scheme, which the URL below selects.
        TypeInfo::add("CountingDemuxer", typeid(CountingDemuxer), TypeInfo::get(typeid(Demuxer)))
            ->setFactory(new ObjectFactoryImpl<CountingDemuxer>);
        Formats::get()->registerDemuxer(typeid(CountingDemuxer), "count", 0);
        auto pipeline = makePipeline("count://endless", range(0));
        pipeline->start();
        // Eight frames decoded, sixty packets waiting: packets 0 to 67.
        ASSERT_TRUE(waitUntil([&] { return CountingDemuxer::highest.load() == 67; }));
        // Reaching 67 shows only that the limit is not lower. The count must also stay there while
        // the thread has time to read on.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(CountingDemuxer::highest.load(), 67);
    });
}

TEST_F(PipelinePlayback, StopSeeksBackToTheInpointAndBlanksThePicture) {
    runInApplication([&] {
        auto pipeline = makePipeline("test://clip?duration=2000&fps=25", range(200 * Ms));
        schedule(*pipeline, T0);
        pipeline->start();
        for (int k = 0; k < 5; ++k)
            ASSERT_TRUE(presents(*pipeline, T0 + k * 40 * Ms, k * 40 * Ms));
        // The position is the inpoint plus the time since the schedule, 200 + 170 = 370 ms,
        // although the frame on screen started at 360 ms.
        EXPECT_EQ(snapshot(*pipeline, T0 + 170 * Ms)->position, 370 * Ms);

        pipeline->pushEvent(
            {PipelineEventType::SetPlayState, int64_t(SourcePlayState::stop), true});
        // The picture goes first; the position follows once the demuxer has sought back.
        std::optional<PipelineState> state;
        ASSERT_TRUE(waitUntil([&] {
            state = snapshot(*pipeline, T0 + 200 * Ms);
            return !pipeline->hasVideoOutputFrame() && state && state->position == 200 * Ms;
        })) << "position " << (state ? state->position : -1);
        EXPECT_EQ(state->playState, SourcePlayState::stop);

        // Playing again starts at the inpoint, on a new time line.
        pipeline->pushEvent(
            {PipelineEventType::SetPlayState, int64_t(SourcePlayState::play), true});
        schedule(*pipeline, T0 + 1000 * Ms);
        // The new schedule starts the time line over, so the first frame has pts 0 again. Its
        // frame number, 200 / 40 = 5, proves that playback came from the inpoint.
        ASSERT_TRUE(presents(*pipeline, T0 + 1000 * Ms, 0));
        EXPECT_EQ(pipeline->requestVideoFrame()->getFrameNumber(), 5u);
    });
}

TEST_F(PipelinePlayback, PauseKeepsThePictureAndShowsOneMoreFrameOnceScheduled) {
    runInApplication([&] {
        auto pipeline = makePipeline("test://clip?duration=2000&fps=25", range(0));
        schedule(*pipeline, T0);
        pipeline->start();
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(presents(*pipeline, T0 + k * 40 * Ms, k * 40 * Ms));
        pipeline->pushEvent(
            {PipelineEventType::SetPlayState, int64_t(SourcePlayState::pause), true});
        // Pausing clears the scheduled time. Waiting for that makes sure the pause has been
        // handled before the checks below and before a new schedule is queued.
        ASSERT_TRUE(waitUntil([&] { return !pipeline->getScheduledOutputTime(); }));
        EXPECT_TRUE(pipeline->hasVideoOutputFrame());
        // Unscheduled: nothing moves, however late it is.
        pipeline->updateOutput(T0 + 10000 * Ms);
        EXPECT_EQ(pipeline->requestVideoFrame()->getPts(), 80 * Ms);

        schedule(*pipeline, T0 + 1000 * Ms);
        ASSERT_TRUE(waitUntil([&] { return pipeline->getScheduledOutputTime().has_value(); }));
        // The frame at the position is anchored at the new time and shown; then no more.
        const int64_t shown = 120 * Ms;
        ASSERT_TRUE(presents(*pipeline, T0 + 1000 * Ms, shown));
        pipeline->updateOutput(T0 + 5000 * Ms);
        EXPECT_EQ(pipeline->requestVideoFrame()->getPts(), shown);
        EXPECT_EQ(snapshot(*pipeline, T0 + 5000 * Ms)->playState, SourcePlayState::pause);

        // Two steps show the next two frames as they fall due.
        pipeline->pushEvent({PipelineEventType::Step, 2, true});
        // Frames decoded while playing but not yet uploaded when the pause came are uploaded
        // while paused, so that stepping reaches them.
        ASSERT_TRUE(presents(*pipeline, T0 + 1040 * Ms, shown + 40 * Ms));
        // Steps keep the anchor set by the last schedule: the frame at 120 ms belongs to T0 + 1000
        // ms, so the one at 200 ms is due 80 ms later. The update at T0 + 9000 ms then checks that
        // a third frame does not follow once both steps are used up.
        ASSERT_TRUE(presents(*pipeline, T0 + 1080 * Ms, shown + 80 * Ms));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pipeline->updateOutput(T0 + 9000 * Ms);
        EXPECT_EQ(pipeline->requestVideoFrame()->getPts(), shown + 80 * Ms);
    });
}

TEST_F(PipelinePlayback, SeeksStayInsideTheRangeAndShowOneFrameOnceScheduled) {
    runInApplication([&] {
        auto pipeline = makePipeline("test://clip?duration=2000&fps=25", range(400 * Ms, 1200 * Ms),
                                     SourcePlayState::pause);
        pipeline->start();
        struct Case {
            int64_t target;
            int64_t position;
            uint64_t frame;
        };
        // Targets outside the range are clamped to its nearer end: 100 ms becomes 400 ms, frame
        // 10, and 5000 ms becomes 1200 ms, frame 30. A seek may thus rest on the outpoint itself,
        // which playback does not show.
        const Case cases[] = {
            {100 * Ms, 400 * Ms, 10},
            {600 * Ms, 600 * Ms, 15},
            {5000 * Ms, 1200 * Ms, 30},
        };
        int64_t now = T0;
        for (const Case& c : cases) {
            pipeline->pushEvent({PipelineEventType::Seek, c.target, true});
            // The new position must be in place before output is scheduled, so that the frame then
            // anchored belongs to this seek and not to the previous case.
            ASSERT_TRUE(waitUntil([&] {
                std::optional<PipelineState> state = snapshot(*pipeline, now);
                return state && state->position == c.position;
            })) << c.target;
            // Each case is scheduled a second after the one before, so the output clock only moves
            // forward.
            now += 1000 * Ms;
            schedule(*pipeline, now);
            ASSERT_TRUE(waitUntil([&] {
                pipeline->updateOutput(now);
                std::optional<Frame> frame = pipeline->requestVideoFrame();
                return frame && frame->getFrameNumber() == c.frame;
            })) << c.target
                << " shows "
                << (pipeline->requestVideoFrame() ? pipeline->requestVideoFrame()->getFrameNumber()
                                                  : 999);
        }
    });
}

// Each case breaks one thing needed for opening and expects the thread to end by itself, with its
// own message. A missing video driver is fatal even for media with sound only.
TEST_F(PipelinePlayback, OpeningFailuresEndTheThreadQuietly) {
    struct Case {
        std::string url;
        bool videoDriver;
        bool factory;
        std::string message;
    };
    const Case cases[] = {
        {"nothing://x", true, true, "Could not find demuxer for 'nothing://x'"},
        {"test://x?failopen=1", true, true, "Could not open demuxer for 'test://x?failopen=1'"},
        {"test://x", false, true, "No video drivers"},
        {"test://x?video=0&audio=1", false, true, "No video drivers"},
        {"test://x", true, false, "Hw context factory missing"},
        {"test://x?videocodec=unknown", true, true, "Video stream exists, but failed to open"},
        {"test://x?video=0", true, true, "No playable video or audio"},
    };
    runInApplication([&] {
        for (const Case& c : cases) {
            Application* app = Application::instance();
            if (!c.videoDriver)
                app->unregisterVideoDriver(video.get());
            // A new capture for each case keeps a message logged by an earlier one from satisfying
            // the check.
            LogCapture log;
            auto pipeline = makePipeline(c.url, range(0));
            if (!c.factory)
                pipeline->setHwContextFactory(nullptr);
            pipeline->start();
            ASSERT_TRUE(waitUntil([&] { return pipeline->isStopped(); })) << c.url;
            EXPECT_TRUE(log.contains(c.message)) << c.url;
            // This message belongs to the orderly end of a pipeline that got past opening, so its
            // absence shows that the thread gave up before that.
            EXPECT_FALSE(log.contains("Pipeline thread closing")) << c.url;
            if (!c.videoDriver)
                app->registerVideoDriver(video);
        }
        // No renderer context may outlive a failed opening, whichever step it failed at.
        EXPECT_EQ(rendererCount("liveContexts"), 0);
    });
}

TEST_F(PipelinePlayback, ReadErrorsStopThePipelineGracefully) {
    runInApplication([&] {
        LogCapture log;
        auto pipeline = makePipeline("test://clip?failread=5", range(0));
        pipeline->start();
        ASSERT_TRUE(waitUntil([&] { return pipeline->isStopped(); }));
        EXPECT_TRUE(log.contains(LogLevel::ERROR, "DEMUX_ERROR"));
        EXPECT_TRUE(log.contains(LogLevel::INFO, "Pipeline thread closing"));
        // The contexts are gone while the pipeline object still exists, so the ending thread
        // releases them and not the destructor.
        EXPECT_EQ(rendererCount("liveContexts"), 0);
    });
}

TEST_F(PipelinePlayback, AnAudioStreamThatCannotOpenLeavesTheVideoPlaying) {
    runInApplication([&] {
        LogCapture log;
        auto pipeline =
            makePipeline("test://clip?duration=400&audio=1&audiocodec=unknown", range(0));
        schedule(*pipeline, T0);
        pipeline->start();
        // Waiting for the third frame shows that the video really advances without a working audio
        // stream, beyond a single first picture.
        ASSERT_TRUE(presents(*pipeline, T0 + 80 * Ms, 80 * Ms));
        EXPECT_TRUE(log.contains(LogLevel::WARNING, "Audio stream exists, but failed to open"));
        EXPECT_TRUE(pipeline->hasVideo());
        // A stream that is present in the media but failed to open counts as absent, so callers
        // see a pipeline with video only.
        EXPECT_FALSE(pipeline->hasAudio());
    });
}

} // namespace
} // namespace tessarine::testing

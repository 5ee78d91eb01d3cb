// The pipeline decoder over a scripted format decoder, the time line synchroniser, and the key
// frame search over the synthetic media.
#include "pipeline_fixture.h"

#include "glimvane/core/formats.h"
#include "glimvane/core/stream_info.h"
#include "glimvane/pipeline/pipeline_decoder.h"
#include "support/log_capture.h"

#include <deque>

namespace tessarine::testing {
namespace {

using test::LogCapture;

// Answers sendFrame and receiveFrame from scripts; counts the calls.
class ScriptedDecoder : public Decoder {
public:
    bool open(const DecoderOptions&, const StreamInfo&) override { return openResult; }
    void close() override { ++closes; }
    // The timestamp is recorded before the result is chosen, so a refused or failed offer counts
    // in offered and sends too. An empty script takes the packet, so tests that don't care about
    // sending need not fill sendResults.
    int32_t sendFrame(const Frame& packet) override {
        ++sends;
        offered.push_back(packet.getPts());
        if (sendResults.empty())
            return Taken;
        const int32_t result = sendResults.front();
        sendResults.pop_front();
        return result;
    }
    // An empty script reports that no frame is ready yet. Otherwise the scripted frame is handed
    // over whatever its status, so a test can pair an end or a failure with a frame and check what
    // the caller makes of it.
    int32_t receiveFrame(Frame& frame) override {
        ++receives;
        if (frames.empty())
            return NoFrameYet;
        // The pair is moved out before pop_front destroys the element it came from.
        auto [status, out] = std::move(frames.front());
        frames.pop_front();
        frame = std::move(out);
        return status;
    }
    void flush() override { ++flushes; }

    bool openResult = true;
    std::deque<int32_t> sendResults;
    std::deque<std::pair<int32_t, Frame>> frames;
    // One entry per sendFrame call in call order, so a packet offered twice appears twice.
    std::vector<int64_t> offered;
    int sends = 0, receives = 0, flushes = 0, closes = 0;
};

// Builds a frame without a payload, with times in nanoseconds. The pts equals the relative pts
// unless one is given; NoTime serves as the default marker, so it cannot be asked for as a pts.
Frame timed(int64_t relativePts, int64_t duration, int64_t pts = Frame::NoTime) {
    Frame frame(static_cast<Buffer*>(nullptr), pts == Frame::NoTime ? relativePts : pts);
    frame.setRelativePts(relativePts);
    frame.setDuration(duration);
    return frame;
}

// The first report puts the inpoint at zero: 0 - 2000 = -2000 ms. A loop adds one pass, 10000 -
// 2000 = 8000 ms, which gives 6000 ms. A second report leaves the offset alone, so playback does
// not jump. After a reset the offset is 0 while the outpoint stays, and the next report sets the
// start again, here to -3000 ms.
TEST(PipelineFrameSynchronizerTest, OffsetsFollowReportsLoopsAndResets) {
    PipelineFrameSynchronizer sync;
    EXPECT_EQ(sync.getCurrentOffset(), 0);
    EXPECT_FALSE(sync.getOutpoint());
    sync.setMediaEndpoints(2000 * Ms, 10000 * Ms);
    EXPECT_EQ(sync.getCurrentOffset(), -2000 * Ms);
    sync.applyLoopOffset(2000 * Ms);
    EXPECT_EQ(sync.getCurrentOffset(), 6000 * Ms);
    sync.setMediaEndpoints(3000 * Ms, 10000 * Ms);
    EXPECT_EQ(sync.getCurrentOffset(), 6000 * Ms);
    sync.resetOffsets();
    EXPECT_EQ(sync.getCurrentOffset(), 0);
    EXPECT_EQ(sync.getOutpoint(), 10000 * Ms);
    sync.setMediaEndpoints(3000 * Ms, 10000 * Ms);
    EXPECT_EQ(sync.getCurrentOffset(), -3000 * Ms);

    // With no endpoints reported there is no pass length to add, so the loop only subtracts the
    // inpoint it is given: 0 - 500 = -500 ms.
    PipelineFrameSynchronizer fresh;
    fresh.applyLoopOffset(500 * Ms);
    EXPECT_EQ(fresh.getCurrentOffset(), -500 * Ms);
}

class PipelineDecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The Ref passed on below holds this object. The raw pointer only lets tests script and
        // inspect it, and must not be used after the pipeline decoder is gone unless the test took
        // a Ref of its own.
        scripted = new ScriptedDecoder;
        sync = std::make_shared<PipelineFrameSynchronizer>();
        decoder = std::make_unique<PipelineDecoder>(Ref<Decoder>(scripted), sync);
    }
    ScriptedDecoder* scripted = nullptr;
    std::shared_ptr<PipelineFrameSynchronizer> sync;
    std::unique_ptr<PipelineDecoder> decoder;
};

TEST_F(PipelineDecoderTest, FramesMoveOntoTheTimeLine) {
    sync->setMediaEndpoints(400 * Ms, 2000 * Ms);
    sync->applyLoopOffset(400 * Ms);
    scripted->frames.push_back({Decoder::FrameDelivered, timed(500 * Ms, 40 * Ms)});
    decoder->sendFrame(timed(500 * Ms, 40 * Ms));
    PipelineDecodeResult result = decoder->receiveFrame();
    ASSERT_TRUE(result.frame);
    EXPECT_EQ(result.status, PipelineDecodeStatus::Ok);
    // Start offset -400 ms, one pass of 1600 ms.
    EXPECT_EQ(result.frame->getPts(), 500 * Ms - 400 * Ms + 1600 * Ms);
    // Only the pts moves, to 1700 ms here; the relative pts stays in media time, which is what the
    // outpoint is compared with.
    EXPECT_EQ(result.frame->getRelativePts(), 500 * Ms);
}

TEST_F(PipelineDecoderTest, TheOutpointCutsTheStreamAtTheLastTenthOfAMillisecond) {
    sync->setMediaEndpoints(0, 1000 * Ms);
    // Ends exactly at outpoint - 0.1 ms: still normal.
    scripted->frames.push_back({Decoder::FrameDelivered, timed(960 * Ms, 40 * Ms - 100000)});
    // Ends 1 ns later: the last frame.
    scripted->frames.push_back({Decoder::FrameDelivered, timed(960 * Ms, 40 * Ms - 99999)});
    // Four packets go in but only two receives follow. The pending count must still be zero once
    // the last frame is out, as reaching the end leaves no input queued.
    decoder->sendFrame(timed(0, 1));
    decoder->sendFrame(timed(1, 1));
    decoder->sendFrame(timed(2, 1));
    decoder->sendFrame(timed(3, 1));
    PipelineDecodeResult first = decoder->receiveFrame();
    EXPECT_EQ(first.status, PipelineDecodeStatus::Ok);
    ASSERT_TRUE(first.frame);
    PipelineDecodeResult last = decoder->receiveFrame();
    // The last frame arrives together with EndOfStream, so a caller has to look at the frame even
    // when the status says the stream is over.
    EXPECT_EQ(last.status, PipelineDecodeStatus::EndOfStream);
    ASSERT_TRUE(last.frame);
    EXPECT_EQ(decoder->pendingInputCount(), 0);
    EXPECT_TRUE(decoder->isEndOfStream());

    // Ended: packets are dropped and the decoder is left alone until a flush.
    const int sends = scripted->sends;
    // Saved counts make the checks below independent of how many packets the two receives offered.
    const int receives = scripted->receives;
    decoder->sendFrame(timed(4, 1));
    EXPECT_EQ(decoder->pendingInputCount(), 0);
    EXPECT_EQ(decoder->receiveFrame().status, PipelineDecodeStatus::EndOfStream);
    EXPECT_EQ(scripted->sends, sends);
    EXPECT_EQ(scripted->receives, receives);
    // A flush reaches the wrapped decoder and clears the ended state, after which packets are
    // queued again.
    decoder->flush();
    EXPECT_EQ(scripted->flushes, 1);
    EXPECT_FALSE(decoder->isEndOfStream());
    decoder->sendFrame(timed(5, 1));
    EXPECT_EQ(decoder->pendingInputCount(), 1);
}

TEST_F(PipelineDecoderTest, RefusedPacketsStayAndFailedOnesAreDropped) {
    LogCapture log(LogLevel::ERROR);
    // The 1 stands for a refusal: it is neither Taken nor SendFailed, so the packet has to stay at
    // the head of the queue.
    scripted->sendResults = {1, Decoder::SendFailed, Decoder::Taken};
    decoder->sendFrame(timed(10, 1));
    decoder->sendFrame(timed(20, 1));
    // A refusal is no error for the caller: the status is Ok and both packets remain queued.
    EXPECT_EQ(decoder->receiveFrame().status, PipelineDecodeStatus::Ok);
    EXPECT_EQ(decoder->pendingInputCount(), 2);
    // The same packet is offered again, and this time fails: dropped.
    PipelineDecodeResult failed = decoder->receiveFrame();
    EXPECT_EQ(failed.status, PipelineDecodeStatus::SendFailed);
    EXPECT_FALSE(failed.frame);
    EXPECT_EQ(decoder->pendingInputCount(), 1);
    EXPECT_TRUE(log.contains("Failed to send a frame to the decoder (3)"));
    EXPECT_EQ(decoder->receiveFrame().status, PipelineDecodeStatus::Ok);
    // Packet 10 was refused and then failed, and 20 was offered only after 10 had left the queue,
    // so a retry never changes the packet order.
    EXPECT_EQ(scripted->offered, (std::vector<int64_t>{10, 10, 20}));
    EXPECT_EQ(decoder->pendingInputCount(), 0);
    // An empty queue offers nothing.
    decoder->receiveFrame();
    EXPECT_EQ(scripted->sends, 3);
}

TEST_F(PipelineDecoderTest, ReceiveResults) {
    LogCapture log(LogLevel::ERROR);
    // A frame flagged to skip output is swallowed: the caller gets Ok without a frame, the same as
    // when none is ready.
    Frame skipped = timed(0, 1);
    skipped.setFlags(Frame::SkipOutputFlag, true);
    scripted->frames.push_back({Decoder::FrameDelivered, std::move(skipped)});
    scripted->frames.push_back({Decoder::ReceiveFailed, Frame()});
    // The script attaches a frame to the end status, yet the result must carry none. This differs
    // from an end caused by the outpoint, which delivers its last frame.
    scripted->frames.push_back({Decoder::EndOfStream, timed(0, 1)});
    PipelineDecodeResult hidden = decoder->receiveFrame();
    EXPECT_EQ(hidden.status, PipelineDecodeStatus::Ok);
    EXPECT_FALSE(hidden.frame);
    PipelineDecodeResult failed = decoder->receiveFrame();
    EXPECT_EQ(failed.status, PipelineDecodeStatus::ReceiveFailed);
    EXPECT_TRUE(log.contains("Failed to receive a frame from the decoder"));
    PipelineDecodeResult ended = decoder->receiveFrame();
    EXPECT_EQ(ended.status, PipelineDecodeStatus::EndOfStream);
    EXPECT_FALSE(ended.frame);
    EXPECT_TRUE(decoder->isEndOfStream());
}

TEST_F(PipelineDecoderTest, DestructionClosesTheDecoder) {
    // This second Ref keeps the scripted decoder alive after reset, so its close count can still
    // be read.
    Ref<ScriptedDecoder> keep(scripted);
    decoder.reset();
    EXPECT_EQ(keep->closes, 1);
}

class MediaLookupTest : public PipelineTest {};

TEST_F(MediaLookupTest, OpeningDecodersByCodec) {
    // The same stream description is altered step by step, so the blocks depend on their order.
    // Each has its own log capture, so a message from one case cannot satisfy the next.
    runInApplication([&] {
        auto sync = std::make_shared<PipelineFrameSynchronizer>();
        StreamInfo stream;
        stream.type = StreamType::video;
        {
            LogCapture log;
            // A stream without a codec gives no decoder and logs nothing, unlike an unknown codec,
            // which is an error.
            EXPECT_FALSE(PipelineDecoder::open({}, stream, sync));
            EXPECT_TRUE(log.entries().empty());
        }
        {
            LogCapture log;
            stream.codec = "no-such-codec";
            EXPECT_FALSE(PipelineDecoder::open({}, stream, sync));
            EXPECT_TRUE(log.contains(LogLevel::ERROR, "Could not find decoder for no-such-codec"));
        }
        {
            LogCapture log;
            stream.codec = "test-video";
            // The codec is found this time but opening fails for this stream type, hence the
            // different message. With the type set back to video below, the same codec opens.
            stream.type = StreamType::other;
            EXPECT_FALSE(PipelineDecoder::open({}, stream, sync));
            EXPECT_TRUE(log.contains(LogLevel::ERROR, "Error opening decoder"));
        }
        stream.type = StreamType::video;
        EXPECT_TRUE(PipelineDecoder::open({}, stream, sync));
    });
}

TEST_F(MediaLookupTest, KeyFramesAtOrBeforeATime) {
    runInApplication([&] {
        // At 25 fps a frame lasts 40 ms, and a key frame every 5 frames puts them at 0, 200, 400
        // and so on up to 1800 ms.
        const std::string url = "test://clip?duration=2000&fps=25&keyint=5&audio=1";
        struct Case {
            int64_t time;
            int stream;
            std::optional<int64_t> keyPts;
        };
        // A time on a key frame returns that frame: 199 ms gives 0, 200 ms gives 200. A time past
        // the end gives the last key frame, 1800 ms. For audio, 590 ms gives 400 ms, the video key
        // frame's time, although audio frames last only 20 ms.
        const Case cases[] = {
            {0, 0, 0},
            {199 * Ms, 0, 0},
            {200 * Ms, 0, 200 * Ms},
            {590 * Ms, 0, 400 * Ms},
            {5000 * Ms, 0, 1800 * Ms},
            {590 * Ms, 1, 400 * Ms},
        };
        for (const Case& c : cases) {
            std::optional<Frame> key =
                PipelineFunctional::findPreviousKeyFrame(url, c.time, nullptr, {}, c.stream);
            ASSERT_TRUE(key) << c.time;
            EXPECT_EQ(key->getPts(), *c.keyPts) << c.time;
            EXPECT_EQ(key->getDuration(), c.stream == 0 ? 40 * Ms : 20 * Ms);
            EXPECT_TRUE(key->getFlag(Frame::KeyFrameFlag));
        }
        // The failures cover a stream index the clip does not have, a demuxer that refuses to open
        // and an unknown scheme. Each returns no frame and logs its own message, so one capture
        // can serve them.
        LogCapture log(LogLevel::WARNING);
        EXPECT_FALSE(PipelineFunctional::findPreviousKeyFrame(url, 0, nullptr, {}, 7));
        EXPECT_TRUE(log.contains("Failed to read packet"));
        EXPECT_FALSE(
            PipelineFunctional::findPreviousKeyFrame("test://x?failopen=1", 0, nullptr, {}, 0));
        EXPECT_TRUE(log.contains("Could not open demuxer for 'test://x?failopen=1'"));
        EXPECT_FALSE(PipelineFunctional::findPreviousKeyFrame("nothing://x", 0, nullptr, {}, 0));
        EXPECT_TRUE(log.contains("Could not find demuxer for 'nothing://x'"));
    });
}

} // namespace
} // namespace tessarine::testing

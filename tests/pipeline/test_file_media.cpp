// Y4M and WAV files made by ffmpeg and sox at test time: the stand-in demuxers and raw
// decoders give back what the tools themselves decode, and pipelines play the files.
#include "pipeline_fixture.h"

#include "glimvane/core/decoder.h"
#include "glimvane/core/demuxer.h"
#include "glimvane/core/formats.h"
#include "glimvane/core/stream_info.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace tessarine::testing {
namespace {

// Asks the shell through `command -v` and throws its output away, so only the exit status counts:
// zero means the tool can be started by name. Tests call this before anything else and skip where
// the tool is absent.
bool haveTool(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// True only when the command ends with status zero. The string goes through a shell, which is why
// callers put single quotes around each path; a path that itself holds a single quote would break
// the command.
bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// A file that can't be opened gives an empty vector, not an error, so callers compare the size
// with what they expect before they index into the bytes.
std::vector<uint8_t> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every packet of the file decoded, in order.
std::vector<Frame> decodeAll(const std::string& path, StreamInfo& stream) {
    // Each early return hands back an empty list, which the callers' checks on frame or sample
    // counts turn into a failure. `stream` is filled only once the demuxer has opened the file.
    std::vector<Frame> frames;
    Ref<Demuxer> demuxer = Formats::get()->findDemuxer(path);
    if (!demuxer || !demuxer->open({}, path) || !demuxer->getStreamInfo(0, stream))
        return frames;
    // The decoder is looked up by the codec name the demuxer reported, so the two are checked as a
    // pair: a name that no decoder answers to gives no frames.
    Ref<Decoder> decoder = Formats::get()->findDecoder(stream.codec);
    if (!decoder || !decoder->open({}, stream))
        return frames;
    Frame packet;
    while (demuxer->readFrame(packet) == Demuxer::PacketDelivered) {
        // EXPECT, not ASSERT: the fatal macros return without a value and so can't be used in a
        // function that returns a vector.
        EXPECT_EQ(decoder->sendFrame(packet), Decoder::Taken);
        // One receive follows each send and nothing is drained after the loop, so a decoder that
        // held frames back would come out short in the callers' counts. The frame is declared
        // inside the loop because its content is moved away each round.
        Frame frame;
        if (decoder->receiveFrame(frame) == Decoder::FrameDelivered)
            frames.push_back(std::move(frame));
    }
    // Callers read the returned frames after both objects are closed and released, so a frame's
    // picture memory has to outlive the decoder that made it.
    decoder->close();
    demuxer->close();
    return frames;
}

// GoogleTest builds a new fixture object for each test, so no two tests share a `TempDir` object.
class FileMedia : public PipelineTest {
protected:
    TempDir temp;
};

// ffmpeg writes a Y4M file and then unpacks that same file to bare picture bytes. The demuxer and
// decoder read the Y4M file too, and their planes must equal those bytes row by row.
TEST_F(FileMedia, Y4mPicturesMatchFfmpegsRawOutput) {
    if (!haveTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg (Debian package ffmpeg) is not installed";
    struct Case {
        // The chroma size is that of one chroma plane; a width of 0 marks a format with luma only
        // and cuts the plane loop below to one round.
        const char* pixelFormat;
        SurfaceType type;
        int chromaWidth, chromaHeight;
    };
    // For 64x48 pictures, 4:2:0 halves both chroma sides, 4:2:2 halves only the width and 4:4:4
    // halves neither.
    const Case cases[] = {
        {"yuv420p", SurfaceType::yuv420, 32, 24},
        {"yuv422p", SurfaceType::yuv422, 32, 48},
        {"yuv444p", SurfaceType::yuv444, 64, 48},
        {"gray", SurfaceType::gray, 0, 0},
    };
    // A failed ASSERT in this lambda leaves only the lambda, so runInApplication still stops the
    // audio driver and drops the renderer before the application ends.
    runInApplication([&] {
        for (const Case& c : cases) {
            const std::string y4m = temp.file(std::string(c.pixelFormat) + ".y4m");
            const std::string raw = temp.file(std::string(c.pixelFormat) + ".raw");
            // 0.4 s at 25 frames a second makes the 10 frames counted below.
            ASSERT_TRUE(run("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                            "testsrc=size=64x48:rate=25:duration=0.4 -pix_fmt " +
                            std::string(c.pixelFormat) + " '" + y4m + "'"));
            ASSERT_TRUE(run("ffmpeg -nostdin -loglevel error -y -i '" + y4m + "' -f rawvideo '" +
                            raw + "'"));
            const std::vector<uint8_t> expected = bytesOf(raw);
            StreamInfo stream;
            std::vector<Frame> frames = decodeAll(y4m, stream);
            EXPECT_EQ(stream.codec, "rawvideo-y4m");
            EXPECT_EQ(stream.width, 64);
            EXPECT_EQ(stream.height, 48);
            EXPECT_DOUBLE_EQ(stream.fps, 25.0);
            EXPECT_EQ(stream.frameCount, 10);
            ASSERT_EQ(frames.size(), 10u) << c.pixelFormat;
            // For yuv420p this is 3072 + 2 * 768 = 4608 bytes; for gray it is 3072, as the chroma
            // term is 0.
            const size_t frameSize = 64 * 48 + 2 * size_t(c.chromaWidth) * c.chromaHeight;
            // Fatal, because the loop below steps a raw pointer through `expected` and would read
            // past its end if the file were short.
            ASSERT_EQ(expected.size(), frameSize * 10);
            for (size_t k = 0; k < frames.size(); ++k) {
                const Surface* surface = frames[k].getSurface();
                ASSERT_EQ(surface->type, c.type);
                EXPECT_EQ(frames[k].getPts(), int64_t(k) * 40 * Ms);
                const uint8_t* source = expected.data() + k * frameSize;
                const int widths[3] = {64, c.chromaWidth, c.chromaWidth};
                const int heights[3] = {48, c.chromaHeight, c.chromaHeight};
                for (int plane = 0; plane < (c.chromaWidth ? 3 : 1); ++plane) {
                    for (int row = 0; row < heights[plane]; ++row) {
                        // Rows are compared one at a time because a surface row may be longer in
                        // memory than the picture is wide, while ffmpeg's raw rows follow each
                        // other without padding.
                        ASSERT_EQ(std::memcmp(surface->planes[plane] +
                                                  size_t(row) * surface->linesizes[plane],
                                              source, size_t(widths[plane])),
                                  0)
                            << c.pixelFormat << " frame " << k << " plane " << plane << " row "
                            << row;
                        source += widths[plane];
                    }
                }
            }
        }
    });
}

// The demo's clips are such files: uncompressed 4:2:0 pictures in Matroska, which the
// program's file lists show (they show no Y4M file).
TEST_F(FileMedia, UncompressedMatroskaPicturesMatchFfmpegsRawOutput) {
    if (!haveTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg (Debian package ffmpeg) is not installed";
    struct Case {
        int width, height;
        const char* rate;
        double fps;
    };
    // The odd size checks that chroma rounds up. The rate is held twice: as text for the command
    // line and as a number for the comparison.
    const Case cases[] = {{64, 48, "25", 25.0}, {63, 47, "30", 30.0}};
    runInApplication([&] {
        for (const Case& c : cases) {
            const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height);
            const std::string mkv = temp.file(name + ".mkv");
            const std::string raw = temp.file(name + ".raw");
            ASSERT_TRUE(run("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=" + name +
                            ":rate=" + c.rate + ":duration=0.4 -pix_fmt yuv420p -c:v rawvideo '" +
                            mkv + "'"));
            ASSERT_TRUE(run("ffmpeg -nostdin -loglevel error -y -i '" + mkv +
                            "' -f rawvideo -pix_fmt yuv420p '" + raw + "'"));
            const std::vector<uint8_t> expected = bytesOf(raw);
            StreamInfo stream;
            const std::vector<Frame> frames = decodeAll(mkv, stream);
            EXPECT_EQ(stream.codec, "rawvideo");
            EXPECT_EQ(stream.width, c.width);
            EXPECT_EQ(stream.height, c.height);
            // Not compared exactly, since a frame time of 1/30 s has no exact value in whole
            // nanoseconds.
            EXPECT_NEAR(stream.fps, c.fps, 0.001);
            // A 63x47 picture has chroma planes of 32x24, so a frame takes 2961 + 2 * 768 = 4497
            // bytes.
            const int chromaWidth = (c.width + 1) / 2;
            const int chromaHeight = (c.height + 1) / 2;
            const size_t frameSize =
                size_t(c.width) * c.height + 2 * size_t(chromaWidth) * chromaHeight;
            // Without this, an empty raw file and an empty frame list would agree in the next
            // check, and `frames.size() - 1` further down would wrap around.
            ASSERT_FALSE(frames.empty()) << name;
            ASSERT_EQ(expected.size(), frameSize * frames.size()) << name;
            EXPECT_EQ(stream.frameCount, int32_t(frames.size()));
            for (size_t k = 0; k < frames.size(); ++k) {
                const Surface* surface = frames[k].getSurface();
                ASSERT_EQ(surface->type, SurfaceType::yuv420);
                // The tolerance grows by one nanosecond a frame, which leaves room for a rounded
                // frame time to add up: at 30 frames a second, frame 10 is due at 333333333.3 ns,
                // while ten steps of 33333333 ns reach 333333330. Frame 0 must be exactly 0.
                EXPECT_NEAR(double(frames[k].getPts()), double(k) * 1e9 / c.fps, 1.0 * int64_t(k));
                const uint8_t* source = expected.data() + k * frameSize;
                const int widths[3] = {c.width, chromaWidth, chromaWidth};
                const int heights[3] = {c.height, chromaHeight, chromaHeight};
                for (int plane = 0; plane < 3; ++plane)
                    for (int row = 0; row < heights[plane]; ++row) {
                        ASSERT_EQ(std::memcmp(surface->planes[plane] +
                                                  size_t(row) * surface->linesizes[plane],
                                              source, size_t(widths[plane])),
                                  0)
                            << name << " frame " << k << " plane " << plane << " row " << row;
                        source += widths[plane];
                    }
            }

            // Cut inside its last picture: the whole pictures before it play.
            const std::vector<uint8_t> whole = bytesOf(mkv);
            const std::string cut = temp.file(name + "-cut.mkv");
            // Drops half a picture's bytes, 2304 for 64x48: less than one picture, so the one
            // before the last stays whole. The unnamed stream is destroyed at the end of this
            // statement, which flushes the file before it is read back.
            std::ofstream(cut, std::ios::binary)
                .write(reinterpret_cast<const char*>(whole.data()),
                       std::streamsize(whole.size() - frameSize / 2));
            StreamInfo cutStream;
            EXPECT_EQ(decodeAll(cut, cutStream).size(), frames.size() - 1) << name;
        }

        // Matroska of other pictures, and other files named .mkv, are not played.
        const std::string ffv1 = temp.file("ffv1.mkv");
        // Three files to refuse: a compressed codec, raw pictures with another chroma layout, and
        // Y4M content under a Matroska name.
        ASSERT_TRUE(run("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                        "testsrc=size=64x48:rate=25:duration=0.2 -c:v ffv1 '" +
                        ffv1 + "'"));
        const std::string yuv422 = temp.file("yuv422.mkv");
        ASSERT_TRUE(run("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                        "testsrc=size=64x48:rate=25:duration=0.2 -pix_fmt yuv422p -c:v rawvideo '" +
                        yuv422 + "'"));
        const std::string y4m = temp.file("y4m.mkv");
        ASSERT_TRUE(
            run("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                "testsrc=size=64x48:rate=25:duration=0.2 -pix_fmt yuv420p -f yuv4mpegpipe '" +
                y4m + "'"));
        for (const std::string& path : {ffv1, yuv422, y4m}) {
            // A demuxer must still be found for each path, so the refusal has to come from `open`,
            // which reads the content.
            Ref<Demuxer> demuxer = Formats::get()->findDemuxer(path);
            ASSERT_TRUE(demuxer) << path;
            EXPECT_FALSE(demuxer->open({}, path)) << path;
        }
    });
}

// sox writes the same tone in five sample encodings and converts each file to raw floats; the
// decoded samples must match those whatever the encoding was.
TEST_F(FileMedia, WavSamplesMatchSoxsFloatOutput) {
    if (!haveTool("sox"))
        GTEST_SKIP() << "sox (Debian package sox) is not installed";
    const char* encodings[] = {"-b 8 -e unsigned-integer", "-b 16 -e signed-integer",
                               "-b 24 -e signed-integer", "-b 32 -e signed-integer",
                               "-b 32 -e floating-point"};
    runInApplication([&] {
        int n = 0;
        for (const char* encoding : encodings) {
            const std::string wav = temp.file("tone" + std::to_string(n) + ".wav");
            // The number goes up only here, so the WAV file and its float copy share it.
            const std::string raw = temp.file("tone" + std::to_string(n++) + ".f32");
            // Each of the three channels gets a different wave, so swapped channels would show.
            // 0.1 s at 44100 Hz gives 4410 samples a channel.
            ASSERT_TRUE(run(std::string("sox -n -r 44100 -c 3 ") + encoding + " '" + wav +
                            "' synth 0.1 sine 440 sine 660 square 100 gain -3"));
            ASSERT_TRUE(run("sox '" + wav + "' -t f32 '" + raw + "'"));
            const std::vector<uint8_t> bytes = bytesOf(raw);
            std::vector<float> expected(bytes.size() / 4);
            std::memcpy(expected.data(), bytes.data(), expected.size() * 4);
            StreamInfo stream;
            std::vector<Frame> frames = decodeAll(wav, stream);
            EXPECT_EQ(stream.channels, 3);
            EXPECT_EQ(stream.sampleRate, 44100);
            size_t sample = 0;
            // Each packet must start where the one before ended. 1024 samples at 44100 Hz last
            // about 23219954.6 ns, so durations can't all drop that fraction: their sum still has
            // to be exactly 100 ms at the end.
            int64_t nextPts = 0;
            for (const Frame& frame : frames) {
                const Surface* surface = frame.getSurface();
                ASSERT_EQ(surface->channels, 3u);
                EXPECT_EQ(frame.getPts(), nextPts);
                nextPts += frame.getDuration();
                // Decoded sound holds one channel after another, sox's output one sample of each
                // channel in turn. In a second packet of 1024 samples, sample 5 of channel 2 is at
                // 2 * 1024 + 5 = 2053 here and at 1029 * 3 + 2 = 3089 in `expected`. The tolerance
                // is far below one 16-bit step, about 3e-5.
                const auto* planar = reinterpret_cast<const float*>(surface->buffer->data);
                for (uint32_t s = 0; s < surface->samples; ++s, ++sample)
                    for (uint32_t ch = 0; ch < 3; ++ch)
                        ASSERT_NEAR(planar[size_t(ch) * surface->samples + s],
                                    expected[sample * 3 + ch], 1e-6)
                            << encoding << " sample " << sample;
            }
            EXPECT_EQ(sample, 4410u) << encoding;
            EXPECT_EQ(nextPts, 100 * Ms);
        }
    });
}

// The clip has 5 frames and 12 are asked for, so it starts over twice. Times run on across the
// loop: k = 7 is due at 280 ms and shows the clip's frame 2.
TEST_F(FileMedia, APipelinePlaysAndLoopsAY4mFile) {
    if (!haveTool("ffmpeg"))
        GTEST_SKIP() << "ffmpeg (Debian package ffmpeg) is not installed";
    const std::string y4m = temp.file("clip.y4m");
    const std::string raw = temp.file("clip.raw");
    ASSERT_TRUE(run("ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                    "testsrc=size=32x16:rate=25:duration=0.2 -pix_fmt yuv420p '" +
                    y4m + "'"));
    ASSERT_TRUE(
        run("ffmpeg -nostdin -loglevel error -y -i '" + y4m + "' -f rawvideo '" + raw + "'"));
    const std::vector<uint8_t> expected = bytesOf(raw);
    const size_t frameSize = 32 * 16 * 3 / 2;
    constexpr int64_t T0 = 9000000 * Ms;
    runInApplication([&] {
        // Done inside the body because the application exists only while runInApplication runs.
        Application::instance()->setMediaDir(temp.file(""));
        auto pipeline = makePipeline(y4m, PipelineConfig{});
        // Queued before the start and on a made-up time line: output time T0 + pts stands for the
        // frame at pts, so the test sets the pace and no real clock matters.
        pipeline->pushEvent({PipelineEventType::ScheduleOutput, T0, true});
        pipeline->start();
        for (int k = 0; k < 12; ++k) {
            const int64_t pts = k * 40 * Ms;
            // Asks again for the same output time until the frame with exactly this time comes
            // out; no frame yet, or an earlier one, just means another round.
            ASSERT_TRUE(waitUntil([&] {
                pipeline->updateOutput(T0 + pts);
                std::optional<Frame> frame = pipeline->requestVideoFrame();
                return frame && frame->getPts() == pts;
            })) << k;
            std::optional<Frame> frame = pipeline->requestVideoFrame();
            const Surface* surface = frame->getSurface();
            // The first luma row of frame k % 5.
            EXPECT_EQ(std::memcmp(surface->planes[0], expected.data() + (k % 5) * frameSize, 32), 0)
                << k;
        }
    });
}

TEST_F(FileMedia, AnAudioOnlyPipelinePlaysAWavFileWithinItsRange) {
    if (!haveTool("sox"))
        GTEST_SKIP() << "sox (Debian package sox) is not installed";
    const std::string wav = temp.file("tone.wav");
    // Packets of 1024 samples at 32 kHz: 32 ms each, so the range lies on packet edges.
    ASSERT_TRUE(run("sox -n -r 32000 -c 2 -b 16 '" + wav + "' synth 0.5 sine 440 gain -3"));
    runInApplication([&] {
        Application::instance()->setMediaDir(temp.file(""));
        PipelineConfig config;
        // The range spans packets 3 to 8: the first starts at 3 * 32 = 96 ms, the last at 256 ms
        // and ends at 288 ms.
        config.inpoint = 96 * Ms;
        config.outpoint = 288 * Ms;
        auto pipeline = makePipeline(wav, config);
        // The sound plays on the driver in real time: output starts on the driver's clock.
        pipeline->pushEvent(
            {PipelineEventType::ScheduleOutput, video->getClock()->now() + 50 * Ms, true});
        pipeline->start();
        // Comes after the start because it waits for the pipeline to run before it asks for the
        // audio renderer; it is false for a pipeline without sound.
        ASSERT_TRUE(playAudioOf(*pipeline));
        int64_t highest = 0;
        bool looped = false;
        int64_t previous = 0;
        // Every call passes 0, yet the position has to move, so it can't come from the time given
        // here. A position lower than the one before counts as a loop; `previous` starts at 0, so
        // the first reading can't. The wait ends once a loop was seen and the highest position is
        // exactly 256 ms, the start of the last packet in the range.
        ASSERT_TRUE(waitUntil([&] {
            std::optional<PipelineState> state = pipeline->updateOutput(0);
            if (!state)
                return false;
            EXPECT_GE(state->position, 96 * Ms);
            EXPECT_LT(state->position, 288 * Ms);
            looped = looped || state->position < previous;
            previous = state->position;
            highest = std::max(highest, state->position);
            return looped && highest == 256 * Ms;
        }));
        EXPECT_FALSE(pipeline->hasVideo());
        EXPECT_TRUE(pipeline->hasAudio());
        // The sound reached the driver through the pipeline's audio renderer.
        Variant written;
        // Two separate counts: samples the driver wrote, and samples the pipeline's own renderer
        // handed over.
        audio->getProperty("samplesWritten", written);
        EXPECT_GT(written.as<int64_t>(), 0);
        EXPECT_GT(pipeline->getAudioRenderer()->getRenderedSamplesCount(), 0);
    });
}

} // namespace
} // namespace tessarine::testing

// Headers of Y4M and WAV files written here byte by byte: the stand-in file demuxers open the
// good ones with the values they state, and answer false, without throwing, for every file they
// cannot play (whatever lands in a media folder is opened by the server).
#include "pipeline_fixture.h"

#include "glimvane/core/demuxer.h"
#include "glimvane/core/formats.h"
#include "glimvane/core/frame.h"
#include "glimvane/core/stream_info.h"
#include "support/temp_dir.h"

#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace tessarine::testing {
namespace {

constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

// The header line, then frames of frameSize bytes each.
std::string y4m(const std::string& fields, int frames, size_t frameSize) {
    std::string file = "YUV4MPEG2 " + fields + "\n";
    for (int k = 0; k < frames; ++k)
        file += "FRAME\n" + std::string(frameSize, char(16 + k));
    return file;
}

std::string le(uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xff);
    return out;
}

// A RIFF WAVE file with a "fmt " chunk of fmtSize bytes and a data chunk of dataBytes bytes.
std::string wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                uint32_t dataBytes, uint32_t fmtSize = 16) {
    std::string fmt = le(format, 2) + le(channels, 2) + le(rate, 4) +
                      le(uint64_t(rate) * channels * (bits / 8), 4) + le(channels * (bits / 8), 2) +
                      le(bits, 2);
    fmt.resize(fmtSize, '\0');
    const std::string chunks =
        "fmt " + le(fmtSize, 4) + fmt + "data" + le(dataBytes, 4) + std::string(dataBytes, '\x40');
    return "RIFF" + le(4 + chunks.size(), 4) + "WAVE" + chunks;
}

class FileHeaders : public PipelineTest {
protected:
    // The demuxer that the extension picks, opened on the bytes; null when it refused them.
    Ref<Demuxer> opened(const std::string& bytes, const std::string& extension) {
        const std::string path = temp.file("file" + std::to_string(files++) + extension);
        std::ofstream(path, std::ios::binary) << bytes;
        Ref<Demuxer> demuxer = Formats::get()->findDemuxer(path);
        EXPECT_TRUE(demuxer) << extension;
        if (!demuxer)
            return {};
        bool open = false;
        EXPECT_NO_THROW(open = demuxer->open({}, path));
        if (!open) {
            EXPECT_EQ(demuxer->getStreamCount(), 0);
            return {};
        }
        return demuxer;
    }
    // Every packet's time and duration, in order.
    std::vector<std::pair<int64_t, int64_t>> timesOf(Demuxer& demuxer) {
        std::vector<std::pair<int64_t, int64_t>> times;
        Frame packet;
        while (demuxer.readFrame(packet) == Demuxer::PacketDelivered)
            times.emplace_back(packet.getPts(), packet.getDuration());
        return times;
    }

    TempDir temp;
    int files = 0;
    int files_ = 0;
};

TEST_F(FileHeaders, Y4mHeadersOpenWithTheirValuesOrNotAtAll) {
    const struct {
        std::string bytes;
        int width, height;
        SurfaceType type;
        double fps;
        std::vector<std::pair<int64_t, int64_t>> times;
    } good[] = {
        {y4m("W4 H2 F25:1 Ip A1:1 C420jpeg XCOMMENT=1", 2, 12),
         4,
         2,
         SurfaceType::yuv420,
         25.0,
         {{0, 40 * Ms}, {40 * Ms, 40 * Ms}}},
        // Rate and chroma left out: 25 frames a second, 4:2:0 (odd sizes round chroma up).
        {y4m("W3 H3", 1, 9 + 2 * 4), 3, 3, SurfaceType::yuv420, 25.0, {{0, 40 * Ms}}},
        {y4m("W3 H3 F30000:1001 Cmono", 2, 9),
         3,
         3,
         SurfaceType::gray,
         30000.0 / 1001,
         {{0, 33366667}, {33366667, 33366667}}},
        {y4m("C444 H1 W2 F2000000000:1", 1, 6), 2, 1, SurfaceType::yuv444, 2e9, {{0, 1}}},
        // The longest frames whose four ends still lie on the time line.
        {y4m("W1 H1 Cmono F1:2147483647", 4, 1),
         1,
         1,
         SurfaceType::gray,
         1.0 / 2147483647,
         {{0, 2147483647000000000},
          {2147483647000000000, 2147483647000000000},
          {4294967294000000000, 2147483647000000000},
          {6442450941000000000, 2147483647000000000}}},
    };
    runInApplication([&] {
        for (const auto& c : good) {
            SCOPED_TRACE(c.bytes.substr(0, c.bytes.find('\n')));
            Ref<Demuxer> demuxer = opened(c.bytes, ".y4m");
            ASSERT_TRUE(demuxer);
            StreamInfo stream;
            ASSERT_TRUE(demuxer->getStreamInfo(0, stream));
            EXPECT_EQ(stream.width, c.width);
            EXPECT_EQ(stream.height, c.height);
            EXPECT_EQ(stream.surfaceType, c.type);
            EXPECT_DOUBLE_EQ(stream.fps, c.fps);
            EXPECT_EQ(stream.frameCount, int32_t(c.times.size()));
            EXPECT_EQ(timesOf(*demuxer), c.times);
            EXPECT_EQ(demuxer->getDuration(), c.times.back().first + c.times.back().second);
        }
    });

    const std::string bad[] = {
        y4m("Wabc H2", 1, 12),
        y4m("W99999999999 H2", 1, 12),
        y4m("W4 H", 1, 12),
        y4m("W H2", 1, 12),
        y4m("W4 H2 F1:10000000000", 1, 12),
        y4m("W4 H2 F1:5000000000", 1, 12),
        y4m("W4 H2 F1:1000000000000000000", 1, 12),
        y4m("W4 H2 F1:100000000000000000000", 1, 12),
        y4m("W4 H2 F10000000000:1", 1, 12),
        y4m("W4 H2 F2147483647:1", 1, 12),      // a frame under half a nanosecond
        y4m("W1 H1 Cmono F1:2147483647", 5, 1), // the fifth frame ends past the time line
        y4m("W4 H2 F25", 1, 12),
        y4m("W4 H2 F25:", 1, 12),
        y4m("W4 H2 F:1", 1, 12),
        y4m("W4 H2 F0:1", 1, 12),
        y4m("W4 H2 F25:0", 1, 12),
        y4m("W4 H2 F-25:-1", 1, 12),
        y4m("W4 H2 F25:1:1", 1, 12),
        y4m("W-4 H2", 1, 12),
        y4m("W4x H2", 1, 12),
        y4m("W0 H2", 1, 12),
        y4m("W2147483648 H1", 1, 12),
        y4m("H2", 1, 12),
        y4m("W4 H2 C411", 1, 12),
        y4m("W4 H2", 0, 0),
        y4m("W4 H2", 1, 11),
        y4m("W2147483647 H2147483647 C444", 1, 12), // frames larger than the file
        "YUV4MPEG2 W4 H2\nFRAMX\n" + std::string(12, 'x'),
        "YUV4MPEG2 W2 H1 C444\nFRAME" + std::string(6, '\x10'), // no newline after FRAME
        "YUV4MPEG W4 H2\nFRAME\n" + std::string(12, 'x'),
        "",
    };
    runInApplication([&] {
        for (const std::string& bytes : bad) {
            SCOPED_TRACE(bytes.substr(0, bytes.find('\n')));
            EXPECT_FALSE(opened(bytes, ".y4m"));
        }
    });
}

TEST_F(FileHeaders, WavHeadersOpenWithTheirValuesOrNotAtAll) {
    runInApplication([&] {
        // 16-bit stereo at 8 kHz: packets of 1024 sample frames, the last one shorter.
        Ref<Demuxer> demuxer = opened(wav(1, 2, 8000, 16, 4 * 2058), ".wav");
        ASSERT_TRUE(demuxer);
        StreamInfo stream;
        ASSERT_TRUE(demuxer->getStreamInfo(0, stream));
        EXPECT_EQ(stream.codec, "pcm_s16le");
        EXPECT_EQ(stream.channels, 2);
        EXPECT_EQ(stream.sampleRate, 8000);
        EXPECT_EQ(timesOf(*demuxer),
                  (std::vector<std::pair<int64_t, int64_t>>{
                      {0, 128 * Ms}, {128 * Ms, 128 * Ms}, {256 * Ms, 1250000}}));

        // The highest rate that the stream's signed rate holds, in float samples.
        demuxer = opened(wav(3, 1, 2147483647, 32, 4 * 1025), ".wav");
        ASSERT_TRUE(demuxer);
        ASSERT_TRUE(demuxer->getStreamInfo(0, stream));
        EXPECT_EQ(stream.codec, "pcm_f32le");
        EXPECT_EQ(stream.sampleRate, 2147483647);
        EXPECT_EQ(demuxer->getDuration(), 1025000000000 / 2147483647);

        // WAVE_FORMAT_EXTENSIBLE names the real format in its sub-format.
        std::string extensible = wav(0xfffe, 1, 48000, 24, 3 * 10, 40);
        extensible[20 + 24] = 1;
        demuxer = opened(extensible, ".wav");
        ASSERT_TRUE(demuxer);
        ASSERT_TRUE(demuxer->getStreamInfo(0, stream));
        EXPECT_EQ(stream.codec, "pcm_s24le");
    });

    const struct {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"rate 2^31", wav(1, 2, 2147483648u, 16, 64)},
        {"rate 2^32 - 1", wav(1, 2, 4294967295u, 16, 64)},
        {"rate 0", wav(1, 2, 0, 16, 64)},
        {"no channels", wav(1, 0, 8000, 16, 64)},
        {"12 bits", wav(1, 1, 8000, 12, 64)},
        {"ADPCM", wav(2, 1, 8000, 16, 64)},
        {"short fmt chunk", wav(1, 1, 8000, 16, 64, 14)},
        {"no sample", wav(1, 1, 8000, 16, 0)},
        {"half a sample frame", wav(1, 2, 8000, 16, 2)},
        {"no data chunk", wav(1, 1, 8000, 16, 64).substr(0, 36)},
        {"not WAVE", "RIFF" + le(4, 4) + "AVI "},
        {"empty", ""},
    };
    runInApplication([&] {
        for (const auto& c : bad) {
            SCOPED_TRACE(c.what);
            EXPECT_FALSE(opened(c.bytes, ".wav"));
        }
    });
}

} // namespace
} // namespace tessarine::testing

namespace tessarine::testing {
namespace {

// Files whose rates the reader refuses stop their pipeline without a picture; the extreme rates
// it takes play from the start of the file.
TEST_F(FileHeaders, PipelinesRefuseOrPlayFilesOfExtremeRates) {
    const struct {
        std::string bytes;
        bool plays;
    } files[] = {
        {y4m("W4 H2 F1:1000000000000000000", 2, 12), false},
        {y4m("W4 H2 F1:5000000000", 2, 12), false},
        {y4m("W4 H2 F1:2147483647", 2, 12), true},
        {y4m("W4 H2 F2000000000:1", 2, 12), true},
    };
    constexpr int64_t T0 = 9000000 * Ms;
    runInApplication([&] {
        Application::instance()->setMediaDir(temp.file(""));
        for (const auto& file : files) {
            SCOPED_TRACE(file.bytes.substr(0, file.bytes.find('\n')));
            const std::string name = "rate" + std::to_string(files_++) + ".y4m";
            std::ofstream(temp.file(name), std::ios::binary) << file.bytes;
            auto pipeline = makePipeline("file:///" + name, PipelineConfig{});
            pipeline->pushEvent({PipelineEventType::ScheduleOutput, T0, true});
            pipeline->start();
            ASSERT_TRUE(waitUntil([&] { return pipeline->isRunning() || pipeline->isStopped(); }));
            if (!file.plays) {
                EXPECT_TRUE(waitUntil([&] { return pipeline->isStopped(); }));
                pipeline->updateOutput(T0);
                EXPECT_FALSE(pipeline->requestVideoFrame());
                continue;
            }
            EXPECT_TRUE(waitUntil([&] {
                pipeline->updateOutput(T0);
                return pipeline->requestVideoFrame().has_value();
            }));
            // Far past the end: the output neither overflows nor ends the program.
            pipeline->updateOutput(T0 + (int64_t(1) << 62));
            EXPECT_TRUE(pipeline->requestVideoFrame().has_value());
        }
    });
}

} // namespace
} // namespace tessarine::testing

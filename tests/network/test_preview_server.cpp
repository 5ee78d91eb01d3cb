// The preview server on 127.0.0.1: channels and their streams, the frame queue, the packet
// bytes a raw peer receives, the picture planes, and clients that stop reading.
#include "glimvane/network/preview_server.h"

#include "preview_packets.h"
#include "support/command_output.h"
#include "support/log_capture.h"
#include "support/loopback.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <fstream>
#include <thread>

namespace tessarine {
namespace {

using namespace std::chrono_literals;
using test::LogCapture;
using testing::Bytes;
using testing::eventually;
using testing::get16;
using testing::get32;
using testing::LoopbackSocket;
using testing::readPacket;

// The planes the preview encoding gives for tightly packed pixels: the test's own oracle.
Bytes referencePlanes(const uint8_t* rgb, size_t pixels) {
    // Values are cut toward zero, not rounded, so a sum a hair under a whole number loses one
    // step: grey 128 gives 127 in the first plane, as the picture test below expects. Results
    // outside 0 to 255 are pinned to the nearer end.
    auto clamp = [](double v) -> uint8_t {
        return v >= 255 ? 255 : v <= 0 ? 0 : static_cast<uint8_t>(static_cast<int>(v));
    };
    // The three planes lie one after another, each a byte per pixel at full resolution, so a
    // picture of n pixels fills 3n bytes.
    Bytes planes(3 * pixels);
    for (size_t k = 0; k < pixels; ++k) {
        const double s0 = rgb[3 * k], s1 = rgb[3 * k + 1], s2 = rgb[3 * k + 2];
        // The grouping of the additions is part of the result. Double sums depend on their order,
        // and where the exact value is whole a different order can land on the other side of it
        // and change the byte after truncation. Keep the parentheses here and in the two lines
        // below.
        planes[k] = clamp(0.114 * s0 + (0.587 * s1 + 0.299 * s2));
        // Worked example for the bytes 10, 20, 30: the first plane gets 1.14 + 11.74 + 8.97 =
        // 21.85, so 21; this one gets -5.07 - 6.62 + 5 + 128 = 121.31, so 121; the third gets 15 -
        // 8.38 - 0.81 + 128 = 133.81, so 133.
        planes[pixels + k] = clamp(((-0.169 * s2 + -0.331 * s1) + 0.5 * s0) + 128);
        planes[2 * pixels + k] = clamp(((0.5 * s2 + -0.419 * s1) + -0.081 * s0) + 128);
    }
    return planes;
}

// A uniform 2 × 2 picture for tests where the content does not matter. The time is in nanoseconds
// while packets carry whole milliseconds, so callers pass multiples of 1,000,000 to tell packets
// apart by their time field.
Frame tinyPicture(long long timeNs = 0, uint8_t shade = 7) {
    return testing::rgbFrame(
        2, 2, [&](uint32_t, uint32_t, uint8_t* p) { p[0] = p[1] = p[2] = shade; }, timeNs);
}

// A server listening on an ephemeral port with n raw peers that it has registered.
struct ServerWithPeers {
    Ref<PreviewServer> server{new PreviewServer()};
    std::vector<LoopbackSocket> peers;

    // A receiveBuffer of 0 keeps the system's default size. The checks here are non-fatal because
    // gtest's ASSERT macros cannot be used in a constructor, so after a failed connect the test
    // body still runs.
    explicit ServerWithPeers(size_t n = 1, int receiveBuffer = 0) {
        EXPECT_TRUE(server->listen("127.0.0.1", 0));
        for (size_t i = 0; i < n; ++i) {
            LoopbackSocket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
            // The receive buffer has to be set before connect, because the window scaling that TCP
            // agrees on in the handshake depends on it.
            if (receiveBuffer > 0)
                setsockopt(s.fd(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
            // listen was given port 0, so the real port is known only from the server once it is
            // listening.
            sockaddr_in address{AF_INET, htons(server->getPort()), {htonl(INADDR_LOOPBACK)}, {}};
            EXPECT_EQ(::connect(s.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            peers.push_back(std::move(s));
            // A completed connect shows only that the kernel accepted the connection. Waiting for
            // the server's own count means that a frame sent after construction finds its peers
            // registered, and that they register in the order of the vector.
            EXPECT_TRUE(eventually([&] { return server->getClientCount() == i + 1; }));
        }
    }
};

TEST(PreviewChannel, StreamsAreNamedOnceAndIndexedByPosition) {
    LogCapture log(LogLevel::WARNING);
    Ref<PreviewChannel> channel(new PreviewChannel("feeds/one"));
    EXPECT_EQ(channel->createStream("video", PreviewStreamType::Video), 0);
    EXPECT_EQ(channel->createStream("audio", PreviewStreamType::Audio), 1);
    // A refused stream gets -1 and takes no index. The second "audio" is refused although its type
    // differs, so the name alone must be unique within a channel.
    EXPECT_EQ(channel->createStream("", PreviewStreamType::Video), -1);
    EXPECT_EQ(channel->createStream("audio", PreviewStreamType::Video), -1);
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{"Empty stream name", "Duplicate stream 'audio'"}));
    EXPECT_EQ(channel->findStream("audio"), 1);
    EXPECT_EQ(channel->findStream(PreviewStreamType::Audio), 1);
    EXPECT_EQ(channel->findStream("subtitles"), -1);

    // Two streams exist, at 0 and 1, which makes 2 the first index out of range.
    Frame third = tinyPicture();
    third.setStreamIndex(2);
    EXPECT_FALSE(channel->sendFrame(third));
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Stream does not exist"));

    // Indexes that no stream has, above the range or negative, are ignored. Closing stream 0 then
    // moves "audio" from 1 to 0, so an index held from before a close may no longer name the same
    // stream.
    channel->closeStream(5);
    channel->closeStream(-1);
    channel->closeStream(0);
    EXPECT_EQ(channel->findStream("audio"), 0);
    EXPECT_EQ(channel->findStream(PreviewStreamType::Video), -1);
    // After close the channel has no streams left, so even a frame for index 0 is refused.
    channel->close();
    EXPECT_EQ(channel->findStream("audio"), -1);
    EXPECT_FALSE(channel->sendFrame(tinyPicture()));
}

TEST(PreviewChannel, PicturesOtherThanPackedRgbAreRefused) {
    Ref<PreviewChannel> channel(new PreviewChannel("feed"));
    channel->createStream("video", PreviewStreamType::Video);
    auto surface = std::make_unique<Surface>(SurfaceType::yuv420);
    surface->width = 4;
    surface->height = 4;
    LogCapture log(LogLevel::WARNING);
    EXPECT_FALSE(channel->sendFrame(Frame(std::move(surface), 0)));
    Frame shortRows = tinyPicture();
    // Two pixels of three bytes need rows of 6 bytes; a line size of 3 would make the rows
    // overlap, so the picture is refused.
    shortRows.getSurface()->linesizes[0] = 3;
    EXPECT_FALSE(channel->sendFrame(shortRows));
    // One warning for each refused picture: the wrong surface type and the short rows.
    EXPECT_EQ(log.messages().size(), 2u);
    EXPECT_TRUE(channel->sendFrame(tinyPicture()));
    // A frame without a surface is accepted by the queue. What becomes of it on the sending side
    // is checked in FramesWithoutPayloadSendNothing.
    EXPECT_TRUE(channel->sendFrame(Frame()));
}

TEST(PreviewServer, TheTwentyFirstQueuedFrameIsRefusedAndTheTwentyGoOutInOrder) {
    ServerWithPeers setup;
    // Not in the server's list, so the worker leaves its queue alone until update is called.
    Ref<PreviewChannel> channel(new PreviewChannel("queue"));
    channel->createStream("video", PreviewStreamType::Video);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(channel->sendFrame(tinyPicture(i * 1000000LL))) << i;
    // The capture starts after the queue is full, so it covers the refused frame alone: a full
    // queue is reported by the return value and not in the log, unlike the refusals above.
    LogCapture log;
    EXPECT_FALSE(channel->sendFrame(tinyPicture(20 * 1000000LL)));
    EXPECT_TRUE(log.messages().empty());
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(setup.server->update(channel.get()));
    // Each successful update takes one frame from the queue and sends it, so the twenty-first call
    // finds nothing and returns false.
    EXPECT_FALSE(setup.server->update(channel.get()));
    for (uint32_t i = 0; i < 20; ++i) {
        Bytes p = readPacket(setup.peers[0]);
        // 56 is the header's length: 32 bytes of name, two 16-bit and two 32-bit fields, then 12
        // bytes whose meaning depends on the packet type. Checking the size first keeps the field
        // reads inside the buffer.
        ASSERT_EQ(p.size() > 56, true);
        // Frame i was stamped i × 1,000,000 ns, so its time field reads i milliseconds and the
        // loop also proves the order.
        EXPECT_EQ(get32(p, 36), i);
    }
}

TEST(PreviewServer, PacketHeadersCarryEveryFieldInPlace) {
    ServerWithPeers setup;
    // Longer than the 32-byte name field on purpose: the name must be cut to 31 characters so that
    // the terminating zero still fits.
    const std::string longName(40, 'n');
    Ref<PreviewChannel> channel = setup.server->createChannel(longName);
    channel->createStream("video", PreviewStreamType::Video);
    channel->createStream("audio", PreviewStreamType::Audio);

    // 7,300,999,999 ns is one nanosecond short of 7301 ms, so the expected 7300 shows that the
    // time is truncated and not rounded.
    Frame audio = testing::audioFrame(48000, 2, 960, 0.25f, 7'300'999'999LL);
    audio.setStreamIndex(1);
    ASSERT_TRUE(channel->sendFrame(audio));
    Bytes a = readPacket(setup.peers[0]);
    // The payload is 960 samples × 2 channels × 4 bytes per float = 7680 bytes, sent as they lie
    // in the surface, without compression.
    ASSERT_EQ(a.size(), 56u + 7680u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(a.data()), 32), std::string(31, 'n') + '\0');
    // Type 1 marks audio, followed by the stream index. For this type the last 12 header bytes
    // hold the sample rate, the channel count and the samples per channel.
    EXPECT_EQ(get16(a, 32), 1);
    EXPECT_EQ(get16(a, 34), 1);
    EXPECT_EQ(get32(a, 36), 7300u);
    EXPECT_EQ(get32(a, 40), 7680u);
    EXPECT_EQ(get32(a, 44), 48000u);
    EXPECT_EQ(get32(a, 48), 2u);
    EXPECT_EQ(get32(a, 52), 960u);
    EXPECT_EQ(std::memcmp(a.data() + 56, audio.getSurface()->planes[0], 7680), 0);

    // The picture's time is its own, not what the audio packet left in the buffer.
    Frame picture = tinyPicture(42'000'000LL);
    ASSERT_TRUE(channel->sendFrame(picture));
    Bytes v = readPacket(setup.peers[0]);
    ASSERT_GT(v.size(), 56u);
    // Type 3 marks a compressed picture. Its last 12 header bytes hold width, height and the frame
    // rate as a 16-bit numerator and denominator.
    EXPECT_EQ(get16(v, 32), 3);
    EXPECT_EQ(get16(v, 34), 0);
    EXPECT_EQ(get32(v, 36), 42u);
    // The length field counts the compressed bytes, not the 12 bytes that the three planes had
    // before.
    EXPECT_EQ(get32(v, 40), v.size() - 56);
    EXPECT_EQ(get32(v, 44), 2u);
    EXPECT_EQ(get32(v, 48), 2u);
    // This picture was given no frame rate. 65436 is -100 modulo 65536, the pattern that an unset
    // rate leaves in the 16-bit numerator over the usual 100.
    EXPECT_EQ(get16(v, 52), 65436);
    EXPECT_EQ(get16(v, 54), 100);

    Frame rated = tinyPicture();
    // A rate is sent in hundredths, so 29.97 becomes 2997 over 100.
    rated.setFPS(29.97f);
    ASSERT_TRUE(channel->sendFrame(rated));
    EXPECT_EQ(get16(readPacket(setup.peers[0]), 52), 2997);
}

TEST(PreviewServer, FramesWithoutPayloadSendNothing) {
    ServerWithPeers setup;
    Ref<PreviewChannel> channel = setup.server->createChannel("feed");
    channel->createStream("video", PreviewStreamType::Video);
    LogCapture log(LogLevel::ERROR);
    ASSERT_TRUE(channel->sendFrame(Frame()));
    // An audio surface with a rate and channels but no samples, so there are no bytes to send.
    auto silent = std::make_unique<Surface>(SurfaceType::audio);
    silent->rate = 48000;
    silent->channels = 2;
    ASSERT_TRUE(channel->sendFrame(Frame(std::move(silent), 0)));
    ASSERT_TRUE(channel->sendFrame(tinyPicture(5'000'000)));
    // Frames leave in order, so finding the third frame's 5 ms in the first packet proves that the
    // two before it sent nothing, not even a bare header.
    Bytes p = readPacket(setup.peers[0]);
    EXPECT_EQ(get32(p, 36), 5u);
    EXPECT_EQ(log.messages(), std::vector<std::string>{"Trying to send packet with empty payload"});
}

TEST(PreviewServer, PicturesTravelAsTheEncodedPlanes) {
    ServerWithPeers setup;
    Ref<PreviewChannel> channel = setup.server->createChannel("feed");
    channel->createStream("video", PreviewStreamType::Video);
    // Two greys and one uneven colour. Both greys should have chroma 128, while 128 itself comes
    // out as 127 in the first plane through truncation.
    const std::array<std::array<uint8_t, 3>, 3> pixels{
        {{100, 100, 100}, {128, 128, 128}, {10, 20, 30}}};
    ASSERT_TRUE(channel->sendFrame(testing::rgbFrame(3, 1, [&](uint32_t x, uint32_t, uint8_t* p) {
        std::copy(pixels[x].begin(), pixels[x].end(), p);
    })));
    Bytes p = readPacket(setup.peers[0]);
    // The block does not store its uncompressed size, so the caller supplies it: 3 pixels × 3
    // planes = 9 bytes.
    auto planes = testing::lz4Unblock(p.data() + 56, p.size() - 56, 9);
    ASSERT_TRUE(planes);
    EXPECT_EQ(*planes, (Bytes{100, 127, 21, 128, 128, 121, 128, 128, 133}));

    // Rows padded past width × 3 bytes are read at their line size.
    Frame padded = testing::rgbFrame(4, 2, [](uint32_t x, uint32_t y, uint8_t* p) {
        p[0] = static_cast<uint8_t>(x * 60), p[1] = static_cast<uint8_t>(y * 200), p[2] = 9;
    });
    // 4 × 2 pixels × 3 bytes = 24 bytes of plain rows, the reference for the padded copy built
    // next.
    Bytes tight(padded.getSurface()->planes[0], padded.getSurface()->planes[0] + 24);
    auto wide = std::make_unique<Surface>(SurfaceType::rgb24);
    wide->width = 4;
    wide->height = 2;
    wide->buffer = MallocAllocator::get()->alloc(64, 0);
    wide->planes[0] = wide->buffer->data;
    wide->linesizes[0] = 32;
    // Each row has 12 bytes of pixels and 20 of padding. The padding gets a value the picture
    // never holds, so reading the rows as if they were adjacent would show up in the planes.
    std::memset(wide->planes[0], 0xEE, 64);
    std::memcpy(wide->planes[0], tight.data(), 12);
    std::memcpy(wide->planes[0] + 32, tight.data() + 12, 12);
    ASSERT_TRUE(channel->sendFrame(Frame(std::move(wide), 0)));
    Bytes q = readPacket(setup.peers[0]);
    EXPECT_EQ(testing::lz4Unblock(q.data() + 56, q.size() - 56, 24),
              referencePlanes(tight.data(), 8));
}

TEST(PreviewServer, RawPicturePacketsCarryTheRowsWithoutPadding) {
    ServerWithPeers setup;
    Ref<PreviewChannel> channel(new PreviewChannel("raw"));
    auto surface = std::make_unique<Surface>(SurfaceType::rgb24);
    surface->width = 2;
    surface->height = 2;
    surface->buffer = MallocAllocator::get()->alloc(16, 0);
    surface->planes[0] = surface->buffer->data;
    surface->linesizes[0] = 8;
    for (uint8_t i = 0; i < 16; ++i)
        surface->planes[0][i] = i;
    Frame frame(std::move(surface), 3'000'000);
    frame.setFPS(25.0f);
    // Sent by a direct call, on a channel that has no streams and is not in the server's list, so
    // the packet comes from this call and not from the queue.
    setup.server->sendVideoRGB(frame, channel.get());
    Bytes p = readPacket(setup.peers[0]);
    ASSERT_EQ(p.size(), 56u + 12);
    EXPECT_EQ(get16(p, 32), 2);
    EXPECT_EQ(get32(p, 36), 3u);
    EXPECT_EQ(get32(p, 40), 12u);
    EXPECT_EQ(get32(p, 44), 2u);
    EXPECT_EQ(get32(p, 48), 2u);
    EXPECT_EQ(get16(p, 52), 2500);
    EXPECT_EQ(get16(p, 54), 100);
    // Rows take 6 bytes of every 8, so the bytes 6, 7, 14 and 15 are left out.
    EXPECT_EQ(Bytes(p.begin() + 56, p.end()), (Bytes{0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13}));
}

// Servers in the field send exactly these planes: every 24-bit colour is encoded to the bit
// as the double-precision formula gives it, whatever vector unit the server runs on.
TEST(PreviewServer, EveryColourIsEncodedToTheBit) {
    ServerWithPeers setup;
    Ref<PreviewChannel> channel = setup.server->createChannel("sweep");
    channel->createStream("video", PreviewStreamType::Video);
    // A picture has 1024 × 1024 = 2^20 pixels, so 16 of them hold each of the 2^24 colours once.
    constexpr uint32_t kSide = 1024;
    for (uint32_t p = 0; p < 16; ++p) {
        Frame picture = testing::rgbFrame(kSide, kSide, [&](uint32_t x, uint32_t y, uint8_t* px) {
            // The picture number gives the top 4 bits of the colour and the pixel's position the
            // low 20. Picture 3 at x = 5, y = 0 has colour 0x300005, stored as the bytes 5, 0, 48.
            const uint32_t c = p << 20 | (y * kSide + x);
            px[0] = static_cast<uint8_t>(c), px[1] = static_cast<uint8_t>(c >> 8),
            px[2] = static_cast<uint8_t>(c >> 16);
        });
        ASSERT_TRUE(channel->sendFrame(picture));
        // Reading each packet before sending the next picture keeps the channel's queue from
        // filling up.
        Bytes packet = readPacket(setup.peers[0]);
        ASSERT_GT(packet.size(), 56u);
        auto planes =
            testing::lz4Unblock(packet.data() + 56, packet.size() - 56, 3 * kSide * kSide);
        ASSERT_TRUE(planes);
        ASSERT_EQ(*planes, referencePlanes(picture.getSurface()->planes[0], kSide * kSide)) << p;
    }
}

// A packet's bytes, header and payload, are what the double-precision planes compressed by
// LZ4's default block compression give, whatever the picture's size (vector widths and their
// remainders), its row layout and its surface type (any picture handed to the encoder directly
// is read as rows of 3-byte pixels).
TEST(PreviewServer, PicturePacketsAreTheReferenceBytesForEverySizeAndLayout) {
    ServerWithPeers setup;
    Ref<PreviewChannel> channel(new PreviewChannel("layouts"));
    // The widths sit on and beside multiples of 16 (15, 16, 17; 31, 32, 33; 47, 48) to reach full
    // vectors and their leftovers, with tall, narrow pictures for many short rows. 19 sizes × 3
    // contents × 5 layouts make 285 cases.
    const std::vector<std::pair<uint32_t, uint32_t>> sizes = {
        {1, 1},   {2, 1},    {3, 3},  {5, 2},  {15, 2},  {16, 1}, {17, 3},
        {18, 2},  {31, 5},   {32, 2}, {33, 7}, {47, 2},  {48, 3}, {100, 3},
        {641, 3}, {1920, 2}, {1, 40}, {7, 33}, {1921, 9}};
    enum class Content { Noise, Grey, Gradient };
    enum class Layout { Tight, NoLineSize, Padded, Bgr24, Gray };
    // A fixed seed that runs on through the cases: the pixels are the same in each run, but adding
    // or moving a case changes the content of those after it.
    uint32_t state = 99;
    int cases = 0;
    for (const auto& [width, height] : sizes)
        for (Content content : {Content::Noise, Content::Grey, Content::Gradient})
            for (Layout layout :
                 {Layout::Tight, Layout::NoLineSize, Layout::Padded, Layout::Bgr24, Layout::Gray}) {
                const size_t row = size_t{width} * 3;
                // Five extra bytes are not a whole number of pixels, so a reader that ignores the
                // line size also loses the colour order from the second row on.
                const size_t stride = layout == Layout::Padded ? row + 5 : row;
                Bytes tight(row * height);
                for (size_t i = 0; i < tight.size(); i += 3) {
                    const size_t k = i / 3;
                    state = state * 1664525u + 1013904223u;
                    for (int c = 0; c < 3; ++c) {
                        switch (content) {
                        case Content::Noise:
                            // Takes bits 8 to 31 and skips the lowest byte, because the low bits
                            // of such a generator repeat after short periods.
                            tight[i + c] = static_cast<uint8_t>(state >> (8 * c + 8));
                            break;
                        // Grey pixels sum exactly to whole numbers, where the double formula
                        // rounds either way.
                        case Content::Grey: tight[i + c] = static_cast<uint8_t>(k * 7); break;
                        case Content::Gradient:
                            // Three ramps of different slope plus 0 to 3 from the generator,
                            // wrapping at 256: pixel 100 gives 100, 200 and 44 before the small
                            // offset.
                            tight[i + c] = static_cast<uint8_t>(k * (c + 1) + (state >> 30));
                            break;
                        }
                    }
                }
                // The type changes but the bytes do not, and the expected packet stays the same.
                // Even the gray surface is filled with three bytes per pixel, since that is how
                // the encoder reads it.
                SurfaceType type = layout == Layout::Bgr24  ? SurfaceType::bgr24
                                   : layout == Layout::Gray ? SurfaceType::gray
                                                            : SurfaceType::rgb24;
                auto surface = std::make_unique<Surface>(type);
                surface->width = width;
                surface->height = height;
                surface->buffer = MallocAllocator::get()->alloc(stride * height, 0);
                surface->planes[0] = surface->buffer->data;
                // A line size of 0 has to be taken as width × 3, because the expected planes come
                // from the adjacent rows.
                surface->linesizes[0] = layout == Layout::NoLineSize ? 0 : stride;
                // Marks the padding, so that a padding byte read as a pixel changes the planes and
                // the comparison fails.
                std::memset(surface->planes[0], 0xA5, stride * height);
                for (uint32_t y = 0; y < height; ++y)
                    std::memcpy(surface->planes[0] + y * stride, tight.data() + y * row, row);
                // Time and stream index follow the case number, so a packet left over from an
                // earlier case could not pass for this one.
                Frame frame(std::move(surface), 1'000'000LL * cases);
                frame.setStreamIndex(cases % 3);
                setup.server->sendVideoYUV(frame, channel.get());
                testing::PacketFields fields;
                fields.name = "layouts";
                fields.stream = static_cast<uint16_t>(cases % 3);
                fields.time = static_cast<uint32_t>(cases);
                // Comparing compressed bytes, not decompressed planes, also fixes the compressor's
                // choices: a different LZ4 setting would fail here even though clients could still
                // decode its output.
                const Bytes expected = testing::yuvPacket(
                    width, height, referencePlanes(tight.data(), size_t{width} * height), fields);
                ASSERT_EQ(readPacket(setup.peers[0]), expected)
                    << width << "x" << height << " content " << static_cast<int>(content)
                    << " layout " << static_cast<int>(layout);
                ++cases;
            }
}

// Python's lz4 module (a separate implementation of the block format) reads what the server
// wrote and gets the planes of the preview encoding.
TEST(PreviewServer, PythonLz4ReadsTheCompressedPlanes) {
    const std::string python = testing::python3();
    // Tries the import alone first, so a machine without the module skips the test instead of
    // failing it.
    if (!testing::commandOutput(python + " -c 'import lz4.block' 2>/dev/null"))
        GTEST_SKIP() << "python3 module lz4.block is missing (Debian package python3-lz4)";
    ServerWithPeers setup;
    Ref<PreviewChannel> channel = setup.server->createChannel("feed");
    channel->createStream("video", PreviewStreamType::Video);
    Frame picture = testing::rgbFrame(64, 48, [](uint32_t x, uint32_t y, uint8_t* p) {
        p[0] = static_cast<uint8_t>(x * 4), p[1] = static_cast<uint8_t>(y * 5),
        p[2] = static_cast<uint8_t>((x * y) % 251);
    });
    ASSERT_TRUE(channel->sendFrame(picture));
    Bytes p = readPacket(setup.peers[0]);
    ASSERT_GT(p.size(), 56u);
    testing::TempDir dir;
    {
        // The inner block closes the file, and so flushes it, before Python opens it.
        std::ofstream out(dir.file("payload.lz4"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(p.data() + 56),
                  static_cast<std::streamsize>(p.size() - 56));
    }
    // The script uses single quotes because the shell command wraps it in double quotes.
    // uncompressed_size has to be passed, since without it the module expects the length in front
    // of the block, and this payload has none.
    const std::string script =
        "import lz4.block,sys; d=open(sys.argv[1],'rb').read(); "
        "open(sys.argv[2],'wb').write(lz4.block.decompress(d, uncompressed_size=int(sys.argv[3])))";
    ASSERT_TRUE(testing::commandOutput(python + " -c \"" + script + "\" " +
                                       dir.file("payload.lz4") + " " + dir.file("planes") + " " +
                                       std::to_string(64 * 48 * 3)));
    std::ifstream in(dir.file("planes"), std::ios::binary);
    // The parentheses around the first iterator keep this line from being parsed as a function
    // declaration.
    Bytes planes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(planes, referencePlanes(picture.getSurface()->planes[0], 64 * 48));
}

// A peer that stops reading holds up the worker for the write's time limit, then is dropped;
// the others keep receiving.
TEST(PreviewServer, AClientThatStopsReadingIsDroppedAfterTheWriteTimeLimit) {
    // Small receive buffers let the stalled peer fill up early. peers[1] is never read but stays
    // open in setup, so the server meets a full connection and not a closed one.
    ServerWithPeers setup(2, 4096);
    const LoopbackSocket& reader = setup.peers[0];
    Ref<PreviewChannel> channel = setup.server->createChannel("feed");
    channel->createStream("video", PreviewStreamType::Video);
    // Noise does not compress: a few megabytes that no socket buffer takes whole.
    uint32_t state = 12345;
    Frame noise = testing::rgbFrame(1920, 1080, [&](uint32_t, uint32_t, uint8_t* p) {
        for (int i = 0; i < 3; ++i) {
            state = state * 1664525u + 1013904223u;
            // Uses the generator's top byte, its least regular one.
            p[i] = static_cast<uint8_t>(state >> 24);
        }
    });
    LogCapture log(LogLevel::WARNING);
    // Taken before the frame is queued, so the measured span contains the whole timed-out write.
    // That makes it good for a lower bound but not for an upper one.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(channel->sendFrame(noise));
    // LZ4 makes incompressible data slightly larger, hence a payload above the 6,220,800 bytes of
    // the planes. Receiving it whole shows that the stalled peer does not cost the reader its
    // packet.
    EXPECT_GT(readPacket(reader).size(), 56u + 1920 * 1080 * 3);
    ASSERT_TRUE(eventually([&] { return setup.server->getClientCount() == 1; }, 30s));
    EXPECT_GE(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(PreviewServer::kWriteTimeoutMs));
    EXPECT_EQ(log.messages(), (std::vector<std::string>{"Incomplete write", "Error sending data"}));
    // Sent after the drop: the remaining peer gets the next frame intact, starting on a packet
    // boundary.
    ASSERT_TRUE(channel->sendFrame(tinyPicture(9'000'000)));
    EXPECT_EQ(get32(readPacket(reader), 36), 9u);
}

TEST(PreviewServer, ChannelsLeaveWithTheirLastHolder) {
    Ref<PreviewServer> server(new PreviewServer());
    Ref<PreviewChannel> first = server->createChannel("feed");
    // Names need not be unique among channels. While both live, a lookup gives the older one, and
    // it passes to the second when the first is released.
    Ref<PreviewChannel> second = server->createChannel("feed");
    EXPECT_EQ(server->findChannel("feed"), first);
    // A prefix of a name is not a match.
    EXPECT_EQ(server->findChannel("fee"), nullptr);
    first.reset();
    EXPECT_EQ(server->findChannel("feed"), second);
    second.reset();
    EXPECT_EQ(server->findChannel("feed"), nullptr);
    EXPECT_EQ(server->getChannelCount(), 0u);
    // Feeds that come and go leave nothing behind.
    for (int i = 0; i < 100; ++i)
        server->createChannel("feed")->createStream("video", PreviewStreamType::Video);
    Ref<PreviewChannel> kept = server->createChannel("kept");
    EXPECT_EQ(server->getChannelCount(), 1u);
    EXPECT_EQ(server->findChannel("kept"), kept);
}

TEST(PreviewServer, FramesQueuedByAFeedThatLeftStillGoOut) {
    ServerWithPeers setup;
    Ref<PreviewChannel> channel = setup.server->createChannel("gone");
    channel->createStream("video", PreviewStreamType::Video);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(channel->sendFrame(tinyPicture(i * 1000000LL)));
    // Drops the test's only reference while frames may still be queued; the server has to keep
    // what it needs to send them.
    channel.reset();
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(get32(readPacket(setup.peers[0]), 36), i);
    // Checked after the third packet has arrived: the name can no longer be found, although frames
    // sent under it were still delivered.
    EXPECT_EQ(setup.server->findChannel("gone"), nullptr);
}

TEST(PreviewServer, ChannelsOutliveTheirServer) {
    Ref<PreviewChannel> channel;
    {
        Ref<PreviewServer> server(new PreviewServer());
        channel = server->createChannel("feed");
        channel->createStream("video", PreviewStreamType::Video);
    }
    // With the server destroyed, the channel still has its stream and queue: a frame goes in, and
    // recvFrame takes it out directly.
    EXPECT_TRUE(channel->sendFrame(tinyPicture()));
    Frame taken;
    EXPECT_TRUE(channel->recvFrame(taken));
}

TEST(PreviewServer, GetGivesOneServerPerProcess) {
    PreviewServer* server = PreviewServer::get();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(PreviewServer::get(), server);
}

} // namespace
} // namespace tessarine

// The preview client: cutting the byte stream into packets, decoding each packet, the bounded
// frame queue, and packets that lie about their sizes.
#include "glimvane/network/preview_client.h"
#include "glimvane/network/preview_server.h"

#include "preview_packets.h"
#include "support/log_capture.h"
#include "support/loopback.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

namespace tessarine {
namespace {

using namespace std::chrono_literals;
using test::LogCapture;
using testing::Bytes;
using testing::LoopbackSocket;
using testing::PacketFields;

// Multiplying by 7 repeats the byte pattern only every 256 bytes, so a payload copied from the
// wrong offset nearly always differs. Byte 37, for example, is 259 cut to 8 bits, which is 3.
Bytes audioPayload(size_t bytes) {
    Bytes b(bytes);
    for (size_t i = 0; i < bytes; ++i)
        b[i] = static_cast<uint8_t>(i * 7);
    return b;
}

// Leaves the name and time at the defaults of PacketFields. The payload that goes with it must
// hold channels × samples × 4 bytes or the decoder refuses the packet: 2 channels × 960 samples
// need 7680 bytes.
PacketFields audioFields(uint32_t rate, uint32_t channels, uint32_t samples) {
    PacketFields f;
    f.type = 1;
    f.v44 = rate;
    f.v48 = channels;
    f.v52 = samples;
    return f;
}

// Goes in through the stream cutter, which finds packet borders itself; recvPreview instead takes
// one packet already cut. Decoding happens before recvBytes returns, so drain may follow at once.
void feed(PreviewClient& client, const Bytes& bytes) {
    client.recvBytes(bytes.data(), bytes.size());
}

// A time-out of 0 makes pollFrame return false as soon as the queue is empty, so this takes what
// is queued now, oldest first, and never waits.
std::vector<PreviewFrame> drain(PreviewClient& client) {
    std::vector<PreviewFrame> frames;
    PreviewFrame f;
    while (client.pollFrame(f, 0))
        frames.push_back(std::move(f));
    return frames;
}

TEST(PreviewClient, AudioPacketsBecomeAudioSurfaces) {
    PreviewClient client;
    PacketFields f = audioFields(48000, 2, 960);
    f.name = std::string(31, 'c');
    f.time = 1234;
    // 2 channels × 960 samples × 4 bytes each.
    const Bytes payload = audioPayload(7680);
    feed(client, testing::packet(f, payload));
    auto frames = drain(client);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].channelName, std::string(31, 'c'));
    // The packet's time is scaled by a million to give the timestamp.
    EXPECT_EQ(frames[0].frame.getPts(), 1234LL * 1000000);
    const Surface* s = frames[0].frame.getSurface();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->type, SurfaceType::audio);
    EXPECT_EQ(s->rate, 48000u);
    EXPECT_EQ(s->channels, 2u);
    EXPECT_EQ(s->samples, 960u);
    EXPECT_EQ(Bytes(s->planes[0], s->planes[0] + 7680), payload);
}

TEST(PreviewClient, RawPicturesAndUnknownTypes) {
    PreviewClient client;
    PacketFields f;
    f.type = 2;
    f.v44 = 2;
    f.v48 = 1;
    // A raw picture of 2 × 1 pixels carries 3 bytes per pixel, so exactly 6 bytes, and they reach
    // the surface unchanged.
    feed(client, testing::packet(f, Bytes{1, 2, 3, 4, 5, 6}));
    // A type the decoder does not know is still queued under its channel name, only without a
    // surface, so users of pollFrame must check getSurface for null.
    f.type = 4;
    f.name = "other";
    feed(client, testing::packet(f, Bytes{9}));
    auto frames = drain(client);
    ASSERT_EQ(frames.size(), 2u);
    const Surface* s = frames[0].frame.getSurface();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->type, SurfaceType::rgb24);
    EXPECT_EQ(s->linesizes[0], 6u);
    EXPECT_EQ(Bytes(s->planes[0], s->planes[0] + 6), (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(frames[1].channelName, "other");
    EXPECT_EQ(frames[1].frame.getSurface(), nullptr);
}

TEST(PreviewClient, PacketsAreCutAcrossAndWithinReads) {
    PreviewClient client;
    // One channel of 3 samples makes a 12-byte payload and, with the 56-byte header, a packet of
    // 68 bytes.
    PacketFields f = audioFields(44100, 1, 3);
    Bytes stream;
    for (uint32_t t = 1; t <= 2; ++t) {
        f.time = t;
        Bytes p = testing::packet(f, audioPayload(12));
        stream.insert(stream.end(), p.begin(), p.end());
    }
    // Two whole packets in one read: the cutter has to go on to the second after delivering the
    // first.
    feed(client, stream);
    f.time = 3;
    Bytes split = testing::packet(f, audioPayload(12));
    // The first piece ends inside the header, before the length at offset 40 has arrived. The
    // second reaches byte 60, which is the full header and 4 of the 12 payload bytes.
    client.recvBytes(split.data(), 20);
    client.recvBytes(split.data() + 20, 40);
    // Just the two packets fed whole are there; the split one must not appear until its last 8
    // bytes come.
    EXPECT_EQ(drain(client).size(), 2u);
    client.recvBytes(split.data() + 60, split.size() - 60);
    auto frames = drain(client);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].frame.getPts(), 3'000'000LL);
}

// Every refusal of a single packet: the packet goes, its warning stays, the stream goes on.
TEST(PreviewClient, MalformedPacketsAreDroppedWithTheirWarning) {
    auto picture = [](uint16_t type, uint32_t w, uint32_t h) {
        PacketFields f;
        f.type = type;
        f.v44 = w;
        f.v48 = h;
        return f;
    };
    struct Case {
        const char* what;
        Bytes packet;
        size_t cut; // bytes handed to recvPreview; 0 = all
        LogLevel level;
        const char* message;
    };
    // 56 bytes of header and 4 of payload. The cases below cut it to 55 bytes, one short of a
    // header, and to 59, one short of its payload.
    Bytes good = testing::packet(audioFields(48000, 1, 1), audioPayload(4));
    Bytes trailing = good;
    trailing.push_back(0);
    // Each case expects exactly one message, so the order of the decoder's checks matters: the
    // 8192 cases also have a payload that is far too short, and pass only if the dimensions are
    // checked first.
    const std::vector<Case> cases = {
        {"short header", good, 55, LogLevel::WARNING, "Received truncated preview packet"},
        {"8192 wide", testing::packet(picture(3, 8192, 1), Bytes{0}), 0, LogLevel::WARNING,
         "Received packet with too large dimensions"},
        {"8192 high raw", testing::packet(picture(2, 1, 8192), Bytes{0}), 0, LogLevel::WARNING,
         "Received packet with too large dimensions"},
        {"payload cut", good, good.size() - 1, LogLevel::WARNING, "Received truncated packet"},
        {"trailing", trailing, 0, LogLevel::WARNING, "Trailing data on packet"},
        // 65536 × 65536 × 4 is 2^34: in 32 bits it wraps to 0 and a 4-byte buffer would take
        // the whole payload.
        {"audio counts wrap 32 bits",
         testing::packet(audioFields(48000, 65536, 65536), audioPayload(64)), 0, LogLevel::WARNING,
         "Audio packet of 65536 channels × 65536 samples holds 64 bytes"},
        // 4 × (2^30 + 16) is 2^32 + 64: its low 32 bits match the 64-byte payload.
        {"audio counts pass 32 bits",
         testing::packet(audioFields(48000, 1, (1u << 30) + 16), audioPayload(64)), 0,
         LogLevel::WARNING, "Audio packet of 1 channels × 1073741840 samples holds 64 bytes"},
        {"audio payload short", testing::packet(audioFields(48000, 2, 960), audioPayload(100)), 0,
         LogLevel::WARNING, "Audio packet of 2 channels × 960 samples holds 100 bytes"},
        {"raw picture short", testing::packet(picture(2, 8191, 8191), Bytes(10)), 0,
         LogLevel::WARNING, "Picture packet of 8191 × 8191 pixels holds 10 bytes"},
        {"not lz4", testing::packet(picture(3, 4, 4), Bytes{0xF0, 1, 2}), 0, LogLevel::ERROR,
         "Failed to decompress preview frame"},
        {"lz4 block too short", testing::yuvPacket(4, 4, Bytes(40, 9)), 0, LogLevel::ERROR,
         "Failed to decompress preview frame"},
    };
    // One client takes all the cases in turn, so a refused packet that left something behind would
    // disturb the next case.
    PreviewClient client;
    for (const Case& c : cases) {
        // A new capture for each case keeps earlier messages out of the exact comparison below.
        LogCapture log(LogLevel::WARNING);
        client.recvPreview(c.packet.data(), c.cut ? c.cut : c.packet.size());
        EXPECT_EQ(log.messages(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(log.entries().at(0).level, c.level) << c.what;
        EXPECT_EQ(std::string(log.entries().at(0).location.file), "preview.cc");
        PreviewFrame f;
        EXPECT_FALSE(client.pollFrame(f, 0)) << c.what;
    }
    // 8191 passes the size checks.
    LogCapture log(LogLevel::WARNING);
    // 57 bytes are the header and the single payload byte. That byte is no valid picture and may
    // well be refused later, so the check is only that the dimension warning stays away.
    client.recvPreview(testing::packet(picture(3, 8191, 1), Bytes{0}).data(), 57);
    EXPECT_FALSE(log.contains(LogLevel::WARNING, "Received packet with too large dimensions"));
}

// A picture whose LZ4 block is broken after a good one must not show the good one's planes.
TEST(PreviewClient, ABrokenPictureIsNotShownWithTheLastGoodPlanes) {
    PreviewClient client;
    // Three planes of 16 bytes for 4 × 4 pixels; the first is set to 200 so the good picture is
    // not a uniform one.
    Bytes planes(3 * 16, 128);
    std::fill(planes.begin(), planes.begin() + 16, 200);
    feed(client, testing::yuvPacket(4, 4, planes));
    Bytes broken = testing::yuvPacket(4, 4, planes);
    broken.resize(broken.size() - 2);
    // The length at offset 40 must match the shortened payload. Otherwise the cutter would wait
    // for the two missing bytes and the broken block would never reach the decompressor.
    testing::put32(broken, 40, static_cast<uint32_t>(broken.size() - 56));
    LogCapture log(LogLevel::ERROR);
    feed(client, broken);
    // The one frame is the good picture; the broken one queues nothing, not even a frame with old
    // pixels.
    EXPECT_EQ(drain(client).size(), 1u);
    EXPECT_TRUE(log.contains(LogLevel::ERROR, "Failed to decompress preview frame"));
}

// The decoded colour is the server encoding's inverse: (255, 0, 0) used to come back as
// (206, 0, 0).
TEST(PreviewClient, DecodedColoursAreWithinOneStepOfTheEncodedOnes) {
    Ref<PreviewServer> server(new PreviewServer());
    // Port 0 lets the system choose a free port, which getPort then reports.
    ASSERT_TRUE(server->listen("127.0.0.1", 0));
    const std::vector<std::array<uint8_t, 3>> colours = {
        {255, 0, 0}, {0, 255, 0},     {0, 0, 255}, {255, 255, 255},
        {0, 0, 0},   {100, 100, 100}, {10, 20, 30}};
    PreviewClient client;
    ASSERT_TRUE(client.connect("127.0.0.1", server->getPort(), 2000, nullptr));
    // connect can return before the server has registered the client, and a frame sent in that gap
    // might not reach it.
    ASSERT_TRUE(testing::eventually([&] { return server->getClientCount() == 1; }));
    // run keeps reading until the connection ends, so it needs its own thread while this one sends
    // and polls.
    std::thread receiver([&] { client.run(); });
    Ref<PreviewChannel> channel = server->createChannel("colours");
    channel->createStream("video", PreviewStreamType::Video);
    // The picture is one row with one colour per pixel, so pixel i starts at byte 3 × i and the
    // check below needs no line size.
    ASSERT_TRUE(channel->sendFrame(testing::rgbFrame(
        static_cast<uint32_t>(colours.size()), 1, [&](uint32_t x, uint32_t, uint8_t* p) {
            std::copy(colours[x].begin(), colours[x].end(), p);
        })));
    PreviewFrame f;
    ASSERT_TRUE(client.pollFrame(f, 20000));
    // Disconnecting is what ends run; without it the join would wait on an open connection.
    client.disconnect();
    receiver.join();
    const Surface* s = f.frame.getSurface();
    ASSERT_NE(s, nullptr);
    for (size_t i = 0; i < colours.size(); ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(s->planes[0][3 * i + c], colours[i][c], 1)
                << "colour " << i << " byte " << c;
}

// One compressed picture of the given planes through recvPreview; its pixel bytes.
Bytes decodedPixels(PreviewClient& client, uint32_t width, uint32_t height, const Bytes& planes) {
    const Bytes packet = testing::yuvPacket(width, height, planes);
    client.recvPreview(packet.data(), packet.size());
    PreviewFrame f;
    // Failure gives an empty result, which callers notice because they compare sizes or whole
    // contents.
    if (!client.pollFrame(f, 0) || !f.frame.getSurface())
        return {};
    const Surface* s = f.frame.getSurface();
    // Rows are read as packed, width × 3 bytes each with no padding. Widening the width first
    // keeps the product out of 32-bit arithmetic.
    return Bytes(s->planes[0], s->planes[0] + size_t{width} * height * 3);
}

// Every plane triple decodes to the pixels recorded from the decoder that clients in the
// field run (the digest covers 16 pictures of 1024 × 1024 pixels, all 2^24 triples).
TEST(PreviewClient, EveryPlaneTripleDecodesToTheRecordedPixels) {
    constexpr uint32_t kSide = 1024;
    constexpr size_t kPixels = size_t{kSide} * kSide;
    PreviewClient client;
    // The digest runs on across all 16 pictures, and FNV-1a depends on order, so swapped pixels or
    // colour bytes change it as surely as wrong values do.
    uint64_t digest = 14695981039346656037ull; // FNV-1a, 64 bits
    for (uint32_t p = 0; p < 16; ++p) {
        Bytes planes(3 * kPixels);
        for (size_t k = 0; k < kPixels; ++k) {
            // k stays below 2^20 and p fills the four bits above it, so c takes each 24-bit value
            // once. For p = 1 and k = 5, c is 0x100005 and the three planes get 5, 0 and 16.
            const uint32_t c = p << 20 | static_cast<uint32_t>(k);
            planes[k] = static_cast<uint8_t>(c);
            planes[kPixels + k] = static_cast<uint8_t>(c >> 8);
            planes[2 * kPixels + k] = static_cast<uint8_t>(c >> 16);
        }
        const Bytes pixels = decodedPixels(client, kSide, kSide, planes);
        // An undecoded picture would add nothing to the digest, so stop here and name the picture
        // rather than fail later on an unexplained number.
        ASSERT_EQ(pixels.size(), 3 * kPixels) << p;
        for (uint8_t byte : pixels)
            digest = (digest ^ byte) * 1099511628211ull;
    }
    EXPECT_EQ(digest, 0xbc127c8a405f6d38ull);
}

// A picture decodes pixel by pixel: the same triples give the same bytes whatever the picture's
// size, so the last pixels of a size that vector widths do not divide come out as in a larger one.
TEST(PreviewClient, PicturesOfEverySizeDecodeAlike) {
    PreviewClient client;
    // The fixed seed gives the same triples on each run.
    std::mt19937 random(7);
    Bytes triples(3 * 4096);
    for (uint8_t& b : triples)
        b = static_cast<uint8_t>(random());
    // Spreads the first triples over three planes, byte c of triple k going to c × pixels + k.
    // Pixel k therefore has the same input in every picture, whatever its size.
    auto planesOf = [&](size_t pixels) {
        Bytes planes(3 * pixels);
        for (size_t k = 0; k < pixels; ++k)
            for (size_t c = 0; c < 3; ++c)
                planes[c * pixels + k] = triples[3 * k + c];
        return planes;
    };
    // The 64 × 64 picture uses all 4096 triples and is the reference for the smaller ones.
    const Bytes whole = decodedPixels(client, 64, 64, planesOf(4096));
    ASSERT_EQ(whole.size(), 3u * 4096);
    const std::vector<std::pair<uint32_t, uint32_t>> sizes = {
        {1, 1},  {2, 1}, {7, 1},  {15, 1}, {17, 1}, {31, 1}, {33, 1},
        {47, 1}, {3, 5}, {13, 7}, {65, 3}, {1, 63}, {33, 33}};
    for (auto [width, height] : sizes) {
        const size_t pixels = size_t{width} * height;
        // A smaller picture must equal the start of the reference: 13 × 7 is 91 pixels, so its
        // first 273 bytes. The largest size, 33 × 33, needs 1089 triples and stays within the
        // 4096.
        EXPECT_EQ(decodedPixels(client, width, height, planesOf(pixels)),
                  Bytes(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(3 * pixels)))
            << width << "x" << height;
    }
}

TEST(PreviewClient, AFullQueueDropsTheNewestFramesWithoutCallbacks) {
    PreviewClient client;
    std::atomic<int> calls{0};
    client.addFrameCallback([&] { ++calls; });
    PacketFields f = audioFields(48000, 1, 1);
    // Six frames go to a queue that holds five unless told otherwise. The frame with time 5 finds
    // it full and is dropped, so the callback runs five times and times 0 to 4 remain.
    for (uint32_t t = 0; t < 6; ++t) {
        f.time = t;
        feed(client, testing::packet(f, audioPayload(4)));
    }
    EXPECT_EQ(calls, 5);
    auto frames = drain(client);
    ASSERT_EQ(frames.size(), 5u);
    for (uint32_t t = 0; t < 5; ++t)
        EXPECT_EQ(frames[t].frame.getPts(), t * 1'000'000LL);
    // With room for one, the second of the next two frames is dropped.
    client.setMaxQueueSize(1);
    feed(client, testing::packet(f, audioPayload(4)));
    feed(client, testing::packet(f, audioPayload(4)));
    EXPECT_EQ(drain(client).size(), 1u);
}

TEST(PreviewClient, PollWaitsForAFrameUpToItsTimeout) {
    PreviewClient client;
    PreviewFrame f;
    // A marker to show that a poll that times out leaves the caller's frame alone.
    f.channelName = "untouched";
    EXPECT_FALSE(client.pollFrame(f, 0));
    EXPECT_FALSE(client.pollFrame(f, 50));
    EXPECT_EQ(f.channelName, "untouched");
    std::thread producer([&] {
        // The delay gives the poll below time to start waiting, so that the arriving frame has to
        // wake it. The test also passes if the frame comes first.
        std::this_thread::sleep_for(20ms);
        feed(client, testing::packet(audioFields(48000, 1, 1), audioPayload(4)));
    });
    EXPECT_TRUE(client.pollFrame(f, 20000));
    producer.join();
    // audioFields sets no name, so this is the default one of PacketFields.
    EXPECT_EQ(f.channelName, "feed");
}

// A header that announces an empty payload, or one over the bound, leaves no way to find the
// next packet: the peer is dropped instead of stalling while the pending bytes grow.
TEST(PreviewClient, APeerThatBreaksTheFramingIsDropped) {
    struct Case {
        uint32_t length;
        const char* message;
    };
    // The two lengths lie just outside the accepted range: zero, and one byte over the limit.
    for (const Case& c :
         {Case{0, "Empty payload on header?"},
          Case{PreviewClient::kMaxPayloadLength + 1,
               "Preview packet of 268435457 bytes is over the limit of 268435456 bytes"}}) {
        // A bare listening socket plays the server, since the test has to send bytes that break
        // the format.
        auto listener = LoopbackSocket::listenOn();
        PreviewClient client;
        ASSERT_TRUE(client.connect("127.0.0.1", listener.port(), 2000, nullptr));
        LoopbackSocket server = listener.accept();
        LogCapture log(LogLevel::WARNING);
        std::thread receiver([&] { client.run(); });
        Bytes good = testing::packet(audioFields(48000, 1, 1), audioPayload(4));
        Bytes bad = testing::packet(audioFields(48000, 1, 1), {});
        // The packet is built with an empty payload and its length then overwritten, so the
        // oversized case needs no 256 MiB of data.
        testing::put32(bad, 40, c.length);
        std::string bytes(good.begin(), good.end());
        bytes.append(bad.begin(), bad.end());
        // These bytes follow the bad header and must not be taken for payload or for another
        // packet.
        bytes.append(std::string(4096, 'x'));
        ASSERT_TRUE(server.sendAll(bytes));
        // The client closes the connection itself: the peer reads the end of the stream.
        EXPECT_EQ(server.receive(), "");
        // Nobody calls disconnect here: run has to return by itself once the framing is broken.
        receiver.join();
        EXPECT_FALSE(client.isConnected());
        EXPECT_TRUE(log.contains(LogLevel::WARNING, c.message)) << c.length;
        // Dropping the peer is the client's own decision and must not also be logged as a read
        // error.
        EXPECT_FALSE(log.contains(LogLevel::WARNING, "Failed to read"));
        // The good packet sent ahead of the bad header is still delivered.
        EXPECT_EQ(drain(client).size(), 1u);
        // Bytes after the drop are ignored until the next run.
        feed(client, good);
        EXPECT_EQ(drain(client).size(), 0u);
    }
}

TEST(PreviewClient, RandomAndTruncatedPacketsNeverBreakIt) {
    std::mt19937 random(20260101);
    auto byte = [&] {
        return static_cast<uint8_t>(random());
    };
    Bytes planes(3 * 6 * 5);
    for (auto& b : planes)
        b = byte();
    // One packet of each decodable type, with payloads that match their headers: 2 × 3 × 4 = 24
    // bytes of audio and 2 × 2 × 3 = 12 bytes of raw picture.
    const std::vector<Bytes> valid = {
        testing::yuvPacket(6, 5, planes),
        testing::packet(audioFields(48000, 2, 3), audioPayload(24)),
        testing::packet(PacketFields{"raw", 2, 0, 0, 2, 2, 0}, Bytes(12, 5)),
    };
    // The first client gets whole packets through recvPreview, the second gets a stream through
    // recvBytes, so each path keeps its own state.
    PreviewClient client;
    PreviewClient cutter;
    size_t decoded = 0;
    for (int i = 0; i < 10000; ++i) {
        // Three packets and four kinds of damage share no factor, so every pairing comes up once
        // in each 12 rounds.
        Bytes p = valid[static_cast<size_t>(i) % valid.size()];
        switch (i % 4) {
        case 0: // random bytes after a header
            for (size_t k = 56; k < p.size(); ++k)
                p[k] = byte();
            break;
        case 1: // some header and payload bytes flipped
            for (int k = 0; k < 4; ++k)
                p[random() % p.size()] ^= byte();
            break;
        case 2: // cut anywhere
            p.resize(random() % p.size());
            break;
        default: // wholly random, of any size up to a few hundred bytes
            p.resize(random() % 300);
            for (auto& b : p)
                b = byte();
        }
        client.recvPreview(p.data(), p.size());
        // Emptying the queue each round keeps it from filling up, which would drop later frames
        // and hide what was decoded.
        decoded += drain(client).size();
        // The cutter too, in pieces of any size, with the length made to match so that the
        // stream stays readable.
        if (p.size() > 56) {
            testing::put32(p, 40, static_cast<uint32_t>(p.size() - 56));
            for (size_t at = 0; at < p.size();) {
                // Pieces of 1 to 64 bytes, so borders fall inside headers and payloads alike.
                const size_t piece = std::min<size_t>(p.size() - at, 1 + random() % 64);
                cutter.recvBytes(p.data() + at, piece);
                at += piece;
            }
            decoded += drain(cutter).size();
        }
    }
    // Makes sure some packets got through the damage; otherwise refusing everything would pass as
    // well.
    EXPECT_GT(decoded, 0u);
    // Still in step after all of it.
    feed(cutter, valid[1]);
    // Exactly one frame means the cutter held no leftover bytes that would have shifted this
    // packet's start.
    EXPECT_EQ(drain(cutter).size(), 1u);
}

} // namespace
} // namespace tessarine

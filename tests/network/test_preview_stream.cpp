// A preview server and a preview client on 127.0.0.1, end to end: every 24-bit colour and a
// run of audio blocks go through the server's encoding and the client's decoding.
#include "glimvane/network/preview_client.h"
#include "glimvane/network/preview_server.h"

#include "preview_packets.h"
#include "support/loopback.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace tessarine {
namespace {

TEST(PreviewStream, EveryColourComesBackWithinOneStepAndAudioUnchanged) {
    Ref<PreviewServer> server(new PreviewServer());
    ASSERT_TRUE(server->listen("127.0.0.1", 0));
    PreviewClient client;
    // Room for twice the 32 frames sent, so the client's own queue does not limit the test.
    client.setMaxQueueSize(64);
    ASSERT_TRUE(client.connect("127.0.0.1", server->getPort(), 2000, nullptr));
    // Sending starts only when the server counts the client, so that the first picture already has
    // a receiver.
    ASSERT_TRUE(testing::eventually([&] { return server->getClientCount() == 1; }));
    std::thread receiver([&] { client.run(); });

    Ref<PreviewChannel> channel = server->createChannel("feeds/sweep");
    const int video = channel->createStream("video", PreviewStreamType::Video);
    const int audio = channel->createStream("audio", PreviewStreamType::Audio);
    // 16 pictures of 1024 × 1024 pixels hold all 2^24 colours: pixel k of picture p has the
    // colour p << 20 | k, byte 0 holding its low 8 bits.
    constexpr uint32_t kSide = 1024;
    auto colourOf = [](uint32_t picture, uint32_t k) {
        return picture << 20 | k;
    };
    std::vector<PreviewFrame> received;
    // wanted is a total, not a number to add. A poll that times out ends the loop early, and the
    // size check after the join then reports the shortfall.
    auto collect = [&](size_t wanted) {
        PreviewFrame f;
        while (received.size() < wanted && client.pollFrame(f, 20000))
            received.push_back(std::move(f));
    };
    for (uint32_t p = 0; p < 16; ++p) {
        Frame picture = testing::rgbFrame(
            kSide, kSide,
            [&](uint32_t x, uint32_t y, uint8_t* px) {
                const uint32_t c = colourOf(p, y * kSide + x);
                px[0] = static_cast<uint8_t>(c), px[1] = static_cast<uint8_t>(c >> 8),
                px[2] = static_cast<uint8_t>(c >> 16);
            },
            p * 40'000'000LL);
        picture.setStreamIndex(video);
        // Each block starts at p × 1000 and is expected to rise by one per sample. The largest
        // value, 15000 + 1919, is well within the whole numbers a float holds exactly, so equality
        // can be tested.
        Frame block =
            testing::audioFrame(48000, 2, 960, static_cast<float>(p) * 1000.0f, p * 40'000'000LL);
        block.setStreamIndex(audio);
        // The channel's queue holds 20 frames: stay below it by taking frames as they come.
        while (!channel->sendFrame(picture))
            collect(received.size() + 1);
        while (!channel->sendFrame(block))
            collect(received.size() + 1);
    }
    collect(32);
    // run occupies the receiver thread until the connection ends, so disconnect has to come before
    // join.
    client.disconnect();
    receiver.join();

    ASSERT_EQ(received.size(), 32u);
    uint64_t checked = 0;
    int worst = 0;
    for (size_t i = 0; i < received.size(); ++i) {
        const PreviewFrame& f = received[i];
        EXPECT_EQ(f.channelName, "feeds/sweep");
        // Each picture was queued before its audio block, so even positions are pictures and odd
        // ones audio; i / 2 gives the round.
        EXPECT_EQ(f.frame.getStreamIndex(), i % 2 == 1 ? audio : video);
        const uint32_t p = static_cast<uint32_t>(i / 2);
        // Packets carry whole milliseconds. These times are multiples of 40 ms and therefore come
        // back exactly.
        EXPECT_EQ(f.frame.getPts(), p * 40'000'000LL);
        const Surface* s = f.frame.getSurface();
        ASSERT_NE(s, nullptr);
        if (i % 2 == 1) {
            ASSERT_EQ(s->type, SurfaceType::audio);
            // The 1920 floats hold both channels interleaved; sample 5 of block 2 must read 2005.
            const auto* samples = reinterpret_cast<const float*>(s->planes[0]);
            for (uint32_t k = 0; k < 2 * 960; ++k)
                ASSERT_EQ(samples[k], static_cast<float>(p) * 1000.0f + static_cast<float>(k));
            continue;
        }
        ASSERT_EQ(s->type, SurfaceType::rgb24);
        ASSERT_EQ(s->width, kSide);
        ASSERT_EQ(s->height, kSide);
        for (uint32_t k = 0; k < kSide * kSide; ++k) {
            const uint32_t c = colourOf(p, k);
            for (int b = 0; b < 3; ++b) {
                // The planes are cut to whole bytes on the way, so a colour need not return
                // exactly. The worst difference over the three bytes is kept and judged once at
                // the end.
                const int error =
                    std::abs(int{s->planes[0][3 * k + b]} - int((c >> (8 * b)) & 0xFF));
                worst = std::max(worst, error);
            }
            ++checked;
        }
    }
    // 16 × 1,048,576 pixels: this count guards against the error bound passing because pictures
    // were skipped.
    EXPECT_EQ(checked, 1u << 24);
    EXPECT_LE(worst, 1);
}

} // namespace
} // namespace tessarine

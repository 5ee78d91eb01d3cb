// The size of the loopback server's preview pictures: its outputs are drawn at 320 × 180 unless
// the server is started with another size or with its outputs' own display modes, and a feed's
// preview pictures are its output's picture fitted into 512 × 512. Pictures are read off the
// preview port as raw packets, so that their kind is seen as the wire carries it.
#include "loopback_fixture.h"
#include "playback_clients.h"

#include "support/loopback.h"
#include "support/patience.h"

#include <lz4.h>

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>

namespace tessarine::test {
namespace {

const std::string kPreviewChannel = "/device/players/0/preview";
const std::string kProgramChannel = "/device/players/0/program";

uint32_t little32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | uint8_t(bytes[at + size_t(i)]);
    return value;
}

struct Picture {
    uint16_t type = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    // The planes or the pixels: width × height × 3 bytes when the payload was whole.
    std::string pixels;
};

// A preview client that reads the stream's packets itself.
class RawPreview {
public:
    explicit RawPreview(uint16_t port) : socket_(testing::LoopbackSocket::connectTo(port)) {
        const timeval wait{1, 0};
        setsockopt(socket_.fd(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    bool connected() const { return socket_.fd() >= 0; }

    // The next picture of the channel; false when none came for half a minute.
    bool nextPicture(const std::string& channel, Picture& picture) {
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(tessarine::testing::patienceMs(30000));
        while (std::chrono::steady_clock::now() < deadline) {
            std::string packet;
            if (!nextPacket(packet))
                continue;
            const std::string name = packet.substr(0, packet.find('\0'));
            const uint16_t type = uint16_t(uint8_t(packet[32]) | uint8_t(packet[33]) << 8);
            if (name != channel || type == 1)
                continue;
            picture.type = type;
            picture.width = little32(packet, 44);
            picture.height = little32(packet, 48);
            const std::string payload = packet.substr(56);
            picture.pixels.clear();
            const size_t size = size_t(picture.width) * picture.height * 3;
            if (type == 2) {
                picture.pixels = payload;
            } else if (type == 3 && size > 0) {
                picture.pixels.resize(size);
                const int got = LZ4_decompress_safe(payload.data(), picture.pixels.data(),
                                                    int(payload.size()), int(size));
                picture.pixels.resize(size_t(std::max(got, 0)));
            }
            return true;
        }
        return false;
    }

private:
    bool nextPacket(std::string& packet) {
        while (true) {
            if (pending_.size() >= 56) {
                const size_t length = 56 + size_t(little32(pending_, 40));
                if (pending_.size() >= length) {
                    packet = pending_.substr(0, length);
                    pending_.erase(0, length);
                    return true;
                }
            }
            char buffer[65536];
            const ssize_t n = ::recv(socket_.fd(), buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            pending_.append(buffer, size_t(n));
        }
    }

    testing::LoopbackSocket socket_;
    std::string pending_;
};

class LoopbackPreviewSizeTest : public LoopbackServerTest {
protected:
    // Each test starts the server with the options it needs.
    void SetUp() override { registerPlaceholderTypes(); }

    // A picture of each of player 0's feeds, whole in one of the two picture kinds. The first
    // one must have the size; after a change, the first one of that size is looked at.
    void expectPictures(uint32_t programWidth, uint32_t programHeight, uint32_t previewWidth,
                        uint32_t previewHeight, bool afterChange = false) {
        RawPreview preview(server->port("preview"));
        ASSERT_TRUE(preview.connected());
        const struct {
            const std::string& channel;
            uint32_t width;
            uint32_t height;
        } feeds[] = {{kProgramChannel, programWidth, programHeight},
                     {kPreviewChannel, previewWidth, previewHeight}};
        for (const auto& feed : feeds) {
            SCOPED_TRACE(feed.channel);
            Picture picture;
            do
                ASSERT_TRUE(preview.nextPicture(feed.channel, picture))
                    << "last " << picture.width << "x" << picture.height;
            while (afterChange && (picture.width != feed.width || picture.height != feed.height));
            EXPECT_TRUE(picture.type == 2 || picture.type == 3) << picture.type;
            EXPECT_EQ(picture.width, feed.width);
            EXPECT_EQ(picture.height, feed.height);
            EXPECT_EQ(picture.pixels.size(), size_t(picture.width) * picture.height * 3);
        }
    }
};

TEST_F(LoopbackPreviewSizeTest, PicturesAre320By180UnlessTheServerIsToldOtherwise) {
    start({"--any-ports"});
    expectPictures(320, 180, 320, 180);
}

TEST_F(LoopbackPreviewSizeTest, PicturesTakeTheSizeTheServerIsStartedWith) {
    const struct {
        const char* size;
        uint32_t width;
        uint32_t height;
    } sizes[] = {
        {"480x270", 480, 270},
        {"512x512", 512, 512},
        {"7x5", 7, 5},
        // Fitted into 512 × 512, the output's aspect kept.
        {"1024x576", 512, 288},
        {"300x900", 170, 512},
    };
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.size);
        start({"--any-ports", "--preview-size", size.size});
        expectPictures(size.width, size.height, size.width, size.height);
        ASSERT_EQ(server->stop(), 0);
    }
}

TEST_F(LoopbackPreviewSizeTest, FullDrawsEachOutputAtItsDisplayModeFittedInto512By512) {
    start({"--any-ports", "--preview-size", "full"});
    // The displays run their preferred modes from the start, 1920 x 1080 and 2560 x 1440.
    expectPictures(512, 288, 512, 288);

    PatchLink link;
    ASSERT_TRUE(link.connect(server->linkPort(), "/device/system/gpus/0/outputs"));
    std::map<std::string, std::string> outputs;
    for (int output = 0; output < 2; ++output) {
        const std::string path = "/device/system/gpus/0/outputs/" + std::to_string(output);
        outputs[link.current(path + "/properties/name").asString()] = path;
    }
    ASSERT_EQ(outputs.count("HDMI-1"), 1u);
    ASSERT_EQ(outputs.count("DP-1"), 1u);
    // Player 0 shows program on HDMI-1, in its preferred mode, and preview on DP-1, in a mode
    // of another shape than 16:9 where its display has one.
    std::map<std::string, std::pair<uint32_t, uint32_t>> sizes;
    for (const char* name : {"HDMI-1", "DP-1"}) {
        SCOPED_TRACE(name);
        const std::string& path = outputs[name];
        std::string mode = link.current(path + "/properties/preferredModelineId").asString();
        if (std::string(name) == "DP-1") {
            const Json modes = link.current(path + "/properties/supportedModes");
            for (size_t i = 0; i < modes.size(); ++i) {
                unsigned width = 0, height = 0;
                if (std::sscanf(modes[i].asString().c_str(), "%ux%u", &width, &height) == 2 &&
                    width * 9 != height * 16) {
                    mode = modes[i].asString();
                    break;
                }
            }
        }
        ASSERT_FALSE(mode.empty());
        ASSERT_TRUE(link.send(R"({"op":"invoke","path":")" + path +
                              R"(/methods/selectModeline","value":)"
                              R"({"modelineId":")" +
                              mode + R"(","maxLinkRate":false}})"));
        ASSERT_TRUE(link.becomes(path + "/properties/modelineId", mode));
        const Json width = link.current(path + "/properties/width");
        const Json height = link.current(path + "/properties/height");
        ASSERT_GT(width.asNumber(), 0);
        ASSERT_GT(height.asNumber(), 0);
        // The longer side becomes 512 unless it is shorter; the other follows the aspect.
        const double scale = std::min(1.0, 512.0 / std::max(width.asNumber(), height.asNumber()));
        sizes[name] = {uint32_t(width.asNumber() * scale), uint32_t(height.asNumber() * scale)};
    }
    expectPictures(sizes["HDMI-1"].first, sizes["HDMI-1"].second, sizes["DP-1"].first,
                   sizes["DP-1"].second, true);
}

TEST_F(LoopbackPreviewSizeTest, MalformedOrOutOfRangeSizesAreRefusedAtStart) {
    for (const char* size : {"0x180", "320x0", "8192x180", "320x8192", "320", "320x", "x180",
                             "320x180x2", "-320x180", "Full", ""}) {
        SCOPED_TRACE(size);
        testing::LoopbackServerProcess refused(dataFolder(),
                                               {"--any-ports", "--preview-size", size});
        EXPECT_FALSE(refused.ready());
        EXPECT_EQ(refused.stop(), 2);
    }
    start({"--any-ports", "--preview-size", "8191x8191"});
}

} // namespace
} // namespace tessarine::test

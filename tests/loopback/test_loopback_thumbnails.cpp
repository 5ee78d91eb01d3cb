// The players' program thumbnails, as the desktop program's player cards ask for them: a PNG
// of what the player's program feed shows, drawn whether or not anyone watches the preview
// stream.
#include "loopback_fixture.h"
#include "playback_clients.h"

#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_utils.h"

#include <QImage>

#include <filesystem>

namespace tessarine::test {
namespace {

using namespace std::chrono_literals;

std::string thumbnailPath(const std::string& player) {
    return "/api/core/dev/players/" + player + "/program/thumbnail";
}

uint32_t bigEndian32(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

class LoopbackThumbnailTest : public LoopbackServerTest {
protected:
    void SetUp() override {
        // Described before the server says it is ready, so that the slot plays at once.
        const std::string media = dataFolder() + "/media";
        std::filesystem::create_directories(media);
        ASSERT_TRUE(writeSolidClip(media + "/red.y4m", kRed, 60));
        LoopbackServerTest::SetUp();
    }
    // The answer's PNG as a picture; a null one (with a failure) when the answer is no PNG.
    QImage thumbnail(const std::string& player) {
        const HttpAnswer answer = curlRequest(server->url(thumbnailPath(player) + "?r=1"));
        EXPECT_EQ(answer.status, 200) << answer.body;
        QImage picture;
        EXPECT_TRUE(picture.loadFromData(reinterpret_cast<const uchar*>(answer.body.data()), int(answer.body.size()),
                                         "PNG"));
        return picture;
    }
    static Rgb centre(const QImage& picture) {
        const QRgb pixel = picture.pixel(picture.width() / 2, picture.height() / 2);
        return {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    }
};

TEST_F(LoopbackThumbnailTest, AnswersAPngOfTheOutputsSize) {
    // The headers too, as an image element reads them.
    testing::PeerProcess curl({"curl", "-s", "-D", "-", "-o", data.file("thumbnail.png"),
                               server->url(thumbnailPath("1"))});
    curl.closeInput();
    const std::string headers = curl.readAll();
    curl.wait();
    EXPECT_EQ(headers.rfind("HTTP/1.1 200", 0), 0u) << headers;
    EXPECT_NE(headers.find("Content-Type: image/png"), std::string::npos) << headers;
    const std::string png = testing::readFile(data.file("thumbnail.png"));
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    // The player's output drawn at the server's size (preview pictures are never enlarged).
    EXPECT_EQ(bigEndian32(png, 16), 320u);
    EXPECT_EQ(bigEndian32(png, 20), 180u);
    // The second player has no mapping and shows its program all the same, drawn at the
    // server's size too (at the player's own 1920 x 1080, two such pictures a frame kept the
    // players from their beat).
    EXPECT_EQ(thumbnail("2").size(), QSize(320, 180));
}

TEST_F(LoopbackThumbnailTest, APlayerThatDoesNotExistIsNotFound) {
    // Players count from 1: "0" is no player, "3" is past the two the server has.
    for (const char* player : {"3", "0", "-1", "x", "99999999999"}) {
        SCOPED_TRACE(player);
        const HttpAnswer answer = curlRequest(server->url(thumbnailPath(player)));
        EXPECT_EQ(answer.status, 404);
        EXPECT_EQ(answer.body, R"({"error":"Player Index not Found."})");
    }
    // Another method on the route is told apart from an unknown path.
    EXPECT_EQ(curlRequest(server->url(thumbnailPath("1")), "POST", "{}").status, 405);
}

TEST_F(LoopbackThumbnailTest, ShowsWhatTheProgramPlaysWithoutAPreviewClient) {
    ASSERT_EQ(patchLibrary(R"([{"op":"add","path":"/collections/9","value":{"name":"Colours","slots":{}}},)"
                           R"({"op":"add","path":"/collections/9/slots/1","value":)" +
                           slotJson("Red", "red.y4m") + "}]")
                  .status,
              204);
    // Black while nothing plays.
    const Rgb before = centre(thumbnail("1"));
    EXPECT_LT(before[0] + before[1] + before[2], 30) << before[0] << "," << before[1] << "," << before[2];

    PatchLink link;
    ASSERT_TRUE(link.connect(server->linkPort(), "/device/players/0/program"));
    ASSERT_TRUE(link.becomes("/device/players/0/program/properties/resourceConstrained",
                             [](const Json& value) { return value.type() == JSON_BOOL && !value.asBool(); }));
    ASSERT_TRUE(link.send(R"({"op":"invoke","path":"/device/players/0/program/methods/playMedia",)"
                          R"("value":{"mediaUrl":")" + kRedSlot + R"("}})"));
    ASSERT_TRUE(link.becomes("/device/players/0/program/properties/media", kRedSlot));
    Rgb last{};
    EXPECT_TRUE(testing::eventually([&] {
        last = centre(thumbnail("1"));
        return isRed(last);
    }, 30s)) << "last centre colour " << last[0] << "," << last[1] << "," << last[2];
}

} // namespace
} // namespace tessarine::test

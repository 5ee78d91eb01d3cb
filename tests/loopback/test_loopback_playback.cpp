// Players of the loopback server play media: driven only through its sockets, a feed told to
// play a clip sends its pictures on the preview stream, and a take with a crossfade moves the
// preview's clip to program through a blend that runs its time, as a client sees it.
#include "loopback_fixture.h"
#include "playback_clients.h"

#include <gtest/gtest.h>

namespace tessarine::test {
namespace {

const std::string kPlayer = "/device/players/0";
const std::string kRedSlot = "core://collections/9/slots/1";
const std::string kBlueSlot = "core://collections/9/slots/2";

class LoopbackPlaybackTest : public LoopbackServerTest {
protected:
    void SetUp() override {
        LoopbackServerTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // Long enough that no clip ends while a test looks at it.
        const std::string media = dataFolder() + "/media";
        ASSERT_TRUE(writeSolidClip(media + "/red.y4m", kRed, 60));
        ASSERT_TRUE(writeSolidClip(media + "/blue.y4m", kBlue, 60));
        ASSERT_EQ(patchLibrary(R"([{"op":"add","path":"/collections/9","value":{"name":"Colours","slots":{}}},)"
                               R"({"op":"add","path":"/collections/9/slots/1","value":)" +
                               slotJson("Red", "red.y4m", 60) +
                               R"(},{"op":"add","path":"/collections/9/slots/2","value":)" +
                               slotJson("Blue", "blue.y4m", 60) + "}]")
                      .status,
                  204);
        // Pictures are drawn only while someone watches the preview stream.
        ASSERT_TRUE(preview.connect(server->port("preview")));
        ASSERT_TRUE(link.connect(server->linkPort(), "/device/players"));
    }

    // Plays the slot on the player's feed ("program" or "preview") as a client does, and
    // waits until the server tells that the feed plays it.
    void play(const std::string& feed, const std::string& slot) {
        const std::string path = kPlayer + "/" + feed;
        ASSERT_TRUE(link.send(R"({"op":"invoke","path":")" + path + R"(/methods/playMedia","value":{"mediaUrl":")" +
                              slot + R"("}})"));
        EXPECT_TRUE(link.waitForProperty(path, "media", [&](const Json& v) { return v.asString() == slot; }))
            << feed << " never played " << slot;
    }

    PatchLink link;
    PreviewWatcher preview;
};

TEST_F(LoopbackPlaybackTest, PicturesOfAPlayingFeedArriveOnThePreviewStream) {
    play("preview", kRedSlot);
    EXPECT_TRUE(preview.waitForPicture(kPlayer + "/preview", isRed))
        << "last centre colour " << preview.last()[0] << "," << preview.last()[1] << "," << preview.last()[2];
}

TEST_F(LoopbackPlaybackTest, ACrossfadeTakeMovesThePreviewClipToProgramThroughABlend) {
    play("program", kRedSlot);
    play("preview", kBlueSlot);
    ASSERT_TRUE(preview.waitForPicture(kPlayer + "/program", isRed));
    ASSERT_TRUE(preview.waitForPicture(kPlayer + "/preview", isBlue));

    // As the take controls do: the take settings first, then the take with the same values.
    ASSERT_TRUE(link.send(R"([{"op":"replace","path":"/device/players/0/take/properties/transitionType","value":"crossfade"},)"
                          R"({"op":"replace","path":"/device/players/0/take/properties/transitionDuration","value":2.0}])"));
    ASSERT_TRUE(link.send(R"({"op":"invoke","path":"/device/players/0/methods/take","value":)"
                          R"({"mode":true,"startPoint":"position","transitionType":"crossfade","transitionDuration":2.0}})"));

    // On air: red, then both at once, then blue alone.
    EXPECT_TRUE(preview.waitForPicture(kPlayer + "/program", isRedBlueBlend))
        << "no blended picture; last centre colour " << preview.last()[0] << "," << preview.last()[2];
    EXPECT_TRUE(preview.waitForPicture(kPlayer + "/program", isBlue));

    // The client is told of the take under way, of its end, and of the swapped clips (the
    // swap may be told before or during the blend).
    const std::string program = kPlayer + "/program/properties/";
    const std::string previewFeed = kPlayer + "/preview/properties/";
    bool underWay = false, ended = false;
    std::string programMedia, previewMedia;
    EXPECT_TRUE(link.waitFor([&](const PatchOp& op) {
        if (op.op != PatchOpType::replace)
            return false;
        const std::string path = op.path.toString();
        if (path == program + "takeProgress") {
            underWay = underWay || (op.value.asNumber() > 0.0 && op.value.asNumber() < 1.0);
            ended = underWay && op.value.asNumber() == -1.0;
        } else if (path == program + "media") {
            programMedia = op.value.asString();
        } else if (path == previewFeed + "media") {
            previewMedia = op.value.asString();
        }
        return ended && programMedia == kBlueSlot && previewMedia == kRedSlot;
    })) << "under way " << underWay << ", ended " << ended << ", program " << programMedia << ", preview "
        << previewMedia;
    // The preview feed plays program's old clip again.
    EXPECT_TRUE(preview.waitForPicture(kPlayer + "/preview", isRed));
}

} // namespace
} // namespace tessarine::test

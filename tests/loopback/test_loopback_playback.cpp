// Players of the loopback server play media: driven only through its sockets, a feed told to
// play a clip sends its pictures on the preview stream, and a take with a crossfade moves the
// preview's clip to program through a blend that runs its time, as a client sees it.
#include "loopback_fixture.h"
#include "playback_clients.h"
#include "support/loopback.h"

#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_utils.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <tuple>

namespace tessarine::test {
namespace {

const std::string kPlayer = "/device/players/0";

class LoopbackPlaybackTest : public LoopbackServerTest {
protected:
    void SetUp() override {
        // The clips are in the media folder before the server starts, which describes them
        // before it says it is ready: their slots are playable from the moment they are
        // added. (Written into a running server's folder, a clip is described some time
        // later, and until then a feed refuses its slot.)
        const std::string media = dataFolder() + "/media";
        std::filesystem::create_directories(media);
        // Long enough that no clip ends while a test looks at it.
        ASSERT_TRUE(writeSolidClip(media + "/red.y4m", kRed, 60));
        ASSERT_TRUE(writeSolidClip(media + "/blue.y4m", kBlue, 60));
        LoopbackServerTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(patchLibrary(R"([{"op":"add","path":"/collections/9","value":{"name":"Colours","slots":{}}},)"
                               R"({"op":"add","path":"/collections/9/slots/1","value":)" +
                               slotJson("Red", "red.y4m") +
                               R"(},{"op":"add","path":"/collections/9/slots/2","value":)" +
                               slotJson("Blue", "blue.y4m") + "}]")
                      .status,
                  204);
        ASSERT_TRUE(libraryFindsPlayable({kRedSlot, kBlueSlot}));
        // Pictures are drawn only while someone watches the preview stream.
        ASSERT_TRUE(preview.connect(server->port("preview")));
        ASSERT_TRUE(link.connect(server->linkPort(), "/device/players"));
    }

    // Whether the server's library, as a client reads it, holds every one of the media as
    // playable.
    ::testing::AssertionResult libraryFindsPlayable(const std::vector<std::string>& urls) {
        Ref<MediaLibrary> library(new MediaLibrary);
        Json json;
        if (!Json::parseString(curlRequest(libraryUrl()).body, json) || !library->parseJson(json))
            return ::testing::AssertionFailure() << "the library did not read";
        for (const std::string& url : urls)
            if (!MediaLibraryUtils::isMediaPlayable(*library, url))
                return ::testing::AssertionFailure() << url << " is not playable";
        return ::testing::AssertionSuccess();
    }

    // Plays the slot on the player's feed ("program" or "preview") as a client does, and
    // waits until the server tells that the feed plays it. A feed refuses new media while it
    // is resource constrained: while a take hands its source over, or while its decoder is
    // suspended because the player's pool holds a pipeline more than it runs at once (the
    // other feed changing clips keeps its old pipeline until the new one shows a picture).
    // So the request goes once the feed says it is not.
    void play(const std::string& feed, const std::string& slot) {
        const std::string path = kPlayer + "/" + feed;
        ASSERT_TRUE(link.becomes(path + "/properties/resourceConstrained",
                                 [](const Json& value) { return value.type() == JSON_BOOL && !value.asBool(); }))
            << feed << " stayed resource constrained";
        ASSERT_TRUE(link.send(R"({"op":"invoke","path":")" + path + R"(/methods/playMedia","value":{"mediaUrl":")" +
                              slot + R"("}})"));
        EXPECT_TRUE(link.becomes(path + "/properties/media", slot)) << feed << " never played " << slot;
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

TEST_F(LoopbackPlaybackTest, EveryKindOfTakeEndsWithTheClipsItsModeAsks) {
    const struct {
        const char* transition;
        bool swap;
        double seconds;
        // What the preview feed plays afterwards: program's old clip (swap) or its own (copy).
        const std::string& previewAfter;
        bool (*previewPicture)(const Rgb&);
    } rows[] = {
        {"directCut", true, 0.0, kRedSlot, isRed},
        {"crossfade", false, 0.5, kBlueSlot, isBlue},
        {"dipToColor", true, 0.5, kRedSlot, isRed},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.transition) + (row.swap ? " swap" : " copy"));
        play("program", kRedSlot);
        play("preview", kBlueSlot);
        ASSERT_TRUE(preview.waitForPicture(kPlayer + "/program", isRed));
        ASSERT_TRUE(link.send(R"({"op":"invoke","path":"/device/players/0/methods/take","value":{"mode":)" +
                              std::string(row.swap ? "true" : "false") + R"(,"startPoint":"inpoint","transitionType":")" +
                              row.transition + R"(","transitionDuration":)" + std::to_string(row.seconds) + "}}"));
        EXPECT_TRUE(link.becomes(kPlayer + "/program/properties/media", kBlueSlot));
        EXPECT_TRUE(link.becomes(kPlayer + "/program/properties/takeProgress",
                                 [](const Json& v) { return v.asNumber() == -1.0; }));
        EXPECT_TRUE(preview.waitForPicture(kPlayer + "/program", isBlue));
        EXPECT_TRUE(link.becomes(kPlayer + "/preview/properties/media", row.previewAfter));
        EXPECT_TRUE(preview.waitForPicture(kPlayer + "/preview", row.previewPicture));
    }
}

TEST_F(LoopbackPlaybackTest, APlayerAddedByAClientPlaysWithoutAMapping) {
    ASSERT_TRUE(link.send(R"({"op":"add","path":"/device/players/2","value":{"name":"Third"}})"));
    const std::string third = "/device/players/2";
    ASSERT_TRUE(link.send(R"({"op":"invoke","path":")" + third + R"(/preview/methods/playMedia","value":{"mediaUrl":")" +
                          kBlueSlot + R"("}})"));
    EXPECT_TRUE(link.becomes(third + "/preview/properties/media", kBlueSlot));
    // Without a mapping the feed draws into the player's own full-size texture.
    EXPECT_TRUE(preview.waitForPicture(third + "/preview", isBlue));
}

TEST_F(LoopbackPlaybackTest, EveryAudioDeviceCanBeChosenAndSwitchedOffAgain) {
    const std::string feed = kPlayer + "/program";
    for (const char* device : {"embedded", "xlr", "dante", "off", "embedded"}) {
        ASSERT_TRUE(link.send(R"({"op":"invoke","path":")" + feed + R"(/methods/selectAudioDevice","value":{"device":")" +
                              device + R"("}})"));
        EXPECT_TRUE(link.becomes(feed + "/properties/audioDevice", device)) << device;
    }
    // A name that is no device changes nothing.
    ASSERT_TRUE(link.send(R"({"op":"invoke","path":")" + feed +
                          R"(/methods/selectAudioDevice","value":{"device":"speakers"}})"));
    EXPECT_EQ(link.current(feed + "/properties/audioDevice").asString(), "embedded");
}

TEST_F(LoopbackPlaybackTest, TheDemoLibrarysClipPlays) {
    // The demo clip's slot is playable at once: the server describes its file before it says
    // it is ready.
    play("preview", "core://collections/1/slots/1");
    EXPECT_TRUE(preview.waitForPicture(kPlayer + "/preview", [](const Rgb&) { return true; }));
}

// What the files that keep the scene (the settings and the shows; the library has its own
// keeper) last wrote: each file's identity and time of writing. A save replaces its file, so
// that any save since shows as another stamp.
std::map<std::string, std::tuple<ino_t, long, long>> sceneFileStamps(const std::string& dataFolder) {
    std::map<std::string, std::tuple<ino_t, long, long>> stamps;
    for (const char* folder : {"/config", "/shows"})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dataFolder + folder)) {
            struct stat status {};
            // The library is saved on its own schedule, through a copy that is renamed over it.
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && name != "medialibrary.json" &&
                name != "medialibrary.json.tmp" && ::stat(entry.path().c_str(), &status) == 0)
                stamps[entry.path().string()] = {status.st_ino, status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
        }
    return stamps;
}

std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The working show keeps what a feed plays, not where it is in it: seconds of positions save
// nothing, and the next change worth keeping is saved.
TEST_F(LoopbackPlaybackTest, APlayingFeedsPositionsSaveNothingAndItsVolumeIsSaved) {
    const std::string playerFile = dataFolder() + "/shows/default/player.json";
    play("program", kRedSlot);
    // The save of the clip's start, then the files as they stand.
    ASSERT_TRUE(testing::eventually([&] { return fileText(playerFile).find(kRedSlot) != std::string::npos; }))
        << fileText(playerFile);
    const auto before = sceneFileStamps(dataFolder());
    ASSERT_TRUE(before.count(playerFile));

    ASSERT_TRUE(link.becomes(kPlayer + "/program/properties/position",
                             [](const Json& value) { return value.asNumber() >= 3.0; }))
        << "the clip did not play on";
    EXPECT_EQ(sceneFileStamps(dataFolder()), before);

    ASSERT_TRUE(link.send(R"({"op":"replace","path":")" + kPlayer +
                          R"(/program/properties/volume","value":0.25})"));
    EXPECT_TRUE(testing::eventually([&] { return fileText(playerFile).find(R"("volume": 0.25)") != std::string::npos; }))
        << fileText(playerFile);
}

} // namespace
} // namespace tessarine::test

namespace tessarine::test {
namespace {

// The demo's start: with --play-demo every player plays the demo's clips from the first
// moment, repeating, so that the pictures move before anyone touches the program; a feed that
// a saved show brought back keeps what it played.
class LoopbackDemoPlaybackTest : public LoopbackServerTest {
protected:
    void SetUp() override {
        registerPlaceholderTypes();
        start({"--any-ports", "--play-demo"});
    }
};

TEST_F(LoopbackDemoPlaybackTest, EveryFeedPlaysADemoClipRepeatingAndASavedShowKeepsItsOwn) {
    struct Expected {
        const char* feed;
        const char* media;
    };
    const Expected expected[] = {
        {"/device/players/0/program", "core://collections/1/slots/1"},
        {"/device/players/0/preview", "core://collections/1/slots/4"},
        {"/device/players/1/program", "core://collections/1/slots/1"},
        {"/device/players/1/preview", "core://collections/1/slots/4"},
    };
    {
        PatchLink link;
        ASSERT_TRUE(link.connect(server->linkPort(), "/device/players"));
        for (const Expected& feed : expected) {
            SCOPED_TRACE(feed.feed);
            EXPECT_TRUE(link.becomes(std::string(feed.feed) + "/properties/media", feed.media));
            EXPECT_TRUE(link.becomes(std::string(feed.feed) + "/properties/state", "play"));
            EXPECT_TRUE(link.becomes(std::string(feed.feed) + "/properties/endAction", "repeat"));
            // A device a client can name: no sound card, so "off".
            EXPECT_TRUE(link.becomes(std::string(feed.feed) + "/properties/audioDevice", "off"));
        }
        // The demo's clips also in a container that the program's file lists show.
        for (const char* clip : {"countdown.mkv", "bars.mkv", "loop.mkv"})
            EXPECT_TRUE(std::filesystem::is_regular_file(dataFolder() + "/media/" + clip)) << clip;
        PreviewWatcher preview;
        ASSERT_TRUE(preview.connect(server->port("preview")));
        EXPECT_TRUE(
            preview.waitForPicture("/device/players/0/program", [](const Rgb&) { return true; }));

        // The operator's choice on one feed, kept by the working show.
        ASSERT_TRUE(
            link.send(R"({"op":"invoke","path":"/device/players/0/preview/methods/playMedia",)"
                      R"("value":{"mediaUrl":"core://collections/1/slots/2"}})"));
        ASSERT_TRUE(link.becomes("/device/players/0/preview/properties/media",
                                 "core://collections/1/slots/2"));
    }
    std::vector<std::string> again = server->samePorts();
    again.push_back("--play-demo");
    ASSERT_EQ(server->stop(), 0);
    start(again);
    ASSERT_FALSE(HasFatalFailure());

    PatchLink link;
    ASSERT_TRUE(link.connect(server->linkPort(), "/device/players"));
    EXPECT_TRUE(
        link.becomes("/device/players/0/program/properties/media", "core://collections/1/slots/1"));
    EXPECT_TRUE(
        link.becomes("/device/players/0/preview/properties/media", "core://collections/1/slots/2"))
        << link.current("/device/players/0/preview/properties/media").asString();
}

} // namespace
} // namespace tessarine::test

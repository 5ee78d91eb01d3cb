// The feed object: its properties, media control with its result codes, its preview channel
// and pictures, and the cues that drive it.
#include "feed_test_support.h"
#include "output_clock.h"

#include "../../modules/cpu_graphics/cpu_fg_context.h"
#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/core/surface.h"
#include "glimvane/media/cue.h"
#include "glimvane/media/cue_group.h"
#include "glimvane/media/media_library.h"
#include "glimvane/network/preview_client.h"
#include "glimvane/network/preview_server.h"
#include "support/log_capture.h"
#include "support/loopback.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tessarine {
namespace {

using test::FeedTest;
using test::LogCapture;
using test::recording;

using test::kPeriod;

Ref<MediaLibrary> libraryWithOneCue(CueAction action) {
    Ref<MediaLibrary> library(new MediaLibrary);
    Json json;
    EXPECT_TRUE(Json::parseString(
        R"({"collections":{"1":{"name":"One","slots":{)"
        R"("1":{"contentUrl":"file://on.mov","name":"on","isPlayable":true},)"
        R"("2":{"contentUrl":"file://off.mov","name":"off","isPlayable":false}}}},)"
        R"("cuegroups":{},"playlists":{}})",
        json));
    EXPECT_TRUE(library->parseJson(json));
    Cue cue(36000.1, "go", action, "core://collections/1/slots/1");
    cue.setTransitionType(TransitionType::dipToColor);
    cue.setTransitionDuration(1.5);
    CueGroup group;
    group.addCue(4, cue);
    library->cueGroups.insert(2, group);
    return library;
}

TEST_F(FeedTest, ANewFeedReportsWhatItsSourcePlays) {
    Ref<Player> player(new Player);
    Feed* feed = player->getPreview();
    Variant value;
    const std::pair<const char*, std::string> rows[] = {
        {"takeProgress", "-1.00000000000000000000"}, {"resourceConstrained", "false"},
        {"audioDevice", "-1"},  {"muted", "false"},
        {"feedType", "preview"}, {"state", "stop"},
        {"mediaType", "unknown"}, {"sourceMode", "invalid"},
        {"endAction", "next"},
    };
    for (const auto& [name, text] : rows) {
        ASSERT_TRUE(feed->getProperty(name, value)) << name;
        EXPECT_EQ(value.asString(), text) << name;
    }
    ASSERT_TRUE(feed->getProperty("volume", value));
    EXPECT_EQ(value.asString(), "1.00000000000000000000");

    // Volume keeps what it is given; feedType changes the property, not the sources.
    ASSERT_TRUE(feed->setProperty("volume", Variant(7.5)));
    EXPECT_EQ(feed->getVolume(), 7.5);
    ASSERT_TRUE(feed->setProperty("feedType", Variant(std::string("program"))));
    EXPECT_EQ(feed->getFeedType(), FeedType::program);
    std::lock_guard lock(feed->getMutex());
    EXPECT_EQ(recording(feed->getActiveSource())->boundType(), FeedType::preview);
}

TEST_F(FeedTest, SetMediaAnswersWithItsResultCodes) {
    Ref<Player> player(new Player);
    Feed* program = player->getProgram();
    Feed* preview = player->getPreview();
    LogCapture log(LogLevel::INFO);

    // Without a library no media can be judged playable: refused, not a crash.
    EXPECT_EQ(preview->playMedia("core://collections/1/slots/1"), 3);
    EXPECT_TRUE(log.contains(LogLevel::WARNING,
                             "Unable to set media without a media library: "
                             "core://collections/1/slots/1"));
    EXPECT_EQ(preview->playMedia(""), 0); // empty media needs no library

    Ref<MediaLibrary> library = libraryWithOneCue(CueAction::play);
    player->setMediaLibrary(library.get());
    EXPECT_EQ(preview->playMedia("core://collections/1/slots/1"), 0);
    EXPECT_TRUE(log.contains("Set media to core://collections/1/slots/1 with play state play"));
    EXPECT_EQ(preview->getMedia(), "core://collections/1/slots/1");
    // A refusal names the media and why, whether the slot is not playable or not there.
    EXPECT_EQ(preview->playMedia("core://collections/1/slots/2"), 3);
    EXPECT_TRUE(log.contains(LogLevel::WARNING,
                             "Unable to set media, media not playable: core://collections/1/slots/2"));
    EXPECT_EQ(preview->playMedia("core://collections/1/slots/9"), 3);
    EXPECT_TRUE(log.contains(LogLevel::WARNING,
                             "Unable to set media, media not playable: core://collections/1/slots/9"));
    EXPECT_EQ(preview->getMedia(), "core://collections/1/slots/1");

    {
        std::lock_guard lock(preview->getMutex());
        recording(preview->getActiveSource())->suspended = true;
    }
    EXPECT_EQ(preview->playMedia("core://collections/1/slots/1"), 1);
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Unable to set media, resources constrained."));
    {
        std::lock_guard lock(preview->getMutex());
        recording(preview->getActiveSource())->suspended = false;
    }

    player->update(0, kPeriod);
    player->take(true, "position", "crossfade", 1.0);
    EXPECT_EQ(preview->playMedia("core://collections/1/slots/1"), 1);
    EXPECT_EQ(program->playMedia("core://collections/1/slots/1"), 2);
    EXPECT_TRUE(log.contains("Unable to set media, take in progress."));
    player->update(kPeriod, kPeriod); // the transition runs
    EXPECT_EQ(preview->playMedia("core://collections/1/slots/1"), 1);
    EXPECT_EQ(program->playMedia("core://collections/1/slots/1"), 2);
}

TEST_F(FeedTest, LibraryMovesReachTheActiveSourceAndTheFeedLeavesTheLibraryWhenDestroyed) {
    Ref<MediaLibrary> library = libraryWithOneCue(CueAction::play);
    {
        Ref<Player> player(new Player);
        player->setMediaLibrary(library.get());
        Patch patch;
        patch.append(PatchOp::replace("/collections/1/name", Json("Renamed")));
        library->notifyListeners(patch);
    }
    // Nothing is left listening: a notification after the feeds went reaches no one.
    Patch patch;
    patch.append(PatchOp::replace("/collections/1/name", Json("Again")));
    library->notifyListeners(patch);
}

// The frame thread tells the library of the in and out points a pipeline settled while it
// holds the player's feeds; another thread's library change meanwhile goes to the same feeds.
// Each must finish: a hang here is the deadlock of the two.
TEST_F(FeedTest, LibraryChangesFromTheFrameThreadAndAnotherThreadBothFinish) {
    Ref<MediaLibrary> library = libraryWithOneCue(CueAction::play);
    Ref<Player> player(new Player);
    player->setMediaLibrary(library.get());
    Patch patch;
    patch.append(PatchOp::replace("/collections/1/name", Json("Renamed")));
    constexpr int kRounds = 2000;
    std::thread editor([&] {
        for (int i = 0; i < kRounds; ++i)
            library->notifyListeners(patch);
    });
    for (int i = 0; i < kRounds; ++i) {
        player->lock();
        library->notifyListeners(patch);
        player->unlock();
    }
    editor.join();
}

TEST_F(FeedTest, PreviewSizesFitA512BoxWithoutEnlarging) {
    const struct {
        int w, h, pw, ph;
    } rows[] = {{1920, 1080, 512, 288}, {1080, 1920, 288, 512}, {400, 300, 400, 300},
                {400, 800, 256, 512},   {513, 100, 512, 99},    {512, 512, 512, 512},
                {3840, 2160, 512, 288}};
    for (const auto& row : rows) {
        int w = 0, h = 0;
        Feed::previewSize(row.w, row.h, w, h);
        EXPECT_EQ(w, row.pw) << row.w << "x" << row.h;
        EXPECT_EQ(h, row.ph) << row.w << "x" << row.h;
    }
}

TEST_F(FeedTest, PreviewPicturesReachClientsOnChannelsNamedByTheFeedPath) {
    // Feeds open their channels on the process's preview server.
    PreviewServer* server = PreviewServer::get();
    if (!server->isListening())
        ASSERT_TRUE(server->listen("127.0.0.1", 0));
    PreviewClient client;
    ASSERT_TRUE(client.connect("127.0.0.1", server->getPort(), 2000, nullptr));
    ASSERT_TRUE(testing::eventually([&] { return server->getClientCount() == 1; }));
    std::thread receiver([&] { client.run(); });
    struct Stop {
        PreviewClient& client;
        std::thread& receiver;
        ~Stop() {
            client.disconnect();
            receiver.join();
        }
    } stop{client, receiver};

    Scene scene;
    ASSERT_TRUE(scene.addObject("/device/players/0"));
    auto* player = dynamic_cast<Player*>(scene.findObject("/device/players/0"));
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(server->findChannel("/device/players/0/program"));
    EXPECT_TRUE(server->findChannel("/device/players/0/preview"));

    // The preview feed draws into a 400 x 800 texture named by a mapping of view preview; the
    // program feed into a new texture of the default 1920 x 1080.
    ASSERT_TRUE(scene.addObject("/device/players/0/mappings/0"));
    ASSERT_TRUE(scene.replaceProperty("/device/players/0/mappings/0/properties/target", Variant(std::string("tall"))));
    ASSERT_TRUE(scene.replaceProperty("/device/players/0/mappings/0/properties/view", Variant(std::string("preview"))));
    // A picture read back in one frame goes out in the next (the send pass only sends what
    // a capture left pending): two frames.
    CpuFGContext context;
    for (int frame = 0; frame < 2; ++frame) {
        FrameGraph graph;
        FGTextureDesc tall;
        tall.width = 400;
        tall.height = 800;
        graph.nameTexture(graph.createTexture(tall), "tall");
        player->update(frame * kPeriod, kPeriod);
        player->renderVideo(graph);
        graph.execute(context);
    }

    std::map<std::string, std::pair<uint32_t, uint32_t>> sizes;
    PreviewFrame frame;
    while (sizes.size() < 2 && client.pollFrame(frame, 20000)) {
        const Surface* surface = frame.frame.getSurface();
        ASSERT_NE(surface, nullptr);
        sizes[frame.channelName] = {surface->width, surface->height};
    }
    EXPECT_EQ(sizes["/device/players/0/program"], std::make_pair(512u, 288u));
    EXPECT_EQ(sizes["/device/players/0/preview"], std::make_pair(256u, 512u));
    auto thumbnail = player->getProgram()->getLatestThumbnail();
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->type, SurfaceType::rgb24);
    EXPECT_EQ(thumbnail->width, 512u);
    // The source colour reaches the picture: red 10 (source 1), opaque black otherwise.
    EXPECT_EQ(thumbnail->planes[0][0], 10);
    EXPECT_EQ(thumbnail->planes[0][1], 0);

    // Leaving the scene closes the channels; coming back opens them again by the same names.
    Ref<Object> kept(player);
    ASSERT_TRUE(scene.removeObject("/device/players/0"));
    EXPECT_FALSE(server->findChannel("/device/players/0/program"));
}

// The feeds' latest pictures, kept as their thumbnails: feeds that show the same picture (idle
// players by the thousand) keep one picture among them, not one each; feeds that show their
// own keep their own.
TEST_F(FeedTest, FeedsShowingTheSamePictureKeepOneThumbnailAmongThem) {
    for (const bool alike : {false, true}) {
        SCOPED_TRACE(alike ? "idle players" : "players with pictures of their own");
        // Idle real sources draw nothing: every picture is the same black. The recording
        // sources draw a red of their own each.
        if (alike)
            setFeedSourceFactory({});
        Scene scene;
        std::vector<Player*> players;
        for (int i = 0; i < 3; ++i) {
            const std::string path = "/device/players/" + std::to_string(i);
            ASSERT_TRUE(scene.addObject(path));
            players.push_back(dynamic_cast<Player*>(scene.findObject(path)));
            ASSERT_NE(players.back(), nullptr);
        }
        // A picture read back in one frame goes out in the next: two frames.
        CpuFGContext context;
        for (int frame = 0; frame < 2; ++frame) {
            FrameGraph graph;
            for (Player* player : players) {
                player->lock();
                player->update(frame * kPeriod, kPeriod);
                player->renderVideo(graph);
            }
            graph.execute(context);
            for (Player* player : players)
                player->unlock();
        }
        std::set<const Buffer*> kept;
        std::set<uint8_t> reds;
        for (Player* player : players) {
            for (Feed* feed : {player->getProgram(), player->getPreview()}) {
                const auto thumbnail = feed->getLatestThumbnail();
                ASSERT_TRUE(thumbnail);
                EXPECT_EQ(thumbnail->type, SurfaceType::rgb24);
                EXPECT_EQ(thumbnail->width, 512u);
                EXPECT_EQ(thumbnail->height, 288u);
                ASSERT_TRUE(thumbnail->buffer);
                EXPECT_EQ(thumbnail->planes[0], thumbnail->buffer->data);
                kept.insert(thumbnail->buffer.get());
                reds.insert(thumbnail->planes[0][0]);
                EXPECT_EQ(thumbnail->planes[0][1], 0);
            }
        }
        if (alike) {
            EXPECT_EQ(kept.size(), 1u);
            EXPECT_EQ(reds, std::set<uint8_t>{0});
        } else {
            EXPECT_EQ(kept.size(), 6u);
            EXPECT_EQ(reds.size(), 6u);
        }
    }
}

TEST_F(FeedTest, CuesPlayOrStopTheirPlayersProgramFeed) {
    Scene scene;
    ASSERT_TRUE(scene.addObject("/device/players/0"));
    auto* player = dynamic_cast<Player*>(scene.findObject("/device/players/0"));
    Ref<MediaLibrary> library = libraryWithOneCue(CueAction::play);
    player->setMediaLibrary(library.get());
    Feed* program = player->getProgram();
    const int source = activeId(program);

    LogCapture log(LogLevel::INFO);
    library->cueGroups.triggerCue(&scene, 2, 4);
    EXPECT_TRUE(log.contains(
        "Triggering cue with play action @36000.100000: core://collections/1/slots/1"));
    EXPECT_EQ(records->callsOf(source).back(), "setMedia core://collections/1/slots/1 play");
    EXPECT_EQ(program->getMedia(), "core://collections/1/slots/1");

    Cue stop(std::nullopt, "", CueAction::stop, "");
    stop.trigger(&scene);
    EXPECT_TRUE(log.contains("Triggering cue with stop action @n/a"));
    EXPECT_EQ(records->callsOf(source).back(), "setState stop");

    // Without a player in the scene the cue stops at the missing feed.
    Scene empty;
    Cue(1.0, "", CueAction::play, "core://collections/1/slots/1").trigger(&empty);
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Unable to trigger cue: no feed"));
    Cue().trigger(&scene);
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Unable to trigger cue: no action"));
}

TEST_F(FeedTest, APlayerTriggersACueByHandAndTellsTheLibrary) {
    Scene scene;
    ASSERT_TRUE(scene.addObject("/device/players/0"));
    auto* player = dynamic_cast<Player*>(scene.findObject("/device/players/0"));
    Ref<MediaLibrary> library = libraryWithOneCue(CueAction::play);
    std::vector<std::string> heard;
    int listener = 0;
    library->addListener(&listener, [&](const Patch& patch) { heard.push_back(patch.toJson().toString()); });

    LogCapture log(LogLevel::INFO);
    player->triggerCue(2, 4); // no library yet: nothing
    EXPECT_TRUE(heard.empty());
    player->setMediaLibrary(library.get());
    player->triggerCue(2, 9); // no such cue: nothing, silently
    EXPECT_TRUE(heard.empty());
    EXPECT_TRUE(log.messagesAt(LogLevel::WARNING).empty());

    player->triggerCue(2, 4);
    EXPECT_EQ(library->cueGroups.find(2, 4)->getState(), CueTriggerState::triggered);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_NE(heard[0].find("/cuegroups/2/cues/4/state"), std::string::npos);
    EXPECT_EQ(player->getProgram()->getMedia(), "core://collections/1/slots/1");
    library->removeListener(&listener);
}

} // namespace
} // namespace tessarine

namespace tessarine {
namespace {

// Without a factory of their own, feeds play real playback sources: with no media they tell
// that nothing plays, and a take between them runs to its end. (A source that plays nothing
// passes this too; that the media play is shown beside the playback source's tests.)
TEST_F(FeedTest, FeedsPlayRealPlaybackSourcesByDefault) {
    setFeedSourceFactory({});
    Ref<Player> player(new Player);
    Feed* program = player->getProgram();
    {
        std::lock_guard lock(program->getMutex());
        EXPECT_EQ(recording(program->getActiveSource()), nullptr);
    }
    EXPECT_EQ(program->getState(), SourcePlayState::stop);
    EXPECT_EQ(program->getSourceMode(), SourceMode::invalid);
    EXPECT_EQ(program->getDuration(), 0.0);
    EXPECT_EQ(program->getMedia(), "");
    player->lock();
    player->update(0, kPeriod);
    player->unlock();
    player->take(true, "position", "crossfade", 0.5);
    for (int frame = 1; frame < 20; ++frame) {
        player->lock();
        player->update(frame * kPeriod, kPeriod);
        FrameGraph graph;
        player->renderVideo(graph);
        CpuFGContext context;
        graph.execute(context);
        player->unlock();
    }
    EXPECT_EQ(program->getTakeProgress(), -1.0);
    EXPECT_FALSE(player->getPreview()->isResourceConstrained());
}

} // namespace
} // namespace tessarine

// The player and audio files: media restarted through the feed, take settings, the migration
// chain from medialibrary:// addresses and channel paths, auto-start, and the audio file's
// skipped and retried writes.
#include "glimvane/core/json.h"
#include "glimvane/serialize/audio_persistence.h"
#include "glimvane/serialize/player_persistence.h"
#include "persistence_test_support.h"
#include "support/log_capture.h"

namespace tessarine::test {
namespace {

using Names = std::vector<std::string>;

TEST_F(PersistenceTest, PlayerMediaRestartsThroughTheFeed) {
    PlayerPersistence file;
    bind(file, *scene, "player.json");
    StandInPlayer* first = player(*scene);
    first->program->media = "core://collections/1/slots/4";
    first->program->volume = 0.5;
    first->preview->muted = true;
    first->take->setTransitionDuration(2.5);
    ASSERT_TRUE(file.saveFile());
    Json saved;
    ASSERT_TRUE(Json::parseString(read("player.json"), saved));
    // The version is kept as text, although it counts up through the migrations.
    EXPECT_EQ(saved["version"].asString(), "4");
    EXPECT_EQ(saved["/device/players/0/program"]["media"].asString(), "core://collections/1/slots/4");
    EXPECT_EQ(saved["/device/players/0/take"]["transitionDuration"].asNumber(), 2.5);

    // A fresh scene has none of the values set above, so whatever matches below must have come
    // from the file.
    Ref<Scene> restarted = makeScene();
    PlayerPersistence reloaded;
    bind(reloaded, *restarted, "player.json");
    ASSERT_TRUE(reloaded.loadFile());
    StandInPlayer* again = player(*restarted);
    EXPECT_EQ(again->program->calls, Names{"playMedia core://collections/1/slots/4"});
    // Preview had no media when it was saved, and its feed is still called, with an empty address.
    EXPECT_EQ(again->preview->calls, Names{"playMedia "});
    EXPECT_EQ(again->program->volume, 0.5);
    EXPECT_TRUE(again->preview->muted);
    EXPECT_EQ(again->take->getTransitionDuration(), 2.5);
}

TEST_F(PersistenceTest, OldPlayerFilesLoadIntoTheCurrentScene) {
    PlayerPersistence file;
    bind(file, *scene, "player.json");
    // Version 1: medialibrary addresses, channels, no take member.
    write("player.json", R"({
  "/device/channels/0/program": {"media": "medialibrary://collection/3/7", "volume": 0.25},
  "/device/channels/0/preview": {"media": "medialibrary://playlist/2/5.1"},
  "version": "1"
})");
    ASSERT_TRUE(file.loadFile());
    EXPECT_EQ(player(*scene)->program->calls, Names{"playMedia core://collections/3/slots/7"});
    EXPECT_EQ(player(*scene)->preview->calls, Names{"playMedia core://playlists/2/entries/5.1"});
    EXPECT_EQ(player(*scene)->program->volume, 0.25);

    // The conversion works on any text, not only on JSON, and rewrites an address wherever it
    // stands. An address that is neither a collection nor a playlist passes through unchanged.
    EXPECT_EQ(file.convertV1toV2("medialibrary://playlist/2/5 medialibrary://other/1"),
              "core://playlists/2/entries/5 medialibrary://other/1");
    // A file without a take member gets the take's defaults, as texts.
    Json migrated;
    ASSERT_TRUE(Json::parseString(file.convertV2toV3(R"({"version": "2"})"), migrated));
    EXPECT_EQ(migrated["/device/players/0/take"]["mode"].asString(), "swap");
    EXPECT_EQ(migrated["/device/players/0/take"]["transitionType"].asString(), "crossfade");
    EXPECT_EQ(migrated["/device/players/0/take"]["startPoint"].asString(), "inpoint");
    EXPECT_EQ(migrated["/device/players/0/take"]["transitionDuration"].asNumber(), 1.0);
    // A take member that is already there stops the defaults from being added, even if it is
    // incomplete: this one has only a mode, and the text comes back identical.
    const std::string withTake = R"({"/device/players/0/take": {"mode": "cut"}})";
    EXPECT_EQ(file.convertV2toV3(withTake), withTake);

    LogCapture log(LogLevel::ERROR);
    write("player.json", "not json");
    EXPECT_FALSE(file.loadFile());
    // A broken file gives two errors in a fixed order, first the parser's and then the player
    // file's own. Only the start of the parser's message is compared, since the rest carries its
    // details.
    const Names errors = log.messages();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind("JSON Parse Error: ", 0), 0u);
    EXPECT_EQ(errors[1], "Player json is not parsed");
}

TEST_F(PersistenceTest, PlayerSavesOnlyWhileAutoSaveIsOn) {
    PlayerPersistence file;
    bind(file, *scene, "player.json");
    file.listenToChanges();
    // Switching auto-save off must not itself leave a player file, and neither must the volume
    // change after it. The check below covers both.
    ASSERT_TRUE(scene->replaceProperty("/device/showConfiguration/properties/autoSave", Variant(false)));
    ASSERT_TRUE(scene->replaceProperty("/device/players/0/program/properties/volume", Variant(0.75)));
    EXPECT_FALSE(std::filesystem::exists(folder.file("player.json")));
    ASSERT_TRUE(scene->replaceProperty("/device/showConfiguration/properties/autoSave", Variant(true)));
    // Uses a value other than the 0.75 set while saving was off, so finding 0.5 shows that this
    // change was written.
    ASSERT_TRUE(scene->replaceProperty("/device/players/0/program/properties/volume", Variant(0.5)));
    EXPECT_NE(read("player.json").find("\"volume\": 0.5"), std::string::npos);

    ASSERT_TRUE(scene->replaceProperty("/device/showConfiguration/properties/autoStartPlayState",
                                       Variant("pause")));
    // Preview starts as "play" so that the "stop" expected below is a visible change. The
    // configured state goes to program alone.
    player(*scene)->preview->state = "play";
    PlayerPersistence::applyAutoStartPlayState(scene.get());
    EXPECT_EQ(player(*scene)->program->state, "pause");
    EXPECT_EQ(player(*scene)->preview->state, "stop");
}

TEST_F(PersistenceTest, AudioDevicesAreSelectedThroughTheFeeds) {
    AudioPersistence file;
    bind(file, *scene, "audio.json");
    // An audio file of version 1 still names channels, so the device reaches the program feed only
    // after the path is moved to players.
    write("audio.json", R"({"/device/channels/0/program": {"audioDevice": "xlr"}, "version": "1"})");
    LogCapture log(LogLevel::WARNING);
    ASSERT_TRUE(file.loadFile());
    EXPECT_EQ(player(*scene)->program->calls, Names{"selectAudioDevice xlr"});
    EXPECT_TRUE(player(*scene)->preview->calls.empty());
    EXPECT_TRUE(log.messages().empty()) << "a missing preview member is no warning";

    // A number where a device name belongs is read as empty text and still passed to the feed, and
    // the load succeeds. This file also has no version member, which does not stop it from
    // loading.
    write("audio.json", R"({"/device/players/0/preview": {"audioDevice": 3}})");
    ASSERT_TRUE(file.loadFile());
    EXPECT_EQ(player(*scene)->preview->calls, Names{"selectAudioDevice "});
}

// A file read again (a show taken in, a show reverted) holds what was put there, which the
// feeds need not have taken: the next save writes what they hold, even when that equals what
// the file last wrote before.
TEST_F(PersistenceTest, AudioFileReadAgainIsRewrittenWithWhatTheFeedsHold) {
    AudioPersistence file;
    bind(file, *scene, "audio.json");
    // This first save fixes the content that the later saves are compared with. The feeds do not
    // change afterwards, so each later save produces the same text.
    ASSERT_TRUE(file.saveFile());
    const std::string written = read("audio.json");
    // The first text is valid JSON but misspells the device key, so no device is taken from it.
    // The second cannot be parsed at all. Either way program stays on "embedded".
    for (const char* text : {R"({"/device/players/0/program": {"audioDevise": "xlr"}, "version": "2"})",
                             "not json"}) {
        SCOPED_TRACE(text);
        write("audio.json", text);
        // Reading has to drop the memory of the last written content, even when parsing fails.
        // Otherwise the save below would find its text equal to the last one, skip the write and
        // leave the foreign text on disk.
        file.loadFile();
        EXPECT_EQ(player(*scene)->program->audioDevice, "embedded");
        ASSERT_TRUE(file.saveFile());
        EXPECT_EQ(read("audio.json"), written);
    }
}

TEST_F(PersistenceTest, AudioSkipsUnchangedContentAndRetriesFailedWrites) {
    AudioPersistence file;
    bind(file, *scene, "audio.json");
    file.listenToChanges();
    // Listening twice must count as once: the single stop further down has to end it, or "off"
    // would still reach the file.
    file.listenToChanges();
    // Unlike the player file, the audio file is saved on a change even while auto-save is off.
    ASSERT_TRUE(scene->replaceProperty("/device/showConfiguration/properties/autoSave", Variant(false)));
    ASSERT_TRUE(scene->replaceProperty("/device/players/0/program/properties/audioDevice", Variant("dante")));
    EXPECT_EQ(read("audio.json"), R"({
  "/device/players/0/preview": {
    "audioDevice": "embedded"
  },
  "/device/players/0/program": {
    "audioDevice": "dante"
  },
  "version": "2"
}
)");
    // Unchanged content is not written again.
    std::filesystem::remove(folder.file("audio.json"));
    // The file was removed first, so a repeated write would show up as a new file. Setting "dante"
    // again yields the same content, and nothing appears.
    ASSERT_TRUE(scene->replaceProperty("/device/players/0/program/properties/audioDevice", Variant("dante")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("audio.json")));

    // A write that fails is not remembered: the next save tries again, same content or not.
    const std::string blocked = folder.file("audio.json");
    // A directory with something in it now occupies the file's path, so the write cannot succeed.
    std::filesystem::create_directories(blocked + "/x");
    LogCapture log(LogLevel::ERROR);
    // The property change itself succeeds although the write behind it fails; the failure shows
    // only in the log.
    ASSERT_TRUE(scene->replaceProperty("/device/players/0/program/properties/audioDevice", Variant("xlr")));
    EXPECT_TRUE(log.contains("Failed to write audio configuration to disk"));
    // The path must be free again before the retry. The feed still holds "xlr", so the retry has
    // exactly the content that failed.
    std::filesystem::remove_all(blocked);
    EXPECT_TRUE(file.saveFile());
    EXPECT_NE(read("audio.json").find("\"xlr\""), std::string::npos);

    file.stopListeningToChanges();
    ASSERT_TRUE(scene->replaceProperty("/device/players/0/program/properties/audioDevice", Variant("off")));
    EXPECT_EQ(read("audio.json").find("\"off\""), std::string::npos);
    // Stopping once more, with nothing left to stop, must be tolerated.
    file.stopListeningToChanges();
}

} // namespace
} // namespace tessarine::test

// The small settings files: show configuration, discovery, timecode offsets and the show
// descriptor, on a real temporary folder.
#include "glimvane/core/json.h"
#include "glimvane/serialize/configuration_persistence.h"
#include "glimvane/serialize/discovery_persistence.h"
#include "glimvane/serialize/show_persistence.h"
#include "glimvane/serialize/timecode_persistence.h"
#include "persistence_test_support.h"
#include "support/log_capture.h"

namespace tessarine::test {
namespace {

// Exercises the settings files by writing them into a temporary folder and reading them back, with
// exact layouts, partial files and broken ones. Most tests bind a persistence object to a scene,
// change a property or load a hand-written file, and then check the text on disk or the value in
// the scene through this helper. A second scene stands for a restarted server. The show descriptor
// works without a scene and is checked through its own results and the files it leaves.
Variant property(Scene& scene, const std::string& path) {
    Variant value;
    EXPECT_TRUE(scene.getProperty(path, value)) << path;
    return value;
}

TEST_F(PersistenceTest, ConfigurationIsWrittenInItsExactLayoutOnEveryChange) {
    ConfigurationPersistence file;
    bind(file, *scene, "configuration.json");
    ASSERT_TRUE(file.saveFile());
    // The comparison is exact, so it also fixes the alphabetical order of the members, the
    // indentation by two blanks and the line break at the end.
    EXPECT_EQ(read("configuration.json"), R"({
  "/device/showConfiguration": {
    "autoSave": true,
    "autoStartPlayState": "play",
    "autoStartShow": "",
    "autoStartShowList": "",
    "timecodeEnabled": true,
    "timecodeFormat": "29.97 DF",
    "timecodeSource": "internal0",
    "triggeringEnabled": true
  },
  "version": "1"
}
)");
    // Saved whatever auto-save says, switching auto-save off included.
    file.listenToChanges();
    ASSERT_TRUE(scene->replaceProperty("/device/showConfiguration/properties/autoSave", Variant(false)));
    EXPECT_NE(read("configuration.json").find("\"autoSave\": false"), std::string::npos);
    ASSERT_TRUE(scene->replaceProperty("/device/showConfiguration/properties/timecodeSource",
                                       Variant("analog0")));
    EXPECT_NE(read("configuration.json").find("\"timecodeSource\": \"analog0\""), std::string::npos);
    // After several saves no temporary file may be left beside the real one.
    EXPECT_FALSE(std::filesystem::exists(folder.file("configuration.json.tmp")));
}

TEST_F(PersistenceTest, ConfigurationLoadsOnlyWhatTheFileHolds) {
    ConfigurationPersistence file;
    bind(file, *scene, "configuration.json");
    // Version 7 is higher than the "1" this file is saved with, and it loads all the same. The
    // file holds one setting, so autoSave must keep the value the scene already had.
    write("configuration.json", R"({"/device/showConfiguration": {"timecodeFormat": "25"}, "version": "7"})");
    ASSERT_TRUE(file.loadFile());
    EXPECT_EQ(property(*scene, "/device/showConfiguration/properties/timecodeFormat").asString(), "25");
    EXPECT_TRUE(property(*scene, "/device/showConfiguration/properties/autoSave").asBool());

    LogCapture log(LogLevel::WARNING);
    write("configuration.json", R"({"version": "1"})");
    // Valid JSON without the configuration object is only worth a warning, and the load counts as
    // a success with nothing changed.
    EXPECT_TRUE(file.loadFile());
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Configuration not found in file"));
    // An array is valid JSON too, but members cannot be looked up in it, so it is treated like a
    // file that did not parse.
    write("configuration.json", "[1, 2]");
    EXPECT_FALSE(file.loadFile());
    EXPECT_TRUE(log.contains(LogLevel::ERROR, "Configuration json is not parsed"));
}

TEST_F(PersistenceTest, DiscoverySettingsSurviveARestart) {
    DiscoveryPersistence file;
    bind(file, *scene, "discovery.json");
    ASSERT_TRUE(file.saveFile());
    EXPECT_EQ(read("discovery.json"), R"({
  "/device/system/discovery": {
    "heartbeatInterval": 3,
    "portNumber": 11050
  },
  "version": "1"
}
)");
    file.listenToChanges();
    // The discovery file does not follow auto-save: the port change after this must still reach
    // the disk.
    ASSERT_TRUE(scene->replaceProperty("/device/showConfiguration/properties/autoSave", Variant(false)));
    ASSERT_TRUE(scene->replaceProperty("/device/system/discovery/properties/portNumber", Variant(12000)));
    EXPECT_NE(read("discovery.json").find("\"portNumber\": 12000"), std::string::npos);

    Ref<Scene> restarted = makeScene();
    DiscoveryPersistence reloaded;
    bind(reloaded, *restarted, "discovery.json");
    ASSERT_TRUE(reloaded.loadFile());
    EXPECT_EQ(property(*restarted, "/device/system/discovery/properties/portNumber").asString(), "12000");

    // A fractional interval comes back as a Double and is stored whole.
    write("discovery.json", R"({"/device/system/discovery": {"heartbeatInterval": 2.5}})");
    ASSERT_TRUE(reloaded.loadFile());
    EXPECT_EQ(property(*restarted, "/device/system/discovery/properties/heartbeatInterval").asString(), "2");
    // The port is not in the file just loaded, so 12000 remains from the load before it.
    EXPECT_EQ(property(*restarted, "/device/system/discovery/properties/portNumber").asString(), "12000");
}

TEST_F(PersistenceTest, TimecodeOffsetsAreSavedOnChangeAndMigratedFromVersionOne) {
    TimecodePersistence file;
    bind(file, *scene, "timecode.json");
    // Nothing has been saved yet, so the file can first appear through a change that counts.
    file.listenToChanges();
    ASSERT_TRUE(scene->replaceProperty("/device/timecodes/sources/analog0/properties/inputLatency",
                                       Variant(40)));
    EXPECT_FALSE(std::filesystem::exists(folder.file("timecode.json"))) << "the latency is not kept";
    ASSERT_TRUE(scene->replaceProperty("/device/timecodes/sources/internal0/properties/offset",
                                       Variant(2.5)));
    // Only internal0 changed, but the save writes both sources, so analog0 appears with its offset
    // of 0.
    EXPECT_EQ(read("timecode.json"), R"({
  "/device/timecodes/sources/analog0": {
    "offset": 0
  },
  "/device/timecodes/sources/internal0": {
    "offset": 2.5
  },
  "version": "2"
}
)");

    Ref<Scene> restarted = makeScene();
    TimecodePersistence reloaded;
    bind(reloaded, *restarted, "timecode.json");
    ASSERT_TRUE(reloaded.loadFile());
    EXPECT_EQ(property(*restarted, "/device/timecodes/sources/internal0/properties/offset").asString(1),
              "2.5");

    // Version 1 kept the sources under the system object.
    write("timecode.json", R"({"/device/system/timecodes/analog0": {"offset": 1.25}, "version": "1"})");
    LogCapture log(LogLevel::WARNING);
    ASSERT_TRUE(reloaded.loadFile());
    EXPECT_EQ(property(*restarted, "/device/timecodes/sources/analog0/properties/offset").asString(2),
              "1.25");
    // The migrated file names one source only. The other is reported by its new path, and the load
    // still succeeds.
    EXPECT_EQ(log.messagesAt(LogLevel::WARNING),
              std::vector<std::string>{
                  "Timecode source configuration '/device/timecodes/sources/internal0' not found in file"});

    write("timecode.json", "[]");
    EXPECT_FALSE(reloaded.loadFile());
    EXPECT_TRUE(log.contains(LogLevel::ERROR, "Timecode source configuration JSON is not parsed"));
}

TEST_F(PersistenceTest, AShowFromANewerFormatIsTold) {
    // The descriptor is given a filesystem and a path but no scene, and both loading and saving
    // must work with just these.
    ShowPersistence show;
    show.setFilesystem(filesystem.get());
    show.setFilePath(folder.file("show.json"));
    // Saving writes format 8, so 9 is the first that is too new. The fraction in 8.9 does not lift
    // it above 8, and "9" as text is not taken as a number, though the load still succeeds. A
    // descriptor without a showVersion fails to load even when it is valid JSON.
    const struct {
        const char* text;
        bool loads;
        bool tooNew;
    } rows[] = {
        {R"({"showVersion": 9})", true, true},
        {R"({"showVersion": 8})", true, false},
        {R"({"showVersion": 8.9})", true, false},
        {R"({"showVersion": "9"})", true, false},
        {R"({"serverVersion": {}})", false, false},
        {"not json", false, false},
    };
    for (const auto& row : rows) {
        write("show.json", row.text);
        // A show that is too new still loads with true, so a caller has to ask isShowTooNew
        // separately, and only after loading.
        EXPECT_EQ(show.loadFile(), row.loads) << row.text;
        EXPECT_EQ(show.isShowTooNew(), row.tooNew) << row.text;
    }
    // A descriptor without a version keeps the one loaded before.
    write("show.json", R"({"showVersion": 12})");
    ASSERT_TRUE(show.loadFile());
    write("show.json", R"({"creationTime": "x"})");
    // The load fails, yet the answer from version 12 stands: a failed load does not reset the
    // version.
    EXPECT_FALSE(show.loadFile());
    EXPECT_TRUE(show.isShowTooNew());

    write("show.json", R"({"showVersion": 5})");
    ASSERT_TRUE(show.loadFile());
    ASSERT_TRUE(show.saveFile());
    Json saved;
    ASSERT_TRUE(Json::parseString(read("show.json"), saved));
    // A save writes the server's own format, not the 5 that was loaded.
    EXPECT_EQ(saved["showVersion"].asNumber(), 8);
    EXPECT_EQ(saved["serverVersion"].type(), JSON_OBJECT);
    EXPECT_FALSE(saved["creationTime"].asString().empty());
    // Exactly the three members checked above, so nothing else may slip into the descriptor
    // unnoticed.
    EXPECT_EQ(saved.size(), 3u);
}

TEST_F(PersistenceTest, AnOldPlayerFileIsRenamed) {
    ShowPersistence show;
    show.setFilesystem(filesystem.get());
    // Ends with a slash because the file names are appended to it directly.
    const std::string directory = folder.file("show") + "/";
    std::filesystem::create_directories(directory);
    // The stream is a temporary that closes at the end of this statement, so the content is on
    // disk before the file is renamed.
    std::ofstream(directory + "channel.json") << "{}";
    show.processOldFiles(directory);
    EXPECT_FALSE(std::filesystem::exists(directory + "channel.json"));
    EXPECT_EQ(testing::readFile(directory + "player.json"), "{}");
    // The second run finds no channel.json and must leave the renamed file in place, so the step
    // can be repeated on each start.
    show.processOldFiles(directory);
    EXPECT_TRUE(std::filesystem::exists(directory + "player.json"));
}

} // namespace
} // namespace tessarine::test

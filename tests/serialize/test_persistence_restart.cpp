// A server that changes its settings, stops and starts again comes back as it was.
#include "persistence_files.h"
#include "support/log_capture.h"

namespace tessarine::test {
namespace {

// Changes nine properties on a first scene while its persistence files listen, then lets that
// scene and its files go out of scope and loads the same folder into a second scene. The test
// never asks for a save itself, so a value reaches the second scene only if listening wrote it.
// Both scenes are read back as text and compared in the order of the change list.
TEST_F(PersistenceTest, ARestartedServerComesBackAsItWas) {
    const std::string target = folder.file("server");
    std::filesystem::create_directories(target);
    const std::vector<std::pair<std::string, Variant>> changes = {
        {"/device/showConfiguration/properties/timecodeFormat", Variant("25")},
        {"/device/showConfiguration/properties/autoStartShow", Variant("evening")},
        {"/device/system/discovery/properties/heartbeatInterval", Variant(7)},
        {"/device/timecodes/sources/analog0/properties/offset", Variant(-1.5)},
        {"/device/players/0/program/properties/volume", Variant(0.25)},
        {"/device/players/0/preview/properties/muted", Variant(true)},
        {"/device/players/0/take/properties/mode", Variant("cut")},
        {"/device/players/0/mappings/1/properties/backgroundColor", Variant(Color(0, 0, 1, 1))},
        {"/device/players/0/program/properties/audioDevice", Variant("xlr")},
    };
    // Holds what the scene stored, not what was passed in, so a property that converts its value
    // is compared with its own result. Numbers take three decimals: 0.25 becomes "0.250".
    std::vector<std::string> before;
    {
        Ref<Scene> server = makeServerScene();
        AllFiles files;
        files.bind(filesystem.get(), *server, target);
        files.listen();
        for (const auto& [path, value] : changes) {
            ASSERT_TRUE(server->replaceProperty(path, value)) << path;
            Variant stored;
            ASSERT_TRUE(server->getProperty(path, stored));
            before.push_back(stored.asString(3));
        }
    }
    Ref<Scene> restarted = makeServerScene();
    AllFiles files;
    files.bind(filesystem.get(), *restarted, target);
    // Starts after the files are bound, so only loading can fail the check for an empty log.
    LogCapture log(LogLevel::WARNING);
    for (auto [file, name] : files.each())
        EXPECT_TRUE(file->loadFile()) << name;
    EXPECT_TRUE(log.messages().empty()) << ::testing::PrintToString(log.messages());
    std::vector<std::string> after;
    for (const auto& [path, value] : changes) {
        Variant stored;
        ASSERT_TRUE(restarted->getProperty(path, stored));
        after.push_back(stored.asString(3));
    }
    EXPECT_EQ(after, before);
    // The order matters too: the media call from the player file comes before the device selection
    // from the audio file. No media was set, hence the empty address after playMedia.
    EXPECT_EQ(playerOf(*restarted)->program->calls,
              (std::vector<std::string>{"playMedia ", "selectAudioDevice xlr"}));
}

} // namespace
} // namespace tessarine::test

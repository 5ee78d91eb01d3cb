// The player and audio files against the SDK's own player and feeds.
#include "glimvane/object/player.h"
#include "glimvane/serialize/audio_persistence.h"
#include "glimvane/serialize/player_persistence.h"
#include "persistence_test_support.h"
#include "support/log_capture.h"

namespace tessarine::test {
namespace {

class RealPlayerTest : public ::testing::Test, public PersistenceFolder {
protected:
    void SetUp() override {
        Object::registerType();
        registerObjects();
        registerTimecode();
        scene = new Scene;
        ASSERT_TRUE(scene->addObject("/device/players/0"));
    }
    // The scene is released first, so that its objects are gone before their type information is.
    void TearDown() override {
        scene = nullptr;
        TypeInfo::removeAll();
    }
    // Gives numbers two decimals, so 0.5 reads "0.50". A missing path is recorded as a failure,
    // but the test goes on with an empty value.
    std::string property(const std::string& path) {
        Variant value;
        EXPECT_TRUE(scene->getProperty(path, value)) << path;
        return value.asString(2);
    }

    Ref<Scene> scene;
};

TEST_F(RealPlayerTest, AudioDevicesReachTheFeeds) {
    AudioPersistence file;
    bind(file, *scene, "audio.json");
    write("audio.json", R"({"/device/channels/0/program": {"audioDevice": "xlr"},
        "/device/channels/0/preview": {"audioDevice": "dante"}, "version": "1"})");
    LogCapture log(LogLevel::WARNING);
    // A device without a driver does not fail the load; each feed only logs a warning. Preview is
    // handled before program, although the file lists them the other way round.
    ASSERT_TRUE(file.loadFile());
    // The choice goes through the feeds' own selection, which needs a driver for the device.
    EXPECT_EQ(log.messages(),
              (std::vector<std::string>{"[preview] Audio device 'dante' has no registered driver",
                                        "[program] Audio device 'xlr' has no registered driver"}));
}

TEST_F(RealPlayerTest, FeedSettingsAndTakeComeBack) {
    PlayerPersistence file;
    bind(file, *scene, "player.json");
    // Version 3 already has a take member but still uses channel paths, so this covers the move to
    // players without the earlier steps.
    write("player.json", R"({"/device/channels/0/program": {"volume": 0.5, "muted": true},
        "/device/channels/0/take": {"mode": "copy", "transitionDuration": 2.5}, "version": "3"})");
    ASSERT_TRUE(file.loadFile());
    EXPECT_EQ(property("/device/players/0/program/properties/volume"), "0.50");
    EXPECT_EQ(property("/device/players/0/program/properties/muted"), "true");
    EXPECT_EQ(property("/device/players/0/take/properties/mode"), "copy");
    EXPECT_EQ(property("/device/players/0/take/properties/transitionDuration"), "2.50");

    // Version 2 had no take member: the take's defaults are loaded.
    write("player.json", R"({"/device/players/0/program": {"volume": 0.75}, "version": "2"})");
    ASSERT_TRUE(file.loadFile());
    // The first load left "copy" and 2.50 in this scene, so these values prove that the defaults
    // overwrite what was there.
    EXPECT_EQ(property("/device/players/0/take/properties/mode"), "swap");
    EXPECT_EQ(property("/device/players/0/take/properties/transitionDuration"), "1.00");
}

} // namespace
} // namespace tessarine::test

// The output file: mapping targets checked as a whole, background colours, migrations, saving
// while auto-save is on, and outputs restored through the stand-in video driver.
#include "drivers/driver_modules.h"
#include "glimvane/core/json.h"
#include "glimvane/core/method.h"
#include "glimvane/core/video_driver.h"
#include "glimvane/edid/edid.h"
#include "glimvane/object/output.h"
#include "glimvane/serialize/output_persistence.h"
#include "object/device_test_support.h"
#include "persistence_test_support.h"
#include "support/log_capture.h"

namespace tessarine::test {
namespace {

// Starts each test with two outputs and the mappings crossed: mapping 0 on DP-1, mapping 1 on
// HDMI-1. A file that names them the other way round therefore has to change both targets, and a
// refused file is recognised by the crossed pair still being there.
class OutputFileTest : public PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        ASSERT_TRUE(scene->addObject("/device/system/gpus/0"));
        ASSERT_TRUE(scene->addObject("/device/system/gpus/0/outputs/0", {{"name", Variant("HDMI-1")}}));
        ASSERT_TRUE(scene->addObject("/device/system/gpus/0/outputs/1", {{"name", Variant("DP-1")}}));
        bind(file, *scene, "output.json");
        player(*scene)->mappings[0]->setTarget("DP-1");
        player(*scene)->mappings[1]->setTarget("HDMI-1");
    }

    // Builds a whole file with a target and a background colour for both mappings. The prefix is
    // replaceable so that a test can put the same content under an older object path.
    std::string mappingFile(const std::string& first, const std::string& second,
                            const std::string& prefix = "/device/players/0") {
        return "{\"" + prefix + "/mappings/0\": {\"target\": \"" + first +
               "\", \"backgroundColor\": \"rgba(255,0,0,1)\"}, \"" + prefix +
               "/mappings/1\": {\"target\": \"" + second +
               "\", \"backgroundColor\": \"rgba(0,0,255,0.5)\"}, \"version\": \"3\"}";
    }
    std::vector<std::string> targets() {
        return {player(*scene)->mappings[0]->getTarget(), player(*scene)->mappings[1]->getTarget()};
    }

    OutputPersistence file;
};

// The first row swaps the two targets. Checked one at a time it would fail, since HDMI-1 still
// belongs to mapping 1 when mapping 0 asks for it, so the targets have to be judged as a complete
// set. In the last row HDMI-1 would be fine by itself, but the unknown SDI-9 keeps both old
// targets in place.
TEST_F(OutputFileTest, MappingTargetsApplyOnlyWhenEveryOneIsValid) {
    using Names = std::vector<std::string>;
    const struct {
        const char* first;
        const char* second;
        Names targets;
        Names errors;
    } rows[] = {
        {"HDMI-1", "DP-1", {"HDMI-1", "DP-1"}, {}},
        {"HDMI-1", "HDMI-1", {"DP-1", "HDMI-1"}, {"Output HDMI-1 is already mapped"}},
        {"", "DP-1", {"DP-1", "HDMI-1"}, {"No such output  for mapping"}},
        {"HDMI-1", "SDI-9", {"DP-1", "HDMI-1"}, {"No such output SDI-9 for mapping"}},
    };
    for (const auto& row : rows) {
        // All rows share one scene, so each begins by restoring the crossed targets. After the
        // swapping row both mappings name DP-1 for a moment, which setTarget has to accept for
        // this reset to work.
        player(*scene)->mappings[0]->setTarget("DP-1");
        player(*scene)->mappings[1]->setTarget("HDMI-1");
        // Opaque black differs from the colour in the file, so the blue checked below can only
        // come from this row's load.
        player(*scene)->mappings[1]->setBackgroundColor(Color(0, 0, 0, 1));
        write("output.json", mappingFile(row.first, row.second));
        LogCapture log(LogLevel::ERROR);
        // Refused targets are logged as errors but don't make the load fail, as the rest of the
        // file still applies.
        EXPECT_TRUE(file.loadFile());
        EXPECT_EQ(targets(), row.targets) << row.first << " " << row.second;
        EXPECT_EQ(log.messages(), row.errors);
        // Colours are applied whatever the targets.
        EXPECT_EQ(player(*scene)->mappings[1]->getBackgroundColor().toString(), "rgba(0,0,255,0.5)");
    }
}

TEST_F(OutputFileTest, OlderFilesAreMigrated) {
    // Players were once called channels.
    write("output.json", mappingFile("HDMI-1", "DP-1", "/device/channels/0"));
    // This file has the old path and yet version 3, so the renaming of channels to players can't
    // depend on an older version number.
    ASSERT_TRUE(file.loadFile());
    EXPECT_EQ(targets(), (std::vector<std::string>{"HDMI-1", "DP-1"}));

    // Files of version 1 have the scale mode's spelling corrected. The text is parsed and written
    // again, which drops the spaces, and the version stays "1" instead of being raised.
    const std::string v1 =
        R"({"/device/system/gpus/0/outputs/0": {"defaultScaleMode": "topleft"}, "version": "1"})";
    EXPECT_EQ(file.migrateToCurrent(v1),
              R"({"/device/system/gpus/0/outputs/0":{"defaultScaleMode":"topLeft"},"version":"1"})");
    // A file without a version gets the same correction as version 1, and no version is added to
    // it.
    const std::string unversioned = R"({"a": {"defaultScaleMode": "bottomright"}})";
    EXPECT_EQ(file.migrateToCurrent(unversioned), R"({"a":{"defaultScaleMode":"bottomRight"}})");
    // From version 2 on the spelling is left alone, even a lower-case one, and the text comes back
    // character for character with its spaces.
    const std::string v2 = R"({"a": {"defaultScaleMode": "topleft"}, "version": "2"})";
    EXPECT_EQ(file.migrateToCurrent(v2), v2);

    LogCapture log(LogLevel::ERROR);
    // Text that can't be parsed is handed back unchanged with one logged error, so migration
    // itself doesn't fail.
    EXPECT_EQ(file.migrateToCurrent("{oops"), "{oops");
    ASSERT_EQ(log.messages().size(), 1u);
    // Searching backwards from position 0 finds only a match at the very start, so this tests the
    // prefix and leaves the parser's details open.
    EXPECT_EQ(log.messages()[0].rfind("JSON Parse Error: ", 0), 0u);

    // A version that is no text cannot be migrated: the file is refused, the scene untouched.
    write("output.json", R"({"/device/players/0/mappings/0": {"target": "HDMI-1"}, "version": 3})");
    EXPECT_FALSE(file.loadFile());
    EXPECT_EQ(targets(), (std::vector<std::string>{"HDMI-1", "DP-1"}));
}

TEST_F(OutputFileTest, SavesWhileAutoSaveIsOn) {
    file.listenToChanges();
    ASSERT_TRUE(scene->replaceProperty("/device/showConfiguration/properties/autoSave", Variant(false)));
    // Changed with auto-save off. No output.json exists yet in this test, so its absence
    // afterwards proves that nothing was saved.
    ASSERT_TRUE(scene->replaceProperty("/device/players/0/mappings/0/properties/target", Variant("HDMI-1")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("output.json")));
    ASSERT_TRUE(scene->replaceProperty("/device/showConfiguration/properties/autoSave", Variant(true)));
    ASSERT_TRUE(scene->replaceProperty("/device/players/0/mappings/1/properties/target", Variant("DP-1")));
    Json saved;
    ASSERT_TRUE(Json::parseString(read("output.json"), saved));
    EXPECT_EQ(saved["version"].asString(), "3");
    EXPECT_EQ(saved["/device/players/0/mappings/1"]["target"].asString(), "DP-1");
    // Nothing in this test set this colour. It is in the file because a save writes the full state
    // of the objects and not just the property that changed.
    EXPECT_EQ(saved["/device/players/0/mappings/0"]["backgroundColor"].asString(), "rgba(0,0,0,1)");
    // The number of properties saved for an output. Adding or removing a saved property has to be
    // matched here.
    EXPECT_EQ(saved["/device/system/gpus/0/outputs/1"].size(), 10u);
    EXPECT_EQ(saved["/device/system/gpus/0/outputs/0"]["edidOverride"].asString(), "");

    // Restarted: the targets come back, and are checked against the outputs now present.
    Ref<Scene> restarted = makeScene();
    // The outputs have to exist before the load, as a target naming a missing output would be
    // refused and both mappings would keep what they had.
    ASSERT_TRUE(restarted->addObject("/device/system/gpus/0"));
    ASSERT_TRUE(restarted->addObject("/device/system/gpus/0/outputs/0", {{"name", Variant("HDMI-1")}}));
    ASSERT_TRUE(restarted->addObject("/device/system/gpus/0/outputs/1", {{"name", Variant("DP-1")}}));
    OutputPersistence reloaded;
    bind(reloaded, *restarted, "output.json");
    ASSERT_TRUE(reloaded.loadFile());
    // This target was set while auto-save was off. It survives because the later save, set off by
    // the other mapping, wrote it as well.
    EXPECT_EQ(player(*restarted)->mappings[0]->getTarget(), "HDMI-1");
    EXPECT_EQ(player(*restarted)->mappings[1]->getTarget(), "DP-1");
}

// Outputs restored through the stand-in video driver, the way the server's own driver would.
class OutputDriverTest : public tessarine::testing::DriverModuleTest, public PersistenceFolder {
protected:
    // The driver must exist and be registered before restart(), which attaches the new output to
    // it through a callback.
    void SetUp() override {
        DriverModuleTest::SetUp();
        registerPersistenceTypes();
        driver = make<VideoDriver>("virtual_video", "VirtualVideoDriver");
        ASSERT_TRUE(driver);
        application.registerVideoDriver(driver);
        restart();
    }
    // Takes things down in the reverse order: the scene, the driver's registration, the driver
    // itself, and only then the base class that SetUp started first.
    void TearDown() override {
        scene = nullptr;
        application.unregisterVideoDriver(driver.get());
        driver.reset();
        DriverModuleTest::TearDown();
    }

    // A new scene whose output follows the driver's connector.
    void restart() {
        scene = makePersistenceScene();
        ASSERT_TRUE(scene->addObject("/device/system/gpus/0"));
        ASSERT_TRUE(scene->addObject("/device/system/gpus/0/outputs/0", {{"name", Variant("HDMI-1")}}));
        output = dynamic_cast<Output*>(scene->findObject("/device/system/gpus/0/outputs/0"));
        // The lambda copies this pointer instead of reading the output member, which the next
        // restart() changes. It is a plain pointer and doesn't keep the output alive.
        Output* current = output;
        driver->addOutputChangedCallback("HDMI-1", [current](const DisplayOutput& o) { current->update(o); });
    }
    // Puts a display on the connector, replacing the one that was there. addOutput is reached
    // through the type information because the test holds the driver only as a VideoDriver. A
    // failing ASSERT leaves just this helper, not the test that called it.
    void plug(const std::string& edidName) {
        const std::vector<unsigned char> edid = tessarine::testing::edidFile(edidName);
        ASSERT_FALSE(edid.empty());
        const MethodInfo* method = driver->getTypeInfo()->findMethod("addOutput");
        ASSERT_TRUE(method->invoke(driver.get(), std::vector<Variant>{Variant("HDMI-1"), Variant(edid)}));
    }
    // The EDID as hex text, the form in which an override is set and read back.
    static std::string hexOf(const std::string& edidName) {
        const std::vector<unsigned char> edid = tessarine::testing::edidFile(edidName);
        return edidBytesToHex(std::string(edid.begin(), edid.end()));
    }

    Ref<VideoDriver> driver;
    Ref<Scene> scene;
    Output* output = nullptr;
    TestApplication application;
};

constexpr const char* MONITOR = "Digital_AOC_AOC2200_21C1A349CD43.bin";
constexpr const char* TELEVISION = "Digital_Goldstar_GSM776F_C57E1B9521D8.bin";

TEST_F(OutputDriverTest, ASavedModelineReturnsOnlyWithTheSameDisplay) {
    application.runWith([&] {
        // A mode both displays offer, so that only the EDID tells them apart.
        plug(TELEVISION);
        // Copied because plugging in the monitor replaces the output's list of modes.
        const std::vector<std::string> televisionModes = output->supportedModes;
        plug(MONITOR);
        std::string saved;
        // Keeps the last mode that both displays offer and that isn't the television's first. The
        // check below makes sure it isn't the monitor's first either. Both displays can then start
        // from their first mode, and finding the saved one afterwards can only be the work of the
        // load.
        for (const std::string& mode : output->supportedModes)
            if (mode != televisionModes.at(0) &&
                std::find(televisionModes.begin(), televisionModes.end(), mode) != televisionModes.end())
                saved = mode;
        ASSERT_FALSE(saved.empty()) << ::testing::PrintToString(televisionModes);
        ASSERT_NE(saved, output->supportedModes[0]);
        ASSERT_TRUE(output->selectModeline(saved, false));
        OutputPersistence file;
        bind(file, *scene, "output.json");
        ASSERT_TRUE(file.saveFile());

        // Same display after the restart: the saved mode is selected again.
        restart();
        plug(MONITOR);
        // Moves away from the saved mode before loading, so that the check doesn't pass merely
        // because the mode was already selected.
        ASSERT_TRUE(output->selectModeline(output->supportedModes[0], false));
        OutputPersistence reloaded;
        bind(reloaded, *scene, "output.json");
        ASSERT_TRUE(reloaded.loadFile());
        EXPECT_EQ(output->modelineId, saved);

        // Another display: its own mode stays.
        restart();
        plug(TELEVISION);
        const std::string own = output->supportedModes[0];
        // The saved mode would be valid on this display as well, so keeping its own mode shows
        // that the EDID is compared and not just the list of modes.
        ASSERT_TRUE(output->selectModeline(own, false));
        OutputPersistence other;
        bind(other, *scene, "output.json");
        ASSERT_TRUE(other.loadFile());
        EXPECT_EQ(output->modelineId, own);
        EXPECT_EQ(output->product, "LG ULTRAGEAR");
    });
}

TEST_F(OutputDriverTest, AnOverrideIsInstalledAgainWithItsModeline) {
    application.runWith([&] {
        plug(MONITOR);
        const std::string television = hexOf(TELEVISION);
        ASSERT_TRUE(output->setEdidOverride(television, "tv.bin", "", false));
        // Read after the override is installed, so the mode is one the output offers under the
        // television's EDID. at() throws if there are fewer than two.
        const std::string mode = output->supportedModes.at(1);
        ASSERT_TRUE(output->selectModeline(mode, false));
        OutputPersistence file;
        bind(file, *scene, "output.json");
        ASSERT_TRUE(file.saveFile());
        // The driver outlives restart(), so the override is taken back after saving. Otherwise the
        // new output could get it from the driver instead of from the file.
        ASSERT_TRUE(output->resetEdid());

        restart();
        plug(MONITOR);
        // Confirms that the monitor's own EDID is in force before the load.
        EXPECT_EQ(output->product, "2200W");
        OutputPersistence reloaded;
        bind(reloaded, *scene, "output.json");
        ASSERT_TRUE(reloaded.loadFile());
        EXPECT_EQ(output->edidOverride, television);
        EXPECT_EQ(output->product, "LG ULTRAGEAR");
        EXPECT_EQ(output->modelineId, mode);
    });
}

TEST_F(OutputDriverTest, OnlyCompleteTimingsInitialiseAnOutput) {
    application.runWith([&] {
        // A connector without a display: it runs no mode the saved timing could be kept from.
        const MethodInfo* addOutput = driver->getTypeInfo()->findMethod("addOutput");
        // An empty EDID stands for a connector with nothing attached, which leaves the output
        // unconnected.
        ASSERT_TRUE(addOutput->invoke(
            driver.get(),
            std::vector<Variant>{Variant("HDMI-1"), Variant(std::vector<unsigned char>{})}));
        ASSERT_FALSE(output->connected);
        OutputPersistence file;
        bind(file, *scene, "output.json");
        LogCapture log(LogLevel::WARNING);
        // Everything but the width is filled in. The load still succeeds, but a timing with a 0 in
        // it is not used.
        write("output.json", R"({"/device/system/gpus/0/outputs/0": {"width": 0, "height": 1080,
            "hTotal": 2200, "vTotal": 1125, "dotClock": 148500000}, "version": "3"})");
        ASSERT_TRUE(file.loadFile());
        EXPECT_NE(output->width, 1280);
        // A complete timing: 1650 x 750 x 60 frames a second gives the dot clock of 74250000. It
        // is written with a decimal point here and must still arrive as a whole number.
        write("output.json", R"({"/device/system/gpus/0/outputs/0": {"width": 1280, "height": 720,
            "hTotal": 1650, "vTotal": 750, "dotClock": 74250000.0}, "version": "3"})");
        ASSERT_TRUE(file.loadFile());
        EXPECT_EQ(output->width, 1280);
        EXPECT_EQ(output->height, 720);
        EXPECT_EQ(output->dotClock, 74250000);
        // Asks the driver as well, since the timing has to get through to it and not stop at the
        // output object.
        DisplayOutput told;
        ASSERT_TRUE(driver->getOutputInfo("HDMI-1", told));
        EXPECT_EQ(told.width, 1280u) << "the driver keeps the timing for the connector";

        // A display that runs its mode keeps it: the saved timing is for idle connectors only.
        plug(MONITOR);
        ASSERT_TRUE(output->connected && output->enabled);
        ASSERT_EQ(output->width, 1920);
        // The file object was never told to listen to changes, so the file still holds 1280 x 720
        // and this load really offers a different timing.
        ASSERT_TRUE(file.loadFile());
        EXPECT_EQ(output->width, 1920);
        EXPECT_EQ(output->dotClock, 148500000);
        ASSERT_TRUE(driver->getOutputInfo("HDMI-1", told));
        EXPECT_EQ(told.width, 1920u);
    });
}

} // namespace
} // namespace tessarine::test

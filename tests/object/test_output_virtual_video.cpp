// An output kept up to date from the stand-in video driver, with real displays' EDIDs.
#include "device_test_support.h"
#include "drivers/driver_modules.h"
#include "glimvane/core/method.h"
#include "glimvane/core/video_driver.h"
#include "glimvane/edid/edid.h"
#include "glimvane/object/output.h"
#include "glimvane/timecode/register_timecode.h"

namespace tessarine::test {
namespace {

using Names = std::vector<std::string>;
using tessarine::testing::edidFile;

// Joins a driver loaded from its module to an output in a scene. A change in the driver runs the
// callback, which updates the output at once; listeners of the scene hear of it at the next tick.
class VirtualVideoOutputTest : public tessarine::testing::DriverModuleTest {
protected:
    void SetUp() override {
        DriverModuleTest::SetUp();
        // The types have to be registered before the scene and its outputs are made.
        registerObjects();
        registerTimecode();
        // The test knows the driver only as a VideoDriver; its own methods are reached by name
        // through its type information.
        driver = make<VideoDriver>("virtual_video", "VirtualVideoDriver");
        ASSERT_TRUE(driver);
        scene = std::make_unique<Scene>();
        ASSERT_TRUE(scene->addObject("/device/system/gpus/0"));
        ASSERT_TRUE(scene->addObject("/device/system/gpus/0/outputs/0", {{"name", Variant("HDMI-1")}}));
        output = dynamic_cast<Output*>(scene->findObject("/device/system/gpus/0/outputs/0"));
        ASSERT_NE(output, nullptr);
        // What a server host does: each change of a connector goes to the output of its name.
        driver->addOutputChangedCallback("HDMI-1",
                                         [this](const DisplayOutput& o) { output->update(o); });
        application.registerVideoDriver(driver);
    }
    // The application and the fixture both hold the driver. Both references are given up before
    // the base class takes down what SetUp of the base prepared.
    void TearDown() override {
        scene.reset();
        application.unregisterVideoDriver(driver.get());
        driver.reset();
        DriverModuleTest::TearDown();
    }

    // Plugs a display with this EDID into HDMI-1, and may be called again for the same connector.
    // A failed ASSERT leaves this helper but not the test that called it.
    void plug(const std::vector<unsigned char>& edid) {
        const MethodInfo* method = driver->getTypeInfo()->findMethod("addOutput");
        ASSERT_NE(method, nullptr);
        ASSERT_TRUE(method->invoke(driver.get(),
                                   std::vector<Variant>{Variant("HDMI-1"), Variant(edid)}));
    }

    Ref<VideoDriver> driver;
    std::unique_ptr<Scene> scene;
    Output* output = nullptr;
    TestApplication application;
};

TEST_F(VirtualVideoOutputTest, ADisplayPluggedInNamesItselfAndItsModes) {
    const std::vector<unsigned char> monitor = edidFile("Digital_AOC_AOC2200_21C1A349CD43.bin");
    // An unreadable file would otherwise show up as a display without an EDID.
    ASSERT_FALSE(monitor.empty());
    ChangeListener listener(*scene);
    // Clears away what building the scene left pending, so the later counts concern the plugged
    // display.
    scene->update();
    listener.records.clear();

    plug(monitor);
    // Product name and serial number as edid-decode reads them from the same file.
    EXPECT_EQ(output->product, "2200W");
    EXPECT_EQ(output->serialno, "MFGI6JA001695");
    EXPECT_TRUE(output->connected);
    EXPECT_EQ(output->edid, edidBytesToHex(std::string(monitor.begin(), monitor.end())));
    EXPECT_EQ(output->getSubconnector(), OutputType::HDMI);
    DisplayOutput reported;
    ASSERT_TRUE(driver->getOutputInfo("HDMI-1", reported));
    ASSERT_FALSE(reported.modelines.empty());
    // The expected keys come from the driver's own report, so the test checks that the output
    // passes them on in order, without fixing how they are spelled.
    Names keys;
    for (const DisplayModeline& mode : reported.modelines)
        keys.push_back(mode.key);
    EXPECT_EQ(output->supportedModes, keys);
    EXPECT_EQ(output->preferredModelineId, keys.front());
    // The display runs its preferred mode (the EDID's first detailed timing, 1080p60) and the
    // output tells its timing, as the outputs pages show it.
    EXPECT_TRUE(output->enabled);
    EXPECT_EQ(output->modelineId, keys.front());
    EXPECT_EQ(output->width, 1920);
    EXPECT_EQ(output->height, 1080);
    EXPECT_EQ(output->hTotal, 2200);
    EXPECT_EQ(output->vTotal, 1125);
    // The numbers belong together: 2200 x 1125 x 60 is 148500000, the dot clock in Hz.
    EXPECT_EQ(output->dotClock, 148500000);

    // The changes wait for the next tick of the scene; the first report of an output names
    // every property, since none was reported for it before.
    EXPECT_TRUE(listener.modified(output).empty());
    scene->update();
    EXPECT_EQ(listener.modified(output).size(), 35u);

    listener.records.clear();
    // The driver may report the connector again, but with equal values nothing is queued.
    plug(monitor);
    scene->update();
    EXPECT_TRUE(listener.modified(output).empty()) << "nothing changed";

    const MethodInfo* setConnected = driver->getTypeInfo()->findMethod("setConnected");
    ASSERT_TRUE(setConnected->invoke(driver.get(),
                                     std::vector<Variant>{Variant("HDMI-1"), Variant(false)}));
    scene->update();
    // Unplugged, the output runs no mode; what the display told of itself stays.
    EXPECT_EQ(listener.modified(output),
              (Names{"enabled", "connected", "width", "height", "hTotal", "vTotal", "hSyncPolarity",
                     "vSyncPolarity", "dotClock", "modelineId"}))
        << ::testing::PrintToString(listener.modified(output));
    EXPECT_EQ(output->width, 0);
    EXPECT_EQ(output->modelineId, "");
    EXPECT_EQ(output->product, "2200W");

    listener.records.clear();
    // No EDID is passed this time. The driver still has the one from before and can pick the
    // preferred mode from it.
    ASSERT_TRUE(
        setConnected->invoke(driver.get(), std::vector<Variant>{Variant("HDMI-1"), Variant(true)}));
    scene->update();
    EXPECT_EQ(output->modelineId, keys.front()) << "plugged back, the preferred mode runs again";
    EXPECT_EQ(output->width, 1920);
    EXPECT_EQ(output->dotClock, 148500000);
}

TEST_F(VirtualVideoOutputTest, OverridesAndModesGoThroughTheDriver) {
    plug(edidFile("Digital_AOC_AOC2200_21C1A349CD43.bin"));
    const std::vector<unsigned char> television =
        edidFile("Digital_Goldstar_GSM776F_C57E1B9521D8.bin");
    // The method takes the EDID as hex text, while plug passes raw bytes.
    const std::string text = edidBytesToHex(std::string(television.begin(), television.end()));
    application.runWith([&] {
        Variant result;
        // The request runs from the scene to the output, on to the driver of the running
        // application, and back through the callback. By the time the call returns, the output
        // already describes the other display.
        ASSERT_TRUE(scene->invokeMethod("/device/system/gpus/0/outputs/0/methods/setEdidOverride",
                                        {{"edid", Variant(text)},
                                         {"filename", Variant("tv.bin")},
                                         {"modelineId", Variant("")},
                                         {"maxLinkRate", Variant(false)}},
                                        result));
        EXPECT_TRUE(result.equals(Variant(true)));
        EXPECT_EQ(output->edidOverride, text);
        EXPECT_EQ(output->product, "LG ULTRAGEAR") << "the driver reports the EDID in force";

        // The list now comes from the television's EDID. at() throws on an empty list, which fails
        // the test instead of reading past the end.
        const std::string mode = output->supportedModes.at(0);
        ASSERT_TRUE(output->selectModeline(mode, false));
        EXPECT_EQ(output->modelineId, mode);
        EXPECT_TRUE(output->enabled);
        // The exact clock depends on which mode comes first, so it is enough that a timing is
        // running.
        EXPECT_GT(output->dotClock, 0);

        // The override lay over the EDID of the plugged display without replacing it, so after the
        // reset the monitor's name is back.
        ASSERT_TRUE(output->resetEdid());
        EXPECT_EQ(output->edidOverride, "");
        EXPECT_EQ(output->product, "2200W");
    });
}

} // namespace
} // namespace tessarine::test

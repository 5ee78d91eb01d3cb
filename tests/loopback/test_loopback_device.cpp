// The loopback server's device: displays with real EDIDs whose requests reach the stand-in
// video driver, and machine commands that never reach the machine.
#include "edid_text.h"
#include "loopback_fixture.h"

#include "glimvane/edid/edid.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace tessarine::test {
namespace {

std::string property(SceneReplica& replica, const std::string& path) {
    Variant value;
    if (!replica.scene().getProperty(path, value))
        return "<none>";
    if (value.type() == VariantType::String)
        return value.asString();
    Json json;
    return Json::fromVariant(value, json) ? json.toString(false) : "<no JSON>";
}

// --display gives the outputs displays of other EDIDs: the demo's, which conform (the decoder
// finds neither a failure nor a warning in them), so that nobody complains about its displays.
TEST_F(LoopbackServerTest, DisplaysOfOtherEdidsTakeThePlaceOfTheDefaultOnes) {
    const std::string folder = std::string(GLIM_TESTDATA_DIR) + "/edid/";
    const std::pair<const char*, const char*> displays[] = {
        {"HDMI-1", "Digital_Dell_DELA098_290211271D88.bin"},
        {"DP-1", "Digital_Dell_DELA1C4_9B5BA13454C1.bin"}};
    std::vector<std::string> arguments = server->samePorts();
    for (const auto& [output, file] : displays)
        arguments.insert(arguments.end(), {"--display", std::string(output) + "=" + folder + file});
    ASSERT_EQ(server->stop(), 0);
    start(arguments);
    ASSERT_FALSE(HasFatalFailure());

    SceneReplica replica;
    ASSERT_TRUE(replica.connect(server->linkPort()));
    const std::string outputs = "/device/system/gpus/0/outputs/";
    for (int i = 0; i < 2; ++i) {
        const std::string at = outputs + std::to_string(i) + "/properties/";
        SCOPED_TRACE(displays[i].first);
        EXPECT_EQ(property(replica, at + "name"), displays[i].first);
        const std::string edid = edidText(displays[i].second);
        EXPECT_EQ(property(replica, at + "edid"), edid);
        EDID decoder;
        ASSERT_TRUE(decoder.parse(std::string_view(edid)));
        EXPECT_EQ(decoder.failureCount(), 0);
        EXPECT_EQ(decoder.warningCount(), 0);
        EXPECT_EQ(property(replica, at + "product"), decoder.getProductName());
    }
    EXPECT_EQ(property(replica, outputs + "2/properties/name"), "<none>") << "only the two";
}

TEST_F(LoopbackServerTest, OutputsShowTheTestDisplaysAndTakeModeRequests) {
    SceneReplica replica;
    ASSERT_TRUE(replica.connect(server->linkPort()));
    const std::string outputs = "/device/system/gpus/0/outputs/";
    // Each display runs its preferred mode from the start, so that clients show a resolution
    // and a refresh rate: the monitor's first detailed timing, the DisplayPort display's
    // DisplayID timing marked preferred (as edid-decode reads both files).
    struct Display {
        const char* output;
        const char* file;
        const char* product;
        const char* subconnector;
        const char* width;
        const char* height;
        const char* dotClock;
        const char* hTotal;
        const char* vTotal;
    };
    const Display displays[] = {{"HDMI-1", "Digital_AOC_AOC2200_21C1A349CD43.bin", "2200W", "HDMI",
                                 "1920", "1080", "148500000", "2200", "1125"},
                                {"DP-1", "Digital_Goldstar_GSM776F_C57E1B9521D8.bin",
                                 "LG ULTRAGEAR", "DP", "2560", "1440", "699500000", "2720",
                                 "1559"}};
    for (int i = 0; i < 2; ++i) {
        const std::string at = outputs + std::to_string(i) + "/properties/";
        SCOPED_TRACE(displays[i].output);
        EXPECT_EQ(property(replica, at + "name"), displays[i].output);
        const std::string edid = edidText(displays[i].file);
        ASSERT_GT(edid.size(), 256u) << "the project's test data holds the display";
        EXPECT_EQ(property(replica, at + "edid"), edid);
        EXPECT_EQ(property(replica, at + "product"), displays[i].product);
        EXPECT_EQ(property(replica, at + "subconnector"), displays[i].subconnector);
        EXPECT_EQ(property(replica, at + "connected"), "true");
        EXPECT_EQ(property(replica, at + "enabled"), "true");
        const std::string preferred = property(replica, at + "preferredModelineId");
        EXPECT_NE(preferred, "");
        EXPECT_EQ(property(replica, at + "modelineId"), preferred);
        EXPECT_EQ(property(replica, at + "width"), displays[i].width);
        EXPECT_EQ(property(replica, at + "height"), displays[i].height);
        EXPECT_EQ(property(replica, at + "dotClock"), displays[i].dotClock);
        EXPECT_EQ(property(replica, at + "hTotal"), displays[i].hTotal);
        EXPECT_EQ(property(replica, at + "vTotal"), displays[i].vTotal);
    }

    // A mode chosen by a client goes through the output to the driver and comes back as the
    // output's new timing: the monitor's 720p60 (CEA, 74.25 MHz, 1650 by 750).
    Variant modes;
    ASSERT_TRUE(replica.scene().getProperty(outputs + "0/properties/supportedModes", modes));
    const std::vector<std::string> keys = modes.asStringArray();
    const std::string mode = "1280x720p@60";
    ASSERT_NE(std::find(keys.begin(), keys.end(), mode), keys.end())
        << ::testing::PrintToString(keys);
    ASSERT_TRUE(replica.send(R"({"op":"invoke","path":")" + outputs +
                             R"(0/methods/selectModeline","value":{"modelineId":")" + mode +
                             R"(","maxLinkRate":false}})"));
    EXPECT_EQ(replica.differenceFromServer(), "");
    EXPECT_EQ(property(replica, outputs + "0/properties/modelineId"), mode);
    EXPECT_EQ(property(replica, outputs + "0/properties/width"), "1280");
    EXPECT_EQ(property(replica, outputs + "0/properties/height"), "720");
    EXPECT_EQ(property(replica, outputs + "0/properties/dotClock"), "74250000");
    EXPECT_EQ(property(replica, outputs + "0/properties/enabled"), "true");
}

TEST_F(LoopbackServerTest, MachineCommandsAreRefusedAndToldNeverRun) {
    SceneReplica replica;
    ASSERT_TRUE(replica.connect(server->linkPort()));
    for (const char* method : {"shutdown", "reboot", "restart"})
        ASSERT_TRUE(replica.send(std::string(R"({"op":"invoke","path":"/device/system/methods/)") + method +
                                 R"(","value":{}})"));
    const std::string told = server->outputUntil("refused: systemctl restart glim-loopback-server\n");
    const auto shutdown = told.find("refused: shutdown -h now\n");
    const auto reboot = told.find("refused: reboot\n");
    EXPECT_NE(shutdown, std::string::npos) << told;
    EXPECT_NE(reboot, std::string::npos) << told;
    EXPECT_LT(shutdown, reboot);
    EXPECT_NE(told.find("refused: systemctl restart glim-loopback-server\n"), std::string::npos) << told;
    // The server kept serving and ends as asked.
    EXPECT_FALSE(replica.serverSave().empty());
    EXPECT_EQ(server->stop(), 0);
}

} // namespace
} // namespace tessarine::test

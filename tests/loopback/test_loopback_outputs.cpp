// The loopback server's outputs as the desktop program's output pages see them: lanes and
// link rates that the displays' EDIDs give, and the system object's reset of the output
// configuration, told on the link like any other change.
#include "edid_text.h"
#include "loopback_fixture.h"

#include "glimvane/edid/edid.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace tessarine::test {
namespace {

const std::string kOutputs = "/device/system/gpus/0/outputs/";
const std::string kHdmi = kOutputs + "0";
const std::string kDp = kOutputs + "1";

// The displays of the server (tools/loopback_server) and one television with a fixed rate link.
const std::string kMonitor = "Digital_AOC_AOC2200_21C1A349CD43.bin";
const std::string kTelevision = "Digital_GIGABYTE_GBT2800_B5472617F97F.bin";

class LoopbackOutputsTest : public LoopbackServerTest {
protected:
    void SetUp() override {
        LoopbackServerTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(replica.connect(server->linkPort()));
    }
    // A property of the replica as JSON text (strings unquoted).
    std::string property(const std::string& object, const std::string& name) {
        Variant value;
        if (!replica.scene().getProperty(object + "/properties/" + name, value))
            return "<none>";
        if (value.type() == VariantType::String)
            return value.asString();
        Json json;
        return Json::fromVariant(value, json) ? json.toString(false) : "<no JSON>";
    }
    // "lanes x rate" of the output's current and reported link.
    std::string link(const std::string& output) {
        return property(output, "currentLaneCount") + " x " + property(output, "currentLinkRate") + " of " +
               property(output, "reportedLaneCount") + " x " + property(output, "reportedLinkRate");
    }
    // Sends the operations and waits until the replica, kept by what the server tells, reads
    // as the server's scene.
    void change(const std::string& patch) {
        ASSERT_TRUE(replica.send(patch));
        ASSERT_EQ(replica.differenceFromServer(), "");
    }
    void selectMode(const std::string& output, const std::string& mode, bool maxLinkRate) {
        change(R"({"op":"invoke","path":")" + output + R"(/methods/selectModeline","value":{"modelineId":")" + mode +
               R"(","maxLinkRate":)" + (maxLinkRate ? "true" : "false") + "}}");
    }

    SceneReplica replica;
};

TEST_F(LoopbackOutputsTest, LanesAndLinkRatesComeFromTheDisplaysEdid) {
    // HDMI-1's monitor speaks TMDS (an HDMI vendor block, no HDMI Forum fixed rate link): its
    // EDID tells no lanes. DP-1's display is an EDID 1.4 DisplayPort sink whose fastest mode,
    // 2560x1440 at 180 Hz (768.5 MHz, 18.4 Gbit/s at 24 bits a pixel), needs HBR3 on 4 lanes
    // (4 x 8.1 Gbit/s less the 8b/10b coding: 25.9; HBR2 gives 17.3).
    EXPECT_EQ(link(kHdmi), "0 x 0 of 0 x 0");
    // Each display runs its preferred mode from the start: DP-1's 2560x1440 at 165 Hz (699.5
    // MHz, 16.8 Gbit/s) takes HBR2.
    EXPECT_EQ(link(kDp), "4 x 20 of 4 x 30");

    struct Case {
        std::string mode;
        bool maxLinkRate;
        std::string link;
    };
    const std::string preferred = property(kDp, "preferredModelineId");
    ASSERT_EQ(preferred.rfind("2560x1440", 0), 0u) << preferred;
    const Case cases[] = {
        // 148.5 MHz: 3.6 Gbit/s fit RBR (4 x 1.62 x 0.8 = 5.2).
        {"1920x1080p@60", false, "4 x 6 of 4 x 30"},
        // 2560x1440 at 144 or 165 Hz (604 or 700 MHz, up to 16.8 Gbit/s): HBR2.
        {preferred, false, "4 x 20 of 4 x 30"},
        // The fastest rate whatever the mode needs.
        {"1920x1080p@60", true, "4 x 30 of 4 x 30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode + (c.maxLinkRate ? " at the maximum link rate" : ""));
        selectMode(kDp, c.mode, c.maxLinkRate);
        EXPECT_EQ(property(kDp, "modelineId"), c.mode);
        EXPECT_EQ(property(kDp, "maxLinkRate"), c.maxLinkRate ? "true" : "false");
        EXPECT_EQ(link(kDp), c.link);
    }

    // A television with an HDMI Forum block: "3 and 6 Gbps per lane on 3 lanes, 6 Gbps on 4
    // lanes" (edid-decode). Its preferred 3840x2160 at 60 Hz (594 MHz, 14.3 Gbit/s) does not fit
    // 3 lanes at 3 Gbit/s less the 16b/18b coding (8.0) but fits 3 at 6 (16.0).
    const std::string television = edidText(kTelevision);
    ASSERT_GT(television.size(), 256u);
    change(R"({"op":"invoke","path":")" + kHdmi + R"(/methods/setEdidOverride","value":{"edid":")" + television +
           R"(","filename":"tv.bin","modelineId":"3840x2160p@60","maxLinkRate":false}})");
    EXPECT_EQ(property(kHdmi, "modelineId"), "3840x2160p@60");
    EXPECT_EQ(link(kHdmi), "3 x 600 of 4 x 600");
    // Its own display again: no lanes.
    change(R"({"op":"invoke","path":")" + kHdmi + R"(/methods/resetEdid","value":{}})");
    EXPECT_EQ(link(kHdmi), "0 x 0 of 0 x 0");
}

// Its own EDID back after an override, the output runs a mode its display lists: the one it ran
// when the display lists it too, else the display's preferred one.
TEST_F(LoopbackOutputsTest, TheDisplaysOwnEdidBackTheOutputRunsAModeTheDisplayLists) {
    const auto modes = [&](const std::string& output) {
        Variant value;
        replica.scene().getProperty(output + "/properties/supportedModes", value);
        return value.asStringArray();
    };
    const std::vector<std::string> monitorModes = modes(kHdmi);
    const std::string preferred = property(kHdmi, "preferredModelineId");
    ASSERT_EQ(preferred, "1920x1080p@60");
    const std::string television = edidText(kTelevision);
    struct Case {
        std::string mode;  // chosen under the override
        std::string after; // run once the display's EDID is back
    };
    const Case cases[] = {
        {"3840x2160p@60", preferred},
        {"1280x720p@60", "1280x720p@60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_EQ(std::count(monitorModes.begin(), monitorModes.end(), c.mode) > 0,
                  c.after == c.mode);
        change(R"({"op":"invoke","path":")" + kHdmi +
               R"(/methods/setEdidOverride","value":{"edid":")" + television +
               R"(","filename":"tv.bin","modelineId":")" + c.mode + R"(","maxLinkRate":false}})");
        ASSERT_EQ(property(kHdmi, "modelineId"), c.mode);
        change(R"({"op":"invoke","path":")" + kHdmi + R"(/methods/resetEdid","value":{}})");
        EXPECT_EQ(property(kHdmi, "edidOverride"), "");
        EXPECT_EQ(modes(kHdmi), monitorModes);
        EXPECT_EQ(property(kHdmi, "modelineId"), c.after);
        EXPECT_EQ(property(kHdmi, "width"), c.after.substr(0, c.after.find('x')));
    }
}

TEST_F(LoopbackOutputsTest, TheResetBringsTheDefaultsBackAndClientsSeeIt) {
    const std::string mappings = "/device/players/0/mappings/";
    const std::string television = edidText(kTelevision);
    // An operator's configuration: an EDID override, a mode at the maximum link rate, the
    // targets swapped, a view changed and coloured backgrounds.
    change(R"([{"op":"invoke","path":")" + kHdmi +
           R"(/methods/setEdidOverride","value":{"edid":")" + television +
           R"(","filename":"tv.bin","modelineId":"3840x2160p@60","maxLinkRate":true}},)"
           R"({"op":"invoke","path":")" +
           kDp +
           R"(/methods/selectModeline","value":{"modelineId":"1920x1080p@60",)"
           R"("maxLinkRate":true}},)"
           R"({"op":"replace","path":")" +
           mappings +
           R"(0/properties/target","value":"HDMI-1"},)"
           R"({"op":"replace","path":")" +
           mappings +
           R"(1/properties/target","value":"DP-1"},)"
           R"({"op":"replace","path":")" +
           mappings +
           R"(0/properties/view","value":"program"},)"
           R"({"op":"replace","path":")" +
           mappings +
           R"(0/properties/backgroundColor","value":[1,0,0,1]},)"
           R"({"op":"invoke","path":")" +
           mappings + R"(1/methods/selectBackgroundColor","value":{"color":"#00ff00"}}])");
    ASSERT_EQ(property(kHdmi, "edidOverrideFilename"), "tv.bin");
    ASSERT_EQ(property(mappings + "0", "target"), "HDMI-1");

    change(R"({"op":"invoke","path":"/device/system/methods/resetOutputConfiguration","value":{}})");
    // Each output its display's own EDID and preferred mode, at the automatic link rate.
    EXPECT_EQ(property(kHdmi, "edid"), edidText(kMonitor));
    EXPECT_EQ(property(kHdmi, "edidOverride"), "");
    EXPECT_EQ(property(kHdmi, "edidOverrideFilename"), "");
    for (const std::string& output : {kHdmi, kDp}) {
        SCOPED_TRACE(output);
        EXPECT_NE(property(output, "preferredModelineId"), "");
        EXPECT_EQ(property(output, "modelineId"), property(output, "preferredModelineId"));
        EXPECT_EQ(property(output, "maxLinkRate"), "false");
    }
    EXPECT_EQ(link(kDp), "4 x 20 of 4 x 30");
    // The mappings as the device came, the first the preview (as clients read it): preview
    // on DP-1, program on HDMI-1, on opaque black.
    EXPECT_EQ(property(mappings + "0", "target"), "DP-1");
    EXPECT_EQ(property(mappings + "0", "view"), "preview");
    EXPECT_EQ(property(mappings + "1", "target"), "HDMI-1");
    EXPECT_EQ(property(mappings + "1", "view"), "program");
    EXPECT_EQ(property(mappings + "0", "backgroundColor"), "[0,0,0,1]");
    EXPECT_EQ(property(mappings + "1", "backgroundColor"), "[0,0,0,1]");
}

} // namespace
} // namespace tessarine::test

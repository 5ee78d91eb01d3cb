// The video driver base, and the virtual video driver module through it.
#include "driver_modules.h"

#include "glimvane/core/method.h"
#include "glimvane/core/renderer.h"
#include "glimvane/core/video_driver.h"
#include "glimvane/edid/edid.h"
#include "glimvane/time/synchronizable_clock.h"
#include "support/idle_video_driver.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <random>
#include <set>

namespace tessarine::testing {
namespace {

using test::LogCapture;

// A driver whose outputs the test sets directly.
class ListedOutputsDriver : public test::IdleVideoDriver {
public:
    // Appends without looking for an entry of the same name, which is how a test builds a list
    // with duplicates. It changes the list only and sends no change notification itself.
    void add(const std::string& name, bool connected, bool enabled) {
        DisplayOutput output;
        output.name = name;
        output.connected = connected;
        output.enabled = enabled;
        outputs.push_back(output);
    }
    // Takes a plain pointer to a renderer the test owns; it has to stay alive for as long as the
    // driver is asked to render or swap.
    void setRenderer(IRenderer* r) { renderer = r; }
    // Hands out the driver's own entry, not a copy, so a test can plant a state and see whether
    // the driver overwrites it. The index must be below the number of outputs added.
    DisplayOutput& at(size_t i) { return outputs[i]; }
};

// Only the name is filled in, which is enough for notifications because callbacks are chosen by
// output name.
DisplayOutput named(const std::string& name) {
    DisplayOutput output;
    output.name = name;
    return output;
}

// The DP-1 callback is registered between the two for HDMI-1, so the expected list shows that
// order is kept per output and that other names are skipped. The change of HDMI-2, which nobody
// registered for, must add nothing.
TEST(VideoDriverBase, CallbacksOfAnOutputRunInRegistrationOrder) {
    ListedOutputsDriver driver;
    std::vector<std::string> calls;
    driver.addOutputChangedCallback("", [&](const DisplayOutput&) { calls.push_back("empty"); });
    driver.addOutputChangedCallback("HDMI-1", [&](const DisplayOutput& o) {
        calls.push_back("first " + o.name);
    });
    driver.addOutputChangedCallback("DP-1", [&](const DisplayOutput&) { calls.push_back("dp"); });
    driver.addOutputChangedCallback("HDMI-1", [&](const DisplayOutput&) {
        calls.push_back("second");
    });
    driver.onOutputChanged(named("HDMI-1"));
    driver.onOutputChanged(named("HDMI-2"));
    driver.onOutputChanged(named(""));
    EXPECT_EQ(calls, (std::vector<std::string>{"first HDMI-1", "second"}));
}

TEST(VideoDriverBase, CallbacksChangingTheListApplyFromTheNextNotification) {
    ListedOutputsDriver driver;
    int first = 0;
    int second = 0;
    int added = 0;
    // Changes the callback list from inside a delivery, in a set order: it adds one callback, then
    // clears the list, the new one included.
    driver.addOutputChangedCallback("HDMI-1", [&](const DisplayOutput&) {
        ++first;
        driver.addOutputChangedCallback("HDMI-1", [&](const DisplayOutput&) { ++added; });
        driver.clearOutputChangedCallbacks();
    });
    driver.addOutputChangedCallback("HDMI-1", [&](const DisplayOutput&) { ++second; });
    // The set of callbacks to run is fixed when a delivery starts: the second one still runs
    // although the list is already empty, and the one added on the way does not. A delivery that
    // walked the live list would fail here, or read removed entries.
    driver.onOutputChanged(named("HDMI-1"));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1) << "the delivery goes on after the list was cleared";
    EXPECT_EQ(added, 0);
    // The clear came after the add, so nothing is left to call: the counts stay at 1 + 1 + 0 = 2.
    driver.onOutputChanged(named("HDMI-1"));
    EXPECT_EQ(first + second + added, 2) << "the next delivery calls none";
}

// The list holds HDMI-1 twice, at index 0 (connected) and index 2 (not connected), so the lookups
// show which of two equal names wins.
TEST(VideoDriverBase, OutputLookups) {
    ListedOutputsDriver driver;
    driver.add("HDMI-1", true, true);
    driver.add("DP-1", false, true);
    driver.add("HDMI-1", false, false);
    // Names come back in list order with duplicates kept, whether or not an output is connected or
    // enabled.
    EXPECT_EQ(driver.getOutputNames(), (std::vector<std::string>{"HDMI-1", "DP-1", "HDMI-1"}));
    EXPECT_EQ(driver.findOutputIndex("DP-1"), 1);
    // The first match wins, index 0 and not 2. The comparison is case-sensitive, and a name that
    // is not found gives -1.
    EXPECT_EQ(driver.findOutputIndex("HDMI-1"), 0);
    EXPECT_EQ(driver.findOutputIndex("hdmi-1"), -1);
    // A failed lookup must leave the caller's structure as it was; the name set here would show a
    // stray write.
    DisplayOutput info = named("untouched");
    EXPECT_FALSE(driver.getOutputInfo("VGA-1", info));
    EXPECT_EQ(info.name, "untouched");
    ASSERT_TRUE(driver.getOutputInfo("HDMI-1", info));
    // Connected is true only in the first HDMI-1 entry, so this also shows which of the two was
    // copied.
    EXPECT_TRUE(info.connected);
}

// Covers the three outcomes of initializeOutput: an output that is connected and enabled is left
// alone and reported as success, one that lacks either flag takes the given timings, and an
// unknown name fails.
TEST(VideoDriverBase, InitializingOutputs) {
    ListedOutputsDriver driver;
    driver.add("HDMI-1", true, true);
    driver.add("DP-1", false, true);
    // Differs from the 1920 requested below, so an unwanted overwrite would be seen.
    driver.at(0).width = 3840;
    LogCapture log(LogLevel::INFO);
    EXPECT_TRUE(driver.initializeOutput("HDMI-1", 1920, 1080, 148500000, 2200, 1125));
    EXPECT_EQ(driver.at(0).width, 3840u) << "an active output keeps its state";
    EXPECT_TRUE(log.messages().empty());

    // Enabled alone does not make an output active: DP-1 is not connected, so the timings are
    // applied and logged. They describe a 60 Hz mode: 148500000 / (2200 x 1125) = 60.
    EXPECT_TRUE(driver.initializeOutput("DP-1", 1920, 1080, 148500000, 2200, 1125));
    EXPECT_EQ(log.messagesAt(LogLevel::INFO),
              std::vector<std::string>{"Initializing output DP-1 (c = no, e = yes) with 1920 x 1080"});
    EXPECT_EQ(driver.at(1).width, 1920u);
    EXPECT_EQ(driver.at(1).height, 1080u);
    EXPECT_EQ(driver.at(1).dotClock, 148500000u);
    EXPECT_EQ(driver.at(1).hTotal, 2200);
    EXPECT_EQ(driver.at(1).vTotal, 1125);
    EXPECT_FALSE(driver.initializeOutput("VGA-1", 640, 480, 25175000, 800, 525));
}

// Keeps the driver pointer of each render call, so the test can check that the driver passes
// itself and not just that a call was made.
class CountingRenderer : public IRenderer {
public:
    void render(VideoDriver* driver) override { rendered.push_back(driver); }
    void afterSwap() override { ++swaps; }
    std::vector<VideoDriver*> rendered;
    int swaps = 0;
};

TEST(VideoDriverBase, RenderingGoesThroughTheRendererWhenThereIsOne) {
    ListedOutputsDriver driver;
    // With no renderer set, both calls must simply return. The counts of one at the end also show
    // that these early calls are not made up for later.
    driver.render();
    driver.afterSwapCallback();
    CountingRenderer renderer;
    driver.setRenderer(&renderer);
    driver.render();
    driver.afterSwapCallback();
    EXPECT_EQ(renderer.rendered, std::vector<VideoDriver*>{&driver});
    EXPECT_EQ(renderer.swaps, 1);
}

// The virtual video driver, loaded by name like any module.
class VirtualVideoTest : public DriverModuleTest {
protected:
    // A failed assertion here makes the test framework skip the test body, so the tests can use
    // the driver without checking it again.
    void SetUp() override {
        DriverModuleTest::SetUp();
        driver = make<VideoDriver>("virtual_video", "VirtualVideoDriver");
        ASSERT_TRUE(driver);
    }
    // The reference goes first, because the object's code lives in the loaded module and the
    // object should not outlast the base class's teardown.
    void TearDown() override {
        driver.reset();
        DriverModuleTest::TearDown();
    }

    // The method is not reached through the VideoDriver interface but looked up by name in the
    // type information, as are setConnected and its arguments below. Adding a name that already
    // exists gives that output the new EDID, which the tests that reuse OUT-1 rely on. A failed
    // assertion leaves only this helper, not the calling test.
    void addOutput(const std::string& name, const std::vector<unsigned char>& edid) {
        const MethodInfo* method = driver->getTypeInfo()->findMethod("addOutput");
        ASSERT_NE(method, nullptr);
        ASSERT_TRUE(method->invoke(driver.get(), std::vector<Variant>{Variant(name), Variant(edid)}));
    }

    // Each report is stored as a copy, so an entry keeps the state of its moment while the output
    // changes further. It can be called before the output exists; calling it after addOutput keeps
    // the plugging report out of the count.
    void watch(const std::string& output) {
        driver->addOutputChangedCallback(output, [this](const DisplayOutput& o) {
            changes.push_back(o);
        });
    }

    // Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value. For
    // an unknown output the failure is recorded and a default description comes back.
    DisplayOutput info(const std::string& name) {
        DisplayOutput out;
        EXPECT_TRUE(driver->getOutputInfo(name, out));
        return out;
    }

    // Decodes the EDID without the driver, as the reference to compare with. The two lists of the
    // decoder are joined first-then-second, and that order matters, since the driver's list is
    // compared with it index by index.
    static std::vector<DisplayModeline> decodedModes(const std::vector<unsigned char>& edid) {
        EDID decoder;
        EXPECT_TRUE(decoder.parse(edid));
        EdidModelines modes = decoder.getModelines();
        modes.first.insert(modes.first.end(), modes.second.begin(), modes.second.end());
        return modes.first;
    }

    Ref<VideoDriver> driver;
    // Reports in order of arrival, the latest at the back.
    std::vector<DisplayOutput> changes;
    // Describes an HDMI display without fixed rate lanes, while the other one describes a
    // DisplayPort link; their differing modes and links make a swap of EDIDs visible.
    const std::vector<unsigned char> monitor = edidFile("Digital_AOC_AOC2200_21C1A349CD43.bin");
    const std::vector<unsigned char> television =
        edidFile("Digital_Goldstar_GSM776F_C57E1B9521D8.bin");
};

TEST_F(VirtualVideoTest, OutputsTakeTheirModesFromTheEdid) {
    ASSERT_FALSE(monitor.empty());
    // Watching starts before the output is added, so that the report sent for the plugging itself
    // is caught.
    watch("HDMI-1");
    addOutput("HDMI-1", monitor);
    // An empty EDID stands for an output with no display attached.
    addOutput("DP-1", {});
    EXPECT_EQ(driver->getOutputNames(), (std::vector<std::string>{"HDMI-1", "DP-1"}));
    Variant names;
    ASSERT_TRUE(driver->getProperty("outputs", names));
    EXPECT_EQ(names.asString(), "HDMI-1,DP-1");

    const DisplayOutput hdmi = info("HDMI-1");
    EXPECT_TRUE(hdmi.connected);
    EXPECT_EQ(hdmi.subconnector, OutputType::HDMI);
    // The EDID is held as a string of raw bytes that may contain zeros, so the expected value is
    // built from iterators and not from a C string.
    EXPECT_EQ(hdmi.edid, std::string(monitor.begin(), monitor.end()));
    const auto expected = decodedModes(monitor);
    ASSERT_EQ(hdmi.modelines.size(), expected.size());
    ASSERT_FALSE(expected.empty());
    // Equal sizes and a list that is not empty were asserted first, so the indexing is in range
    // and the loop really compares something. Mode ids count from 1 in list order, which leaves 0
    // free to mean that there is no preferred mode.
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(hdmi.modelines[i].key, expected[i].key);
        EXPECT_EQ(hdmi.modelines[i].toString(), expected[i].toString());
        EXPECT_EQ(hdmi.modelines[i].id, i + 1);
    }
    EXPECT_NE(hdmi.preferredMode, 0u);
    // One report only, already carrying the modes; adding DP-1 does not reach the callback of
    // HDMI-1.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].modelines.size(), expected.size());

    const DisplayOutput dp = info("DP-1");
    EXPECT_FALSE(dp.connected);
    EXPECT_TRUE(dp.modelines.empty());
    // With no EDID to read, the connector type can only come from the output's name.
    EXPECT_EQ(dp.subconnector, OutputType::DP);
    EXPECT_FALSE(dp.enabled) << "no display, no mode";
    EXPECT_EQ(dp.modelineId, "");
    EXPECT_EQ(dp.width, 0u);
    EXPECT_EQ(dp.dotClock, 0u);
}

// A display plugged in runs its preferred mode at once, as a machine's display does, and
// reports it with its first description: the timings edid-decode reads as preferred in each
// file (tests/edid/data/edid_expectations.json): the first detailed timing of the AOC and of
// the GIGABYTE display, the DisplayID timing marked preferred of the LG display, whose first
// detailed timing does not hold its preferred rate. Unplugged, the output runs nothing; plugged
// back, the preferred mode runs again, whatever ran before.
TEST_F(VirtualVideoTest, APluggedDisplayRunsItsPreferredMode) {
    struct Case {
        const char* file;
        uint32_t width, height;
        int32_t hTotal, vTotal;
        uint64_t clock;
        int32_t hSync, vSync;
    };
    // The refresh rate follows from clock / (hTotal x vTotal): 148500000 / (2200 x 1125) = 60 Hz,
    // 699500000 / (2720 x 1559) = about 165 Hz, 594000000 / (4400 x 2250) = 60 Hz.
    const Case cases[] = {
        {"Digital_AOC_AOC2200_21C1A349CD43.bin", 1920, 1080, 2200, 1125, 148500000, 1, 1},
        {"Digital_Goldstar_GSM776F_C57E1B9521D8.bin", 2560, 1440, 2720, 1559, 699500000, 1, -1},
        {"Digital_GIGABYTE_GBT2800_B5472617F97F.bin", 3840, 2160, 4400, 2250, 594000000, 1, -1},
    };
    const MethodInfo* setConnected = driver->getTypeInfo()->findMethod("setConnected");
    ASSERT_NE(setConnected, nullptr);
    watch("OUT-1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Run on the report as well as on the stored description, since both must show the same
        // state. It also requires the preferred mode to be the first in the list. The ASSERT
        // inside ends only the lambda.
        const auto running = [&](const DisplayOutput& o) {
            EXPECT_TRUE(o.enabled);
            ASSERT_FALSE(o.modelines.empty());
            EXPECT_NE(o.preferredMode, 0u);
            EXPECT_EQ(o.modelineId, o.modelines.front().key);
            EXPECT_EQ(o.width, c.width);
            EXPECT_EQ(o.height, c.height);
            EXPECT_EQ(o.hTotal, c.hTotal);
            EXPECT_EQ(o.vTotal, c.vTotal);
            EXPECT_EQ(o.dotClock, c.clock);
            EXPECT_EQ(o.hSyncPolarity, c.hSync);
            EXPECT_EQ(o.vSyncPolarity, c.vSync);
            EXPECT_EQ(o.interlaced, 0);
            EXPECT_FALSE(o.maxLinkRate);
        };
        // The callback is registered once for the whole loop, so the reports of the previous
        // display have to be dropped before counting.
        changes.clear();
        addOutput("OUT-1", edidFile(c.file));
        ASSERT_EQ(changes.size(), 1u);
        running(changes.back());
        running(info("OUT-1"));

        // Another mode, then the display leaves.
        const DisplayModeline other = info("OUT-1").modelines.back();
        // Guards the premise: if the last mode were the preferred one, the return to the preferred
        // mode after plugging back would prove nothing.
        ASSERT_NE(other.key, info("OUT-1").modelineId);
        // Asking for the maximum link rate sets the flag that the unplugged state and the
        // replugged state must both show as cleared.
        ASSERT_TRUE(driver->selectModeline("OUT-1", other.key, true));
        ASSERT_TRUE(setConnected->invoke(driver.get(),
                                         std::vector<Variant>{Variant("OUT-1"), Variant(false)}));
        const DisplayOutput off = changes.back();
        EXPECT_FALSE(off.connected);
        EXPECT_FALSE(off.enabled);
        EXPECT_EQ(off.modelineId, "");
        EXPECT_EQ(off.width, 0u);
        EXPECT_EQ(off.height, 0u);
        EXPECT_EQ(off.dotClock, 0u);
        EXPECT_EQ(off.hTotal, 0);
        EXPECT_EQ(off.vTotal, 0);
        EXPECT_FALSE(off.maxLinkRate);
        EXPECT_EQ(off.currentLaneCount, 0);
        EXPECT_FALSE(off.modelines.empty()) << "the display's modes stay known";

        // No EDID is passed here, so the driver has to bring the mode back from what it kept while
        // the display was unplugged.
        ASSERT_TRUE(setConnected->invoke(driver.get(),
                                         std::vector<Variant>{Variant("OUT-1"), Variant(true)}));
        EXPECT_TRUE(changes.back().connected);
        running(changes.back());
        running(info("OUT-1"));
    }
}

TEST_F(VirtualVideoTest, SelectingAModeSetsTheOutputAndReportsIt) {
    // Added before watching, so the single report expected below is the one of the selection.
    addOutput("HDMI-1", monitor);
    watch("HDMI-1");
    // The last mode of the list, because the first is the preferred one and already runs after
    // plugging.
    const DisplayModeline mode = info("HDMI-1").modelines.back();
    EXPECT_TRUE(driver->selectModeline("HDMI-1", mode.key, false));
    const DisplayOutput output = info("HDMI-1");
    EXPECT_TRUE(output.enabled);
    EXPECT_EQ(output.modelineId, mode.key);
    EXPECT_EQ(output.width, mode.hdisplay);
    EXPECT_EQ(output.height, mode.vdisplay);
    EXPECT_EQ(output.dotClock, mode.clock);
    EXPECT_EQ(output.hTotal, int32_t(mode.htotal));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].modelineId, mode.key);

    // Unknown modes and outputs are refused without a report.
    EXPECT_FALSE(driver->selectModeline("HDMI-1", "1x1p@1", false));
    EXPECT_FALSE(driver->selectModeline("HDMI-9", mode.key, false));
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(VirtualVideoTest, EdidOverridesAreKeptAndReset) {
    addOutput("HDMI-1", monitor);
    watch("HDMI-1");
    const std::string other(television.begin(), television.end());
    ASSERT_TRUE(driver->setEdidOverride("HDMI-1", other, true));
    EXPECT_EQ(info("HDMI-1").edid, other);
    // The mode list must be decoded again from the override, not just the bytes swapped.
    EXPECT_EQ(info("HDMI-1").modelines.size(), decodedModes(television).size());
    // A second override still resets to the display's own EDID.
    ASSERT_TRUE(driver->setEdidOverride("HDMI-1", other, false));
    // One reset undoes both overrides. Had the second override saved the EDID in use at that time,
    // this would give back the first override.
    EXPECT_TRUE(driver->resetEdid("HDMI-1"));
    EXPECT_EQ(info("HDMI-1").edid, std::string(monitor.begin(), monitor.end()));
    EXPECT_EQ(info("HDMI-1").modelines.size(), decodedModes(monitor).size());
    // Two overrides and one reset; the second override is reported although its bytes equal the
    // first.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].edid, other);
    EXPECT_EQ(changes[2].edid, std::string(monitor.begin(), monitor.end()));

    EXPECT_TRUE(driver->resetEdid("HDMI-1")) << "nothing to reset";
    EXPECT_EQ(changes.size(), 3u);
    EXPECT_FALSE(driver->setEdidOverride("HDMI-1", "", false));
    EXPECT_FALSE(driver->setEdidOverride("HDMI-1", "not an edid", false));
    EXPECT_FALSE(driver->setEdidOverride("DP-7", other, false));
    EXPECT_FALSE(driver->resetEdid("DP-7"));
    // A refused override must not be applied even in part.
    EXPECT_EQ(info("HDMI-1").edid, std::string(monitor.begin(), monitor.end()));
}

TEST_F(VirtualVideoTest, UnpluggingAndInitializing) {
    addOutput("HDMI-1", monitor);
    watch("HDMI-1");
    const DisplayModeline mode = info("HDMI-1").modelines.front();
    ASSERT_TRUE(driver->selectModeline("HDMI-1", mode.key, false));
    const MethodInfo* setConnected = driver->getTypeInfo()->findMethod("setConnected");
    ASSERT_NE(setConnected, nullptr);
    ASSERT_TRUE(setConnected->invoke(driver.get(), std::vector<Variant>{Variant("HDMI-1"), Variant(false)}));
    // The first report is the mode selection, the second the unplugging.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_FALSE(changes[1].connected);
    EXPECT_FALSE(changes[1].enabled);
    EXPECT_EQ(changes[1].width, 0u);
    // The mode is still known, but an output without a display refuses to run it.
    EXPECT_FALSE(driver->selectModeline("HDMI-1", mode.key, false));

    LogCapture log(LogLevel::INFO);
    // Unlike selectModeline, this works on an unplugged output and sets the timings it is given;
    // 1650 x 750 x 60 = 74250000.
    EXPECT_TRUE(driver->initializeOutput("HDMI-1", 1280, 720, 74250000, 1650, 750));
    EXPECT_TRUE(log.contains("Initializing output HDMI-1 (c = no, e = no) with 1280 x 720"));
    EXPECT_EQ(info("HDMI-1").width, 1280u);
}

// The base block of edid with one extension block of its own after it; both checksums right.
std::vector<unsigned char> withExtension(std::vector<unsigned char> edid, std::vector<unsigned char> extension) {
    // Cuts off the extensions the EDID came with; byte 126 then announces the single new one. Both
    // parameters are copies, so the caller's data stays whole.
    edid.resize(128);
    edid[126] = 1;
    extension.resize(128);
    // The 128 bytes of a block must add up to a multiple of 256, and the last byte makes up the
    // difference: a sum of 1000 leaves 232, so the byte is 24 and the total 1024. A remainder of 0
    // gives 256, which the cast turns into 0. This has to run after byte 126 is set, since that
    // byte is part of the sum.
    for (std::vector<unsigned char>* block : {&edid, &extension}) {
        unsigned sum = 0;
        for (size_t i = 0; i < 127; ++i)
            sum += (*block)[i];
        (*block)[127] = static_cast<unsigned char>(256 - sum % 256);
    }
    edid.insert(edid.end(), extension.begin(), extension.end());
    return edid;
}

// A DisplayID extension holding one Display Interface Data Block: interface type and lanes,
// then the interface's version.
std::vector<unsigned char> displayIdInterface(unsigned char typeAndLanes, unsigned char version) {
    std::vector<unsigned char> block{0x70, 0x12, 13, 0x00, 0x00, 0x0F, 0x00, 10, typeAndLanes, version};
    // Five header bytes and the 13 payload bytes announced in the third byte: a data block header
    // of 3 and its 10 bytes of content, zero after the first two.
    block.resize(5 + 13);
    unsigned sum = 0;
    // The section has a checksum of its own, which leaves out the leading extension tag. For 0xA2
    // and 0x12 the sum is 236, so the byte added is 20. The checksum of the surrounding 128-byte
    // block is set by withExtension.
    for (size_t i = 1; i < block.size(); ++i)
        sum += block[i];
    block.push_back(static_cast<unsigned char>(256 - sum % 256));
    return block;
}

// Reads as the current link, then the link the display reports. DisplayPort rates are in units of
// 0.27 Gbit/s per lane (6 is 1.62, 10 is 2.7, 20 is 5.4, 30 is 8.1); HDMI fixed rates are in
// hundredths of a Gbit/s, so 600 is 6.
std::string linkOf(const DisplayOutput& output) {
    return std::to_string(output.currentLaneCount) + " x " + std::to_string(output.currentLinkRate) + " of " +
           std::to_string(output.reportedLaneCount) + " x " + std::to_string(output.reportedLinkRate);
}

TEST_F(VirtualVideoTest, OutputsReportTheLinkTheirEdidDescribes) {
    struct Case {
        const char* what;
        std::vector<unsigned char> edid;
        // The current link is the one of the preferred mode, which runs once plugged.
        const char* link;
    };
    const Case cases[] = {
        // TMDS only (an HDMI vendor block): no lanes to tell.
        {"HDMI over TMDS", monitor, "0 x 0 of 0 x 0"},
        // EDID 1.4 DisplayPort; its fastest mode (768.5 MHz) needs HBR3 on 4 lanes, its
        // preferred 2560x1440 at 165 Hz (699.5 MHz, 16.8 Gbit/s) HBR2 (4 x 5.4 x 0.8 = 17.3).
        {"DisplayPort", television, "4 x 20 of 4 x 30"},
        // HDMI Forum block, Max_FRL_Rate 3: 6 Gbit/s on 4 lanes at most; its preferred
        // 3840x2160 at 60 Hz (594 MHz, 14.3 Gbit/s) fits 3 lanes at 6 (16.0 after 16b/18b).
        {"HDMI fixed rate link", edidFile("Digital_GIGABYTE_GBT2800_B5472617F97F.bin"),
         "3 x 600 of 4 x 600"},
        // A DisplayID Display Interface block: DisplayPort (type 0xA) on 2 lanes, version 1.2.
        // The monitor's 1080p60 (3.6 Gbit/s) needs HBR on 2 lanes (4.3), RBR on 4 (5.2).
        {"DisplayID DisplayPort 1.2", withExtension(monitor, displayIdInterface(0xA2, 0x12)),
         "2 x 10 of 2 x 20"},
        {"DisplayID DisplayPort 1.4", withExtension(monitor, displayIdInterface(0xA4, 0x14)),
         "4 x 6 of 4 x 30"},
        // The same block of another interface (HDMI-A, 7) says nothing of lanes here.
        {"DisplayID HDMI", withExtension(monitor, displayIdInterface(0x73, 0x14)),
         "0 x 0 of 0 x 0"},
        // Extension bytes that are no data blocks at all are read without harm.
        {"garbage", withExtension(monitor, std::vector<unsigned char>(127, 0xFF)),
         "0 x 0 of 0 x 0"},
        {"garbage DisplayID",
         withExtension(monitor,
                       std::vector<unsigned char>{0x70, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0, 0xFF}),
         "0 x 0 of 0 x 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty EDID would mean no display and could match an expected link of zeros for the
        // wrong reason.
        ASSERT_FALSE(c.edid.empty());
        addOutput("OUT-1", c.edid);
        EXPECT_EQ(linkOf(info("OUT-1")), c.link);
    }

    // The mode in use takes the slowest rate that carries it at 24 bits a pixel, or the
    // fastest when asked.
    addOutput("DP-1", television);
    struct Mode {
        uint64_t clock;
        bool maxLinkRate;
        const char* link;
    };
    // At 24 bits a pixel the clocks need 3.6, 5.8, 11.9 and 18.4 Gbit/s. Four lanes carry 5.2,
    // 8.6, 17.3 and 25.9 at rates 6, 10, 20 and 30 after the 8b/10b coding, so each clock lands
    // one step higher. The last case repeats the slowest clock to show that the flag alone raises
    // the rate.
    for (const Mode& m : {Mode{148500000, false, "4 x 6 of 4 x 30"}, Mode{241500000, false, "4 x 10 of 4 x 30"},
                          Mode{497750000, false, "4 x 20 of 4 x 30"}, Mode{768500000, false, "4 x 30 of 4 x 30"},
                          Mode{148500000, true, "4 x 30 of 4 x 30"}}) {
        SCOPED_TRACE(std::to_string(m.clock) + (m.maxLinkRate ? " at the maximum rate" : ""));
        // A named copy, because info returns a temporary and the iterator found below must point
        // into a list that still exists.
        const auto modes = info("DP-1").modelines;
        const auto mode = std::find_if(modes.begin(), modes.end(), [&](const DisplayModeline& l) { return l.clock == m.clock; });
        ASSERT_NE(mode, modes.end());
        ASSERT_TRUE(driver->selectModeline("DP-1", mode->key, m.maxLinkRate));
        EXPECT_EQ(info("DP-1").maxLinkRate, m.maxLinkRate);
        EXPECT_EQ(linkOf(info("DP-1")), m.link);
    }
    // Unplugged, the link is down.
    const MethodInfo* setConnected = driver->getTypeInfo()->findMethod("setConnected");
    ASSERT_TRUE(setConnected->invoke(driver.get(), std::vector<Variant>{Variant("DP-1"), Variant(false)}));
    // The reported link goes to zero too, although the modes of an unplugged display stay known.
    EXPECT_EQ(linkOf(info("DP-1")), "0 x 0 of 0 x 0");
}

// Every display of the test data, and random extension blocks behind a real base block (as
// clients may send them as overrides), give a link an output can have.
TEST_F(VirtualVideoTest, AnyEdidGivesALinkOfKnownLanesAndRates) {
    const std::set<int32_t> lanes{0, 1, 2, 3, 4};
    // The DisplayPort rates and the HDMI fixed rates in the units of linkOf; 0 means no link.
    const std::set<int32_t> rates{0, 6, 10, 20, 30, 300, 600, 800, 1000, 1200};
    std::vector<std::vector<unsigned char>> edids;
    // The directory order is unspecified, so the index printed on a failure may name a different
    // file on another machine; the generated blocks come after the files.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(GLIM_TESTDATA_DIR) + "/edid"))
        if (entry.path().extension() == ".bin")
            edids.push_back(edidFile(entry.path().filename().string()));
    // Catches a wrong or incomplete data directory, which would otherwise leave little to test.
    ASSERT_GT(edids.size(), 300u);
    // The seed is fixed and the generator's sequence is set by the standard, so a failing block
    // comes back on the next run.
    std::mt19937 random(20261214);
    // The first byte cycles through three choices: 0x02, 0x70 and the random byte itself, about
    // 667 blocks each. withExtension then corrects the checksums, so a block is not passed over
    // merely for a bad one.
    for (int i = 0; i < 2000; ++i) {
        std::vector<unsigned char> extension(128);
        for (unsigned char& byte : extension)
            byte = static_cast<unsigned char>(random());
        // Mostly blocks that claim to be CTA-861 or DisplayID, so that their walks run.
        extension[0] = std::array<unsigned char, 3>{0x02, 0x70, extension[0]}[i % 3];
        edids.push_back(withExtension(monitor, extension));
    }
    int linked = 0;
    for (size_t i = 0; i < edids.size(); ++i) {
        addOutput("OUT-1", edids[i]);
        DisplayOutput output = info("OUT-1");
        // An EDID may yield no mode, and then only the link after plugging is checked. Otherwise
        // odd indexes ask for the maximum rate and even ones do not, so both ways of choosing a
        // rate are used.
        if (!output.modelines.empty())
            ASSERT_TRUE(driver->selectModeline("OUT-1", output.modelines.front().key, i % 2 == 1));
        // Read again, because the earlier copy does not follow the selection.
        output = info("OUT-1");
        for (const int32_t count : {output.reportedLaneCount, output.currentLaneCount})
            ASSERT_TRUE(lanes.count(count)) << i << ": " << linkOf(output);
        for (const int32_t rate : {output.reportedLinkRate, output.currentLinkRate})
            ASSERT_TRUE(rates.count(rate)) << i << ": " << linkOf(output);
        // Adds 1 for each EDID that reports lanes. Without the minimum checked after the loop, a
        // driver that answered zero throughout would pass.
        linked += output.reportedLaneCount > 0;
    }
    EXPECT_GT(linked, 50) << "DisplayPort displays and HDMI fixed rate links are common";
}

TEST_F(VirtualVideoTest, ClockRunsOnTheMonotonicClock) {
    SynchronizableClock* clock = driver->getClock();
    ASSERT_NE(clock, nullptr);
    // Compares identity: the master must be the shared monotonic clock object itself, not another
    // clock with similar readings.
    EXPECT_EQ(clock->getMaster(), Clock::get(ClockId::Monotonic));
    const int64_t first = clock->now();
    const int64_t second = clock->now();
    // Two readings may fall on the same nanosecond value, so equality is allowed.
    EXPECT_GE(second, first);
    clock->adjust(5'000'000'000);
    // Only a lower bound can be checked, since the clock runs on between the two calls.
    EXPECT_GE(clock->now(), 5'000'000'000);
}

TEST_F(VirtualVideoTest, ModuleNeedsTheVideoTypes) {
    // The order matters: the driver is released before its module is unloaded, and the modules go
    // before the type registry is emptied. The reset in TearDown then finds nothing left to do.
    driver.reset();
    ModuleManager::get()->unloadAll();
    TypeInfo::removeAll();
    // The root type is put back, so what is absent when the module loads is the video and time
    // types named in the expected message.
    Object::registerType();
    LogCapture log;
    // The refusal is a null result plus a logged error, so the log capture has to be in place
    // before the load.
    EXPECT_EQ(ModuleManager::get()->tryLoad("virtual_video"), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::ERROR,
                             "virtual_video: the video and time types are not registered"));
}

} // namespace
} // namespace tessarine::testing

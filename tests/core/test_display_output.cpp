// Display modelines and outputs: identifiers, labels, text forms and error state.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "glimvane/core/display_output.h"
#include "glimvane/util/log.h"
#include "support/log_capture.h"

namespace tessarine {
namespace {

// The default timing gives 60 Hz: 148500000 / (2200 * 1125) = 60. The default flags 0x5 print as
// +H +V.
DisplayModeline mode1080(uint64_t clock = 148500000, uint32_t flags = 0x5) {
    DisplayModeline m;
    m.clock = clock;
    m.hdisplay = 1920;
    m.hsyncStart = 2008;
    m.hsyncEnd = 2052;
    m.htotal = 2200;
    m.vdisplay = 1080;
    m.vsyncStart = 1084;
    m.vsyncEnd = 1089;
    m.vtotal = 1125;
    m.flags = flags;
    return m;
}

TEST(DisplayModeline, IdentifiersAndText) {
    // The maps carry the names already used from one call to the next, which is how repeated modes
    // get their numbers. Fresh maps would give every mode the plain key.
    std::unordered_map<std::string, unsigned long> keys, labels;
    DisplayModeline m = mode1080();
    m.id = 7;
    m.updateIdentifiers(keys, labels);
    EXPECT_EQ(m.key, "1920x1080p@60");
    EXPECT_EQ(m.label, "1920 x 1080p @ 60 Hz");
    EXPECT_EQ(m.id, 7u);
    // The clock is printed in MHz with three decimals; the 0 between the horizontal and vertical
    // numbers is hskew.
    EXPECT_EQ(m.toString(), "148.500 1920 2008 2052 2200 0 1080 1084 1089 1125 +H +V");

    DisplayModeline second = mode1080();
    second.updateIdentifiers(keys, labels);
    // The first mode keeps the plain key, so numbering starts at #2. Key and label get the same
    // suffix.
    EXPECT_EQ(second.key, "1920x1080p@60#2");
    EXPECT_EQ(second.label, "1920 x 1080p @ 60 Hz #2");
    DisplayModeline third = mode1080();
    third.updateIdentifiers(keys, labels);
    EXPECT_EQ(third.key, "1920x1080p@60#3");

    // 148351648 / 2475000 is about 59.94006, shortened to 59.94.
    DisplayModeline ntsc = mode1080(148351648);
    ntsc.updateIdentifiers(keys, labels);
    EXPECT_EQ(ntsc.key, "1920x1080p@59.94");

    // Interlaced modes carry the frame rate.
    DisplayModeline interlaced = mode1080(74250000, 0x15);
    // 74250000 / 2475000 = 30, used as it is and not doubled to 60 fields.
    interlaced.updateIdentifiers(keys, labels);
    EXPECT_EQ(interlaced.key, "1920x1080i@30");
    EXPECT_EQ(interlaced.label, "1920 x 1080i @ 30 Hz");

    DisplayModeline film = mode1080(74175824);
    // The longer line lowers the rate: 74175824 / (2750 * 1125) is about 23.976, so the key needs
    // up to three decimals, whereas 60 is written without any.
    film.htotal = 2750;
    film.updateIdentifiers(keys, labels);
    EXPECT_EQ(film.key, "1920x1080p@23.976");
}

TEST(DisplayModeline, ClockAbove32Bits) {
    // 10240x4320 at 120 Hz needs a pixel clock beyond 4.29 GHz.
    std::unordered_map<std::string, unsigned long> keys, labels;
    DisplayModeline m;
    // 5400000000 / (10000 * 4500) = 120. Cut to 32 bits the clock would be 1105032704, giving
    // about 24.6 Hz instead.
    m.clock = 5400000000ull;
    m.hdisplay = 10240;
    m.vdisplay = 4320;
    m.htotal = 10000;
    m.vtotal = 4500;
    m.updateIdentifiers(keys, labels);
    EXPECT_EQ(m.key, "10240x4320p@120");
    EXPECT_EQ(m.toString().substr(0, 9), "5400.000 ");
}

TEST(DisplayModeline, FlagTexts) {
    // Where both bits of a sync pair are set, as in 0x3, only the positive one is printed, while
    // 0x1c0 prints both +C and -C. 0x80 and 0x200 have no text by themselves.
    struct Case {
        uint32_t flags;
        const char* suffix;
    } cases[] = {
        {0x3, " +H"},
        {0xa, " -H -V"},
        {0x80, ""},
        {0x1c0, " +C -C"},
        {0x200, ""},
        {0x3c30, " Interlace DoubleScan BCast PixelMultiplex DoubleClock ClockDivBy2"},
    };
    for (const auto& c : cases) {
        DisplayModeline m = mode1080(148500000, c.flags);
        EXPECT_EQ(m.toString(), std::string("148.500 1920 2008 2052 2200 0 1080 1084 1089 1125") +
                                    c.suffix)
            << std::hex << c.flags;
    }
    // The skew shows up as the number in its fixed column, 3 instead of 0, and the flag 0x200
    // still adds no word.
    DisplayModeline skew = mode1080(148500000, 0x200);
    skew.hskew = 3;
    EXPECT_EQ(skew.toString(), "148.500 1920 2008 2052 2200 3 1080 1084 1089 1125");
}

TEST(DisplayOutput, Lookups) {
    DisplayOutput output;
    // Without modelines the default id is 0, the same id that a failed lookup returns.
    EXPECT_EQ(output.getDefaultModelineId(), 0u);
    DisplayModeline a = mode1080();
    a.id = 11;
    a.key = "a";
    DisplayModeline b = mode1080();
    b.id = 12;
    b.key = "b";
    output.modelines = {a, b};
    // The two modelines differ only in id and key, and the first in the list supplies the default.
    EXPECT_EQ(output.getDefaultModelineId(), 11u);
    EXPECT_EQ(output.getModelineById(12).key, "b");
    EXPECT_EQ(output.getModelineByKey("a").id, 11u);
    // An unknown key gives an empty modeline instead of an error, so callers have to check for id
    // 0.
    const DisplayModeline none = output.getModelineByKey("c");
    EXPECT_EQ(none.id, 0u);
    EXPECT_EQ(none.clock, 0u);
    EXPECT_TRUE(none.key.empty());
    output.clearModelines();
    EXPECT_TRUE(output.modelines.empty());
}

TEST(DisplayOutput, ErrorState) {
    test::LogCapture log;
    DisplayOutput output;
    output.name = "DP-1";
    // The result tells whether anything changed: there was no error to clear, so it is false and
    // the changed flag stays down.
    EXPECT_FALSE(output.clearError());
    EXPECT_FALSE(output.changed);
    EXPECT_TRUE(output.setError("link lost"));
    // Repeating the same text is no change and is not logged again, hence the single entry counted
    // below. A different text counts as a change even while an error is set.
    EXPECT_FALSE(output.setError("link lost"));
    const auto errors = log.messagesAt(LogLevel::ERROR);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "DP-1: link lost"), 1);
    EXPECT_TRUE(output.error);
    EXPECT_TRUE(output.changed);
    EXPECT_TRUE(output.setError("other"));
    // Lowered by hand, so that the flag seen afterwards can only come from clearError().
    output.changed = false;
    EXPECT_TRUE(output.clearError());
    EXPECT_TRUE(output.changed);
    EXPECT_FALSE(output.error);
    EXPECT_TRUE(output.errorText.empty());
}

TEST(DisplayOutput, Text) {
    DisplayOutput output;
    output.enabled = true;
    output.x = 0;
    output.width = 1920;
    output.height = 1080;
    output.dotClock = 148500000;
    output.hTotal = 2200;
    output.vTotal = 1125;
    output.phyRepeaterMode = "transparent";
    output.modelineId = "1920x1080p@60";
    output.subconnector = OutputType::HDMI;
    output.modelines.resize(2);
    // dotClock is printed in MHz, 148500000 as 148.5, s= holds the two totals and n= the number of
    // modelines. Fields left unset print their initial values.
    EXPECT_EQ(output.toString(), "enabl=yes conn=no error=no max=no geom=[ 0 0 1920 1080 ] "
                                 "dot=148.5 s=[ 2200 1125 ] r=0/transparent mode=1920x1080p@60 "
                                 "sc=HDMI fec=no dsc=no n=2");
    output.modelineId = std::string(300, 'x');
    // The text is cut at 255 characters, so a long modeline id pushes the fields after it out.
    EXPECT_EQ(output.toString().size(), 255u);
}

TEST(OutputType, Names) {
    test::LogCapture log;
    EXPECT_STREQ(toStr(OutputType::DVI_D), "DVI-D");
    EXPECT_STREQ(toStr(OutputType::Native), "Native");
    EXPECT_TRUE(log.entries().empty());
    // 9 has no name: the text falls back to "Unknown" and one entry is logged, while the known
    // values above log nothing.
    EXPECT_STREQ(toStr(OutputType(9)), "Unknown");
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.messages()[0], "Missing enum mapping. Defaulting to 'Unknown'");
    EXPECT_EQ(fromStr("DP", OutputType::Unknown), OutputType::DP);
    // Names match by exact case, so "dp" yields the fallback passed in. That miss logs the second
    // entry; the matching "DP" logs none.
    EXPECT_EQ(fromStr("dp", OutputType::VGA), OutputType::VGA);
    EXPECT_EQ(log.entries().size(), 2u);
}

} // namespace
} // namespace tessarine

// The base block decoder, standard timings and the final checks.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "edid_test_support.h"

namespace edid_test {
namespace {

TEST(EdidBaseBlock, ConformingBlocksDecodeWithoutMessages) {
    for (unsigned minor : {3u, 4u}) {
        auto state = decode(baseBlock(minor));
        // The streamed text is evaluated only when the expectation fails, so texts()[0] is not
        // reached with an empty list.
        EXPECT_TRUE(state->messages.empty()) << "1." << minor << ": " << state->texts()[0];
        EXPECT_EQ(state->name, "TEST");
        EXPECT_EQ(state->serial, "SN1");
        EXPECT_EQ(state->names(), std::vector<std::string>{"DTD 1"});
    }
}

// The revision byte still says 3, yet edid_minor must end up 0. Slots 1 and 2 lose the range
// limits and the name, which shows that revision 0 requires neither.
TEST(EdidBaseBlock, UnknownMajorVersionDecodesAsRevisionZero) {
    Bytes x = baseBlock(3);
    x[0x12] = 2;
    setDescriptor(x, 1, dummyDescriptor());
    setDescriptor(x, 2, dummyDescriptor());
    fixChecksum(x, 0);
    auto state = decode(x);
    EXPECT_TRUE(state->has("Unknown EDID major version."));
    EXPECT_EQ(state->edid_minor, 0u);
    EXPECT_FALSE(state->has("Missing Display Product Name."));
    EXPECT_FALSE(state->has("Missing Display Range Limits Descriptor."));
}

// Weeks 54 and 0xff are accepted in 1.4 but reported in 1.3, while 55 is invalid even in 1.4.
// Comparing the full list means the expected message must also be the only one.
TEST(EdidBaseBlock, WeekOfManufacture) {
    struct Case {
        unsigned minor;
        unsigned char week;
        const char* message; // nullptr: no message
    } cases[] = {
        {4, 54, nullptr},
        {3, 54, "EDID 1.3 does not support week 54."},
        {4, 0xff, nullptr},
        {3, 0xff, "EDID 1.3 does not support week 0xff."},
        {4, 55, "Invalid week 55 of manufacture."},
        {4, 53, nullptr},
    };
    for (const auto& c : cases) {
        Bytes x = baseBlock(c.minor);
        x[0x10] = c.week;
        // The week byte is covered by the checksum; without this call a checksum message could
        // join the expected one.
        fixChecksum(x, 0);
        auto state = decode(x);
        if (c.message)
            EXPECT_EQ(state->texts(), std::vector<std::string>{c.message}) << int(c.week);
        else
            EXPECT_TRUE(state->messages.empty()) << int(c.week) << " 1." << c.minor;
    }
}

// Both passes lack the name and the range limits. Only bit 0 of byte 0x18 differs, so the second
// message in the second pass comes from that bit alone.
TEST(EdidBaseBlock, ContinuousFrequencyDecidesWhetherRangeLimitsAreRequired) {
    Bytes x = baseBlock(4);
    x[0x18] &= ~0x01; // not continuous
    setDescriptor(x, 1, dummyDescriptor());
    setDescriptor(x, 2, dummyDescriptor());
    fixChecksum(x, 0);
    EXPECT_EQ(decode(x)->texts(), std::vector<std::string>{"Missing Display Product Name."});

    // The descriptors from the first pass stay in place; only the flag and the checksum change.
    x[0x18] |= 0x01;
    fixChecksum(x, 0);
    EXPECT_EQ(decode(x)->texts(), (std::vector<std::string>{
                                      "Missing Display Product Name.",
                                      "Missing Display Range Limits Descriptor."}));
}

// The first byte gives the width as (b1 + 31) x 8, so 0xd1 = 209 means 1920. In the second byte
// the top two bits are the aspect ratio, 0xc0 being 16:9, and the low six bits are the refresh
// rate minus 60, so 0xca means 70 Hz. At 60 Hz a DMT mode matches; at 70 Hz the formulas are used,
// with CVT added only if the range descriptor signals it.
TEST(EdidBaseBlock, StandardTimings) {
    struct Case {
        unsigned char b1, b2;
        bool cvtRange; // 1.4 block with a CVT range limits descriptor
        // Standard Timings are decoded before the descriptors, so "DTD 1" comes last. Names are
        // compared exactly, including the trailing spaces.
        std::vector<std::string> recorded;
        std::vector<std::string> messages;
    } cases[] = {
        {0xd1, 0xc0, false, {"DMT 0x52", "DTD 1"}, {}},
        {0xd1, 0xca, true, {"CVT     ", "GTF     ", "DTD 1"}, {}},
        {0xd1, 0xca, false, {"GTF     ", "DTD 1"}, {}},
        {0x01, 0x00, false, {"DTD 1"}, {"Use 0x0101 as the invalid Standard Timings code"}},
        {0x01, 0x01, false, {"DTD 1"}, {}},
        {0x8b, 0xc0, false, {"GTF     ", "DTD 1"},
         {"Standard Timing has a dubious odd vertical resolution."}},
    };
    for (const auto& c : cases) {
        Bytes x = baseBlock(4);
        x[0x26] = c.b1;
        x[0x27] = c.b2;
        if (c.cvtRange) {
            // Byte 10 is 4, which marks CVT support, and the bytes after it hold CVT data in place
            // of the newline and spaces that rangeDescriptor writes.
            Bytes range = {0, 0, 0, 0xfd, 0, 56, 76, 30, 83, 25, 4, 0x11, 0, 0x10, 0x88, 0x78, 0x10, 0x3c};
            setDescriptor(x, 1, range);
        }
        fixChecksum(x, 0);
        auto state = decode(x);
        EXPECT_EQ(state->names(), c.recorded) << std::hex << int(c.b1) << " " << int(c.b2);
        EXPECT_EQ(state->texts(), c.messages) << std::hex << int(c.b1) << " " << int(c.b2);
    }
    // 1360 pixels at 16:9 give 765 lines.
    Bytes x = baseBlock(4);
    // 0x8b = 139, and (139 + 31) x 8 = 1360.
    x[0x26] = 0x8b;
    x[0x27] = 0xc0;
    fixChecksum(x, 0);
    auto state = decode(x);
    // Entry 0 is the Standard Timing; the DTD follows it.
    EXPECT_EQ(state->recorded[0].second.h_active, 1360u);
    EXPECT_EQ(state->recorded[0].second.v_active, 765u);
}

// Sets the limits and the observed rates directly and runs only the final check. With a maximum of
// 76 Hz, 76.4 passes, 76.6 warns with the rounding hint, and 77.0 fails in 1.3 but only warns in
// 1.4, without the hint.
TEST(EdidBaseBlock, RangeLimitsAgainstRecordedRefreshRates) {
    struct Case {
        unsigned minor;
        double maxRefresh;
        char kind; // 0: no message
        bool offByOne;
    } cases[] = {
        {4, 76.6, 'W', true},
        {3, 76.6, 'W', true},
        {3, 77.0, 'F', false},
        {4, 77.0, 'W', false},
        {3, 76.4, 0, false},
    };
    for (const auto& c : cases) {
        // A fresh state for each case keeps messages from one case out of the next.
        RecordingState state;
        state.edid_minor = c.minor;
        state.has_range_descriptor = true;
        state.min_vert_limit_hz = 56;
        state.max_vert_limit_hz = 76;
        state.min_hor_limit_hz = 30000;
        state.max_hor_limit_hz = 83000;
        state.min_vert_freq_hz = 60;
        state.max_vert_freq_hz = c.maxRefresh;
        // 31 to 67.5 kHz lies inside the 30 to 83 kHz limits, so the expected text has no
        // horizontal line.
        state.min_hor_freq_hz = 31000;
        state.max_hor_freq_hz = 67500;
        state.check_base_block();
        if (!c.kind) {
            EXPECT_TRUE(state.messages.empty()) << c.maxRefresh;
            continue;
        }
        // ASSERT leaves the test on a mismatch, which matters because messages[0] is read next.
        ASSERT_EQ(state.messages.size(), 1u) << c.maxRefresh;
        EXPECT_EQ(state.messages[0].kind, c.kind) << c.maxRefresh;
        std::string expected = "Some timings are out of range of the Monitor Ranges:\n" +
                               fmt::format("    Vertical Freq: 60.000 - {:.3f} Hz (Monitor: "
                                           "56.000 - 76.000 Hz)\n",
                                           c.maxRefresh);
        if (c.offByOne)
            expected += "    Could be due to a Monitor Range off-by-one rounding issue\n";
        EXPECT_EQ(state.messages[0].text, expected);
    }
}

TEST(EdidBaseBlock, FinalImageSizeAndBlockMapChecks) {
    RecordingState sizes;
    // 6000 tenths of a millimetre is 600 mm, so the 610 mm image width is too large. No other
    // display size field is set here, and the second message is expected as well.
    sizes.display_width_tenth_mm = 6000;
    sizes.max_image_width_mm = 610;
    sizes.max_image_height_mm = 300;
    sizes.check_base_block();
    EXPECT_EQ(sizes.texts(), (std::vector<std::string>{
                                 "The DTD max image size is is larger than the display size.",
                                 "The DTD max image size is defined but the display size is not "
                                 "specified anywhere."}));

    // Two extensions make three blocks, and block 1 carries tag 0x10 instead of a block map, which
    // 1.3 requires at this size.
    Bytes three = joinBlocks(baseBlock(3), {extensionBlock(0x10), extensionBlock(0x10)});
    three[128 + 1] = 1; // valid empty video timing blocks
    three[256 + 1] = 1;
    // joinBlocks already set the checksums, but the two bytes written since then make those of
    // blocks 1 and 2 stale.
    fixChecksums(three);
    auto state = decode(three);
    EXPECT_EQ(state->texts(), std::vector<std::string>{
                                  "EDID 1.3 requires a Block Map Extension in Block 1 if there "
                                  "are more than 2 blocks in the EDID."});
}

// Both values are in kHz: the secondary curve starts at 60, below the 64 already seen, so one
// message must name both numbers.
TEST(EdidBaseBlock, SecondaryGtfStartBelowHighestPositiveNegativeLineRate) {
    RecordingState state;
    state.has_secondary_gtf = true;
    state.secondary_gtf_start_khz = 60;
    state.pn_hor_freq_khz = 64;
    state.check_base_block();
    EXPECT_EQ(state.texts(), std::vector<std::string>{
                                 "Second GTF start frequency 60 is less than the highest P/N "
                                 "frequency 64"});
}

TEST(EdidBaseBlock, ColourAndVideoInputChecks) {
    Bytes x = baseBlock(4);
    // Bit 7 keeps the input digital, bits 6 to 4 are 7, the reserved depth, and the low four bits
    // are the interface, also 7.
    x[0x14] = 0xf7; // reserved bit depth and interface 7
    // (100 + 100) / 100 = 2.0. baseBlock leaves the sRGB flag set, so this and the next change
    // contradict it.
    x[0x17] = 100;  // gamma 2.0
    // Flips a single low-order bit of one coordinate, so even the smallest deviation must be
    // reported.
    x[0x19] ^= 1;   // not the sRGB chromaticities
    fixChecksum(x, 0);
    EXPECT_EQ(decode(x)->texts(), (std::vector<std::string>{
                                      "Color Bit Depth set to reserved value.",
                                      "Digital Video Interface Standard set to reserved value 7",
                                      "sRGB is signaled, but the chromaticities do not match.",
                                      "sRGB is signaled, but the gamma != 2.2."}));
}

} // namespace
} // namespace edid_test

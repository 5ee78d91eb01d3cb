// Recording and checking timings, comparisons, names, checksums and vendor identification.
#include <gtest/gtest.h>

#include "edid_test_support.h"

namespace edid_test {
namespace {

// Calls the decoder's checking steps directly on a RecordingState, which keeps the messages and
// timings they produce, and tests the lookup and formatting helpers beside them. print_timings
// both checks a timing and updates the running frequency and clock extremes, so cases that must
// not influence each other each get a fresh state. The find functions return pointers to table
// entries, so tests copy an entry before changing it, as this helper does.
timings dmt0x52() {
    return *find_dmt_id(0x52); // 1920x1080 at 60 Hz, 148.5 MHz
}

TEST(EdidState, ZeroClockIsRecordedButLeavesExtremes) {
    RecordingState state;
    timings t = dmt0x52();
    // No frequency can be worked out from a zero clock, so the minimum and maximum must keep their
    // starting values although the timing is still recorded.
    t.pixel_clock_khz = 0;
    EXPECT_TRUE(state.print_timings("", &t, "DMT 0x52"));
    EXPECT_EQ(state.recorded.size(), 1u);
    EXPECT_EQ(state.max_vert_freq_hz, 0.0);
    // The minimum starts high so that the first real frequency replaces it.
    EXPECT_EQ(state.min_hor_freq_hz, 0xffffffu);
    EXPECT_EQ(state.max_pixel_clock_khz, 0u);
}

TEST(EdidState, ZeroAndNegativePorches) {
    struct Case {
        const char* what;
        void (*change)(timings&);
        // The expected return value of print_timings. Messages alone do not make it false: the
        // back porch case gives two and still returns true.
        bool ok;
        std::vector<std::string> messages;
    } cases[] = {
        {"zero horizontal front porch", [](timings& t) { t.h_front_porch = 0; }, false,
         {"0 values in the video timing", "0 or negative horizontal front porch."}},
        {"progressive zero vertical front porch", [](timings& t) { t.v_front_porch = 0; }, false,
         {"0 values in the video timing"}},
        {"interlaced zero vertical front porch",
         [](timings& t) {
             // The same zero that fails a progressive timing passes without a message once the
             // timing is interlaced.
             t.v_front_porch = 0;
             t.is_interlaced = true;
         },
         true, {}},
        {"negative back porches",
         [](timings& t) {
             t.h_back_porch = -4;
             t.v_back_porch = 0;
         },
         true, {"0 or negative horizontal back porch.", "0 or negative vertical back porch."}},
    };
    for (const auto& c : cases) {
        RecordingState state;
        timings t = dmt0x52();
        c.change(t);
        EXPECT_EQ(state.print_timings("", &t, "X"), c.ok) << c.what;
        EXPECT_EQ(state.texts(), c.messages) << c.what;
        // A timing that fails its checks is recorded all the same.
        EXPECT_EQ(state.recorded.size(), 1u) << c.what;
    }
    RecordingState state;
    // A null timing is reported and refused, not dereferenced.
    EXPECT_FALSE(state.print_timings("", nullptr, "X"));
    EXPECT_EQ(state.texts(), std::vector<std::string>{"Unknown video timings."});
}

TEST(EdidState, EvenFieldTotalGivesExactRefresh) {
    RecordingState state;
    timings t{};
    t.h_active = 1920;
    t.v_active = 1080;
    t.pixel_clock_khz = 72000;
    t.is_interlaced = true;
    // A field then has 540 + 23 + 5 + 57 = 625 lines, without the extra half line. The line length
    // is 1920 + 32 + 168 + 184 = 2304 pixels, so 72 MHz gives 31250 lines per second and 31250 /
    // 625 = 50 Hz exactly.
    t.even_v_total = true;
    t.h_front_porch = 32;
    t.h_sync_width = 168;
    t.h_back_porch = 184;
    t.v_front_porch = 23;
    t.v_sync_width = 5;
    t.v_back_porch = 57;
    state.print_timings("", &t, "X");
    EXPECT_DOUBLE_EQ(state.max_vert_freq_hz, 50.0);
    EXPECT_DOUBLE_EQ(state.min_vert_freq_hz, 50.0);
    EXPECT_EQ(state.max_hor_freq_hz, 31250u);
}

TEST(EdidState, RunningExtremes) {
    RecordingState state;
    timings vga = *find_dmt_id(0x04);   // 640x480 at 59.94 Hz, 31.469 kHz, -H -V
    timings svga = *find_dmt_id(0x0e);  // 848x480 at 60 Hz, +H +V
    timings xga = *find_dmt_id(0x10);   // 1024x768 at 60 Hz, 48.363 kHz, -H -V
    timings pn = vga;                   // +H -V with a 3-line sync counts for the P/N rate
    pn.h_sync_positive = true;
    pn.v_sync_width = 3;
    // Gives back the line added to the sync, so the total and both frequencies stay those of vga.
    pn.v_back_porch -= 1;
    for (const timings* t : {&vga, &svga, &xga, &pn})
        state.print_timings("", t, "X");
    EXPECT_NEAR(state.min_vert_freq_hz, 59.94, 0.01);
    EXPECT_NEAR(state.max_vert_freq_hz, 60.004, 0.001);
    // Each extreme is tracked separately: the lowest line rate comes from svga, but the lowest
    // refresh rate from vga.
    EXPECT_EQ(state.min_hor_freq_hz, 31020u);
    EXPECT_EQ(state.max_hor_freq_hz, 48363u);
    EXPECT_EQ(state.max_pixel_clock_khz, 65000u);
    // 31469 Hz in whole kHz. Had xga counted despite its -H, this would be 48.
    EXPECT_EQ(state.pn_hor_freq_khz, 31u);

    // YCbCr 4:2:0 only timings count half their clock and warn below 590 MHz, every time.
    timings ycbcr = *find_vic_id(97); // 3840x2160 at 60 Hz, 594 MHz
    ycbcr.ycbcr420_only = true;
    // Half of 594 MHz, which puts the timing below the 590 MHz limit.
    ycbcr.pixel_clock_khz = 297000;
    state.print_timings("", &ycbcr, "VIC  97");
    state.print_timings("", &ycbcr, "VIC  97");
    // 297000 / 2 = 148500, which still exceeds the 65000 of xga.
    EXPECT_EQ(state.max_pixel_clock_khz, 148500u);
    EXPECT_EQ(state.count("Some YCbCr 4:2:0 timings are invalid for HDMI 2.1 (which requires an "
                          "RGB timings pixel rate >= 590 MHz).\n"),
              2u);
}

TEST(EdidState, SimilarDetailedTimingsAreNamed) {
    RecordingState identical;
    timings t = dmt0x52();
    identical.print_timings("", &t, "DTD 1");
    EXPECT_TRUE(identical.messages.empty());

    // DMT 0x52 is also VIC 16: a moved sync names the VIC only.
    RecordingState both;
    // Moving 8 pixels from one porch to the other shifts the sync but keeps the line total, so
    // only the sync position differs from the table.
    t.h_front_porch += 8;
    t.h_back_porch -= 8;
    both.print_timings("", &t, "DTD 1");
    EXPECT_EQ(both.texts(), std::vector<std::string>{"DTD is similar but not identical to VIC 16"});

    // 1680x1050 at 60 Hz with reduced blanking exists as DMT 0x39 and not as a VIC.
    RecordingState dmtOnly;
    timings rb = *find_dmt_id(0x39);
    rb.h_front_porch += 8;
    rb.h_back_porch -= 8;
    dmtOnly.print_timings("", &rb, "DTD 2");
    // The message prints the id in decimal: 0x39 is 57.
    EXPECT_EQ(dmtOnly.texts(), std::vector<std::string>{"DTD is similar but not identical to DMT 57"});

    // Only detailed timings are compared.
    RecordingState other;
    // The same altered timing stays silent here because its type does not name it as a DTD.
    other.print_timings("", &rb, "CVT");
    EXPECT_TRUE(other.messages.empty());
}

TEST(EdidState, DetailedTimingNearlyMatchingDmt0x52) {
    // Differs from DMT 0x52 in its sync position only; not a VIC when the polarity differs.
    RecordingState state;
    timings t = dmt0x52();
    // 80 + 156 equals the 88 + 148 of the table entry, so the total blanking is unchanged.
    t.h_front_porch = 80;
    t.h_back_porch = 156;
    unsigned vic = 0, dmt = 0;
    EXPECT_TRUE(cta_close_match_to_vic(t, vic));
    EXPECT_EQ(vic, 16u);
    EXPECT_TRUE(close_match_to_dmt(t, dmt));
    EXPECT_EQ(dmt, 82u);
}

TEST(EdidState, ImageSizeAgainstDisplaySize) {
    // Image sizes within 10 mm of the display size either way pass.
    struct Case {
        // The two directions are not judged alike. One side more than 10 mm too large is enough to
        // fail, as with 611x340, but a small image fails only when both sides fall short: 589x329
        // does and 589x340 does not. 0x0 means that no size is given and is not compared.
        unsigned w, h;
        bool fails;
    } cases[] = {
        {600, 340, false}, {611, 340, true}, {610, 350, false}, {590, 330, false},
        {589, 329, true},  {589, 340, false}, {0, 0, false},
    };
    for (const auto& c : cases) {
        RecordingState state;
        state.display_width_mm = 600;
        state.display_height_mm = 340;
        timings t = dmt0x52();
        t.image_width_mm = c.w;
        t.image_height_mm = c.h;
        state.print_timings("", &t, "X");
        EXPECT_EQ(state.has("Mismatch of image size vs display size"), c.fails)
            << c.w << "x" << c.h;
    }
}

TEST(EdidState, DetailedTimingNamesAlignToTheCount) {
    RecordingState state;
    // The total count sets the width of the number, so dtd_count must be known before names are
    // made. From 10 on, single digits are padded.
    state.dtd_count = 4;
    EXPECT_EQ(state.dtd_type(1), "DTD 1");
    state.dtd_count = 10;
    EXPECT_EQ(state.dtd_type(1), "DTD  1");
    state.dtd_count = 12;
    EXPECT_EQ(state.dtd_type(12), "DTD 12");
}

TEST(EdidState, Checksum) {
    RecordingState state;
    Bytes x(128, 0);
    // 0x27 is 39, and the block must sum to 0 modulo 256, so the last byte should be 256 - 39 =
    // 217. The stored 0x10 is reported as 16.
    x[0] = 0x27;
    x[127] = 0x10;
    state.do_checksum("", x.data(), 128);
    EXPECT_EQ(state.texts(), std::vector<std::string>{"Invalid checksum 16 (should be 217)."});
    RecordingState good;
    x[127] = 217;
    good.do_checksum("", x.data(), 128);
    EXPECT_TRUE(good.messages.empty());
}

TEST(EdidState, VendorIdentification) {
    struct Case {
        // Bytes as stored, normally lowest first: 03 0c 00 is the OUI 00-0C-03. The reverse order
        // is still recognised, with a message unless bigEndian says to expect it.
        Bytes bytes;
        // ignoreZero silences the length complaint for a block of zeros; pnp says that three
        // letters are expected instead of an OUI.
        bool ignoreZero, pnp, bigEndian;
        unsigned code;
        std::vector<std::string> messages;
    } cases[] = {
        {{0x03, 0x0c, 0x00}, false, false, false, 0x2000, {}},
        {{0x00, 0x0c, 0x03}, false, false, false, 0x2000,
         {"Endian-ness of OUI is different than expected."}},
        {{0x00, 0x0c, 0x03}, false, false, true, 0x2000, {}},
        {{0x03, 0x0c}, false, false, false, 0, {"Data block length is not enough to contain an OUI."}},
        {{0x00, 0x00}, true, false, false, 0, {}},
        {{0x03, 0x0c, 0x00}, false, true, false, 0x2000, {"Expected PNP ID but found OUI."}},
        {{'A', 'P', 'P'}, false, true, false, 0x12000, {}},
        {{'A', 'B', 'C'}, false, false, false, 0, {"Unknown OUI 43-42-41 (possible PNP ABC)"}},
        {{0x12, 0x34, 0x56}, false, false, false, 0, {"Unknown OUI 56-34-12"}},
    };
    for (const auto& c : cases) {
        RecordingState state;
        // Starts at a value no case expects, so a result of 0 proves that the call wrote it.
        unsigned code = 1;
        state.data_block_oui("Vendor-Specific Data Block", c.bytes.data(), unsigned(c.bytes.size()),
                             &code, c.ignoreZero, c.pnp, c.bigEndian);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(state.texts(), c.messages);
    }
}

TEST(EdidState, AspectRatioAndTextHelpers) {
    timings t{};
    t.h_active = 1366;
    t.v_active = 768;
    calc_ratio(&t);
    // 1366 and 768 share the divisor 2, giving 683:384.
    EXPECT_EQ(t.h_ratio, 683u);
    EXPECT_EQ(t.v_ratio, 384u);
    t.v_active = 0;
    calc_ratio(&t);
    // With a height of 0 the common divisor is the width itself, so the ratio becomes 1:0 without
    // a division by zero.
    EXPECT_EQ(t.h_ratio, 1u);
    EXPECT_EQ(t.v_ratio, 0u);
    EXPECT_EQ(utohex(0xab), "0xab");
    EXPECT_EQ(ouitohex(0x000c03), "00-0C-03");
    const unsigned char id[16] = {0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0,
                                  0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    EXPECT_EQ(containerid2s(id), "12345678-9abc-def0-0123-456789abcdef");
    // An empty range holds no byte that differs, so it matches.
    EXPECT_TRUE(memchk(id, 0));
    // The first byte is 0x12 but the second is 0x34.
    EXPECT_FALSE(memchk(id, 2, 0x12));
}

TEST(EdidState, StandardTables) {
    unsigned char dmt = 0;
    ASSERT_NE(find_std_id(0xd1c0, dmt), nullptr);
    EXPECT_EQ(dmt, 0x52);
    EXPECT_EQ(find_dmt_id(0x59), nullptr);
    EXPECT_EQ(find_vic_id(39)->even_v_total, true);
    // VIC numbers have gaps: 128 has no entry although the higher 219 does.
    EXPECT_EQ(find_vic_id(128), nullptr);
    EXPECT_EQ(find_vic_id(219)->h_active, 4096u);
    // Compares pointers: the HDMI number leads to the very same table entry, not to a copy.
    EXPECT_EQ(find_hdmi_vic_id(4), find_vic_id(98));
    EXPECT_EQ(find_hdmi_vic_id(5), nullptr);
    unsigned w, h, rw, rh;
    // The outputs start uninitialised, so the assertion must stop the test before they are read if
    // the lookup fails.
    ASSERT_TRUE(find_rid(28, w, h, rw, rh));
    EXPECT_EQ(w, 20480u);
    EXPECT_EQ(rw, 64u);
    EXPECT_FALSE(find_rid(29, w, h, rw, rh));
}

} // namespace
} // namespace edid_test

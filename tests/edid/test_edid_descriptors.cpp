// The 18-byte descriptors: detailed timings, texts, range limits and CVT codes.
#include <gtest/gtest.h>

#include "edid_test_support.h"

namespace edid_test {
namespace {

// Puts one 18-byte descriptor into slot 0 to 3 of a base block and returns the finished block. The
// checksum has to be redone last, because the descriptor changes the byte sum. Whatever baseBlock
// had in that slot is lost, so a test that writes slot 0 replaces the timing otherwise recorded as
// "DTD 1".
Bytes withDescriptor(unsigned index, const Bytes& descriptor, unsigned minor = 4) {
    Bytes x = baseBlock(minor);
    setDescriptor(x, index, descriptor);
    fixChecksum(x, 0);
    return x;
}

TEST(EdidDescriptors, ProductNameText) {
    Bytes name(18, 0);
    name[3] = 0xfc;
    // The literal has exactly 13 characters, which fill bytes 5 to 17; its terminating null is not
    // copied. The newline lands in byte 15 and ends the text, and the two spaces behind it are
    // padding.
    const char payload[] = "MONITOR 27\n  ";
    std::copy(payload, payload + 13, name.begin() + 5);
    EXPECT_EQ(decode(withDescriptor(2, name))->name, "MONITOR 27");
    EXPECT_TRUE(decode(withDescriptor(2, name))->has_name_descriptor);

    // Text starts at byte 5, so byte 9 is the fifth character, the "T", and four characters stay
    // in front of it.
    name[9] = 0x80; // ends the text
    EXPECT_EQ(decode(withDescriptor(2, name))->name, "MONI");

    // With two names the later one wins.
    Bytes x = baseBlock(4);
    setDescriptor(x, 3, textDescriptor(0xfc, "SECOND"));
    fixChecksum(x, 0);
    auto state = decode(x);
    EXPECT_EQ(state->name, "SECOND");
    EXPECT_EQ(state->serial, "");
    // A repeated name is not an error: the decoder replaces the first one silently.
    EXPECT_TRUE(state->messages.empty());
}

TEST(EdidDescriptors, DetailedTimingAfterDisplayDescriptor) {
    Bytes x = baseBlock(4);
    // A text in slot 1 followed by a timing in slot 2 breaks the rule that detailed timings come
    // before display descriptors.
    setDescriptor(x, 1, textDescriptor(0xfe, "TEXT"));
    setDescriptor(x, 2, encodeDtd({}));
    fixChecksum(x, 0);
    EXPECT_TRUE(decode(x)->has("Invalid detailed timing descriptor ordering."));

    // In EDID 1.4 range limits count as a display descriptor as well.
    x = baseBlock(4);
    // Slot 1 keeps what baseBlock put there, so this timing follows it. Comparing the whole
    // message list below also shows that nothing else is reported.
    setDescriptor(x, 2, encodeDtd({}));
    setDescriptor(x, 3, textDescriptor(0xfc, "TEST"));
    fixChecksum(x, 0);
    auto state = decode(x);
    EXPECT_EQ(state->texts(), std::vector<std::string>{"Invalid detailed timing descriptor ordering."});
}

TEST(EdidDescriptors, DetailedTimingFields) {
    auto state = decode(baseBlock(4));
    ASSERT_EQ(state->recorded.size(), 1u);
    const timings& t = state->recorded[0].second;
    EXPECT_EQ(state->recorded[0].first, "DTD 1");
    // Back porches are not stored but are what is left of the blanking: 280 - 88 - 44 = 148 pixels
    // and 45 - 4 - 5 = 36 lines.
    EXPECT_EQ(t.h_back_porch, 148);
    EXPECT_EQ(t.v_back_porch, 36);
    EXPECT_TRUE(t.h_sync_positive);
    EXPECT_TRUE(t.v_sync_positive);
    EXPECT_EQ(t.h_ratio, 16u);
    EXPECT_EQ(t.v_ratio, 9u);
    EXPECT_EQ(t.image_width_mm, 600u);
    EXPECT_EQ(state->preferred_timing, t);
    EXPECT_EQ(state->dtd_list.size(), 1u);

    Dtd low;
    // A detailed timing stores its clock in 10 kHz steps, so 9990 is the highest value below the
    // 10 MHz limit. Such a timing is left out of the recorded list as well as reported.
    low.clockKhz = 9990;
    state = decode(withDescriptor(0, encodeDtd(low)));
    EXPECT_TRUE(state->recorded.empty());
    EXPECT_TRUE(state->has("Pixelclock < 10 MHz, assuming invalid data"));

    state = decode(withDescriptor(0, encodeDtd(interlaced1080())));
    ASSERT_EQ(state->recorded.size(), 1u);
    // The height is that of the whole frame, not of one field.
    EXPECT_EQ(state->recorded[0].second.v_active, 1080u);
    EXPECT_TRUE(state->recorded[0].second.is_interlaced);
    EXPECT_FALSE(state->recorded[0].second.even_v_total);
}

// Byte 17 of the descriptor decides the polarities. With bits 4 and 3 set (0x18), bit 2 is the
// vertical and bit 1 the horizontal polarity, so 0x1a means horizontal positive, vertical
// negative. With bit 4 alone (0x10, 0x12) there is a horizontal polarity only and v_polarity_unset
// is true. Without bit 4 the two low bits are no polarities: 0x06 gives false for both.
TEST(EdidDescriptors, SyncKinds) {
    struct Case {
        unsigned char flags;
        bool hPositive, vPositive, vUnset;
    } cases[] = {
        {0x1e, true, true, false},  {0x18, false, false, false}, {0x1a, true, false, false},
        {0x12, true, false, true},  {0x10, false, false, true},  {0x06, false, false, false},
    };
    for (const auto& c : cases) {
        Dtd d;
        d.flags = c.flags;
        auto state = decode(withDescriptor(0, encodeDtd(d)));
        ASSERT_EQ(state->recorded.size(), 1u);
        const timings& t = state->recorded[0].second;
        EXPECT_EQ(t.h_sync_positive, c.hPositive) << std::hex << int(c.flags);
        EXPECT_EQ(t.v_sync_positive, c.vPositive) << std::hex << int(c.flags);
        EXPECT_EQ(t.v_polarity_unset, c.vUnset) << std::hex << int(c.flags);
    }
}

TEST(EdidDescriptors, BordersAndMissingImageSize) {
    Dtd d;
    d.hBorder = 8;
    d.widthMm = 0;
    d.heightMm = 0;
    auto state = decode(withDescriptor(0, encodeDtd(d)));
    // The border exists on both sides, so 2 x 8 pixels are taken off the back porch and 132
    // remain.
    EXPECT_EQ(state->recorded[0].second.h_back_porch, 148 - 16);
    EXPECT_TRUE(state->has("The use of non-zero borders in a DTD is not recommended."));
    EXPECT_TRUE(state->has("Mismatch of image size vs display size: image size is not set, but "
                           "display size is."));
}

TEST(EdidDescriptors, RangeLimitOffsetsAndDoubling) {
    Bytes range = rangeDescriptor(1);
    // This offset flag adds 255 to the maximum vertical rate but not to the minimum: 76 + 255 =
    // 331, while byte 5 is still read as 56.
    range[4] = 0x02;
    range[5] = 56;
    auto state = decode(withDescriptor(1, range));
    EXPECT_EQ(state->min_vert_limit_hz, 56u);
    EXPECT_EQ(state->max_vert_limit_hz, 331u);

    Bytes old = rangeDescriptor(0);
    // In a 1.3 block this byte, in kHz, comes out doubled: 2 x 255 kHz = 510000 Hz.
    old[8] = 255;
    state = decode(withDescriptor(1, old, 3));
    EXPECT_EQ(state->max_hor_limit_hz, 510000u);
}

TEST(EdidDescriptors, RangeLimitChecks) {
    struct Case {
        unsigned minor;
        // Bytes 5 to 8 are the minimum and maximum vertical and horizontal rates, byte 9 the
        // maximum clock and byte 10 the range class. The second case has 80 > 76 and 90 > 83,
        // hence its two ordering messages. In the fourth, the upper six bits of byte 12 (0xa0) are
        // 40 steps of 0.25 MHz, so 10 MHz exceeds the 9.75 MHz limit, and the upper three bits of
        // byte 15 (0xa1) are the invalid aspect ratio 5.
        Bytes range;
        std::vector<std::string> messages;
    } cases[] = {
        {3, {0, 0, 0, 0xfd, 0, 56, 76, 30, 83, 25, 1, 0x0a, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
         {"Bare Limits is not allowed for EDID < 1.4."}},
        {4, {0, 0, 0, 0xfd, 0, 80, 76, 90, 83, 0, 7, 0x0b, 0x20, 0x20, 0x20, 0x20, 0x20, 0x21},
         {"Unknown range class (7).", "Min vertical rate > max vertical rate.",
          "Min horizontal freq > max horizontal freq.", "EDID 1.4 block does not set max dotclock.",
          "Byte 11 is 11 10.", "Bytes 12-17 must be 0x20."}},
        {4, {0, 0, 0, 0xfd, 0, 56, 76, 30, 83, 25, 2, 1, 0, 0, 0, 0, 0, 0},
         {"GTF support is deprecated in EDID 1.4.", "Byte 11 is 1 instead of 0.",
          "Zeroed Secondary Curve Block."}},
        {4, {0, 0, 0, 0xfd, 0, 56, 76, 30, 83, 25, 4, 0x11, 0xa0, 0x10, 0x8f, 0xa1, 0x11, 0},
         {"CVT block corrects dotclock by more than 9.75 MHz.",
          "Reserved bits of byte 14 are non-zero.", "Invalid preferred aspect ratio 5",
          "Reserved bits of byte 15 are non-zero.", "Reserved bits of byte 16 are non-zero.",
          "CVT block does not set preferred refresh rate."}},
        {3, {0, 0, 0, 0xfd, 0, 56, 76, 30, 83, 25, 4, 0x11, 0, 0x10, 0x88, 0x78, 0x10, 0x3c},
         {"'CVT' is not allowed for EDID < 1.4."}},
    };
    for (const auto& c : cases) {
        // The final range check may add its own message after these.
        auto texts = decode(withDescriptor(1, c.range, c.minor))->texts();
        // Without the min, resize would pad a short list with empty strings and make a failure
        // harder to read.
        texts.resize(std::min(texts.size(), c.messages.size()));
        EXPECT_EQ(texts, c.messages);
    }
}

TEST(EdidDescriptors, CvtThreeByteCodes) {
    // Byte 5 is the version; the first code follows. Its lines are 0x21b = 539, and (539 + 1) x 2
    // = 1080. In 0x38 the low bits 0x18 announce 50 and 60 Hz, one recorded timing each. The codes
    // left at zero add neither timings nor messages.
    Bytes cvt = {0, 0, 0, 0xf8, 0, 0x01, 0x1b, 0x24, 0x38};
    cvt.resize(18, 0);
    auto state = decode(withDescriptor(3, cvt));
    ASSERT_EQ(state->names(), (std::vector<std::string>{"DTD 1", "CVT", "CVT"}));
    EXPECT_TRUE(state->messages.empty());
    const timings& t50 = state->recorded[1].second;
    EXPECT_EQ(t50.h_active, 1920u);
    EXPECT_EQ(t50.v_active, 1080u);
    EXPECT_EQ(t50.pixel_clock_khz, 141500u); // CVT 1920x1080 at 50 Hz
    EXPECT_EQ(state->recorded[2].second.pixel_clock_khz, 173000u);

    // Bits 6 and 5 hold the preferred rate: 0x38 has 1 (60 Hz), 0x58 has 2. The supported rates
    // are unchanged, so both timings are still recorded.
    cvt[8] = 0x58; // 75 Hz preferred, only 50 and 60 Hz supported
    state = decode(withDescriptor(3, cvt));
    EXPECT_EQ(state->texts(), std::vector<std::string>{"The preferred CVT Vertical Rate is not supported."});
    EXPECT_EQ(state->recorded.size(), 3u);

    cvt[8] = 0x21; // 60 Hz reduced blanking only
    state = decode(withDescriptor(3, cvt));
    ASSERT_EQ(state->recorded.size(), 2u);
    EXPECT_EQ(state->recorded[1].second.rb_version, 1u);
    EXPECT_EQ(state->recorded[1].second.pixel_clock_khz, 138500u);

    cvt[5] = 2;
    EXPECT_EQ(decode(withDescriptor(3, cvt))->texts(),
              std::vector<std::string>{"Invalid version number 2"});

    // Back to the valid version, so that the old EDID minor is what gets reported.
    cvt[5] = 1;
    EXPECT_TRUE(decode(withDescriptor(3, cvt, 3))->has("Not allowed for EDID < 1.4."));
}

TEST(EdidDescriptors, EstablishedTimingsThreeAndStandardTimingDescriptor) {
    Bytes est3(18, 0);
    est3[3] = 0xf7;
    est3[5] = 0x0a;
    // The bitmap runs from bit 7 of byte 6 to bit 4 of byte 11, 5 x 8 + 4 = 44 bits. These two
    // bits check both ends of it.
    est3[6] = 0x80;  // first bit: DMT 0x01
    est3[11] = 0x10; // last bit: DMT 0x4a
    auto state = decode(withDescriptor(3, est3));
    EXPECT_EQ(state->names(), (std::vector<std::string>{"DTD 1", "DMT 0x01", "DMT 0x4a"}));
    EXPECT_TRUE(decode(withDescriptor(3, est3, 3))->has("Not allowed for EDID < 1.4."));

    // A pair of 0x01 bytes marks an unused standard timing, so bytes 5 to 16 hold six empty
    // entries.
    Bytes empty(18, 0x01);
    empty[0] = empty[1] = empty[2] = empty[4] = 0;
    empty[3] = 0xfa;
    empty[17] = 0x0a;
    state = decode(withDescriptor(3, empty));
    EXPECT_EQ(state->texts(), std::vector<std::string>{"Standard Timing Identifications block "
                                                        "without any timings."});
}

TEST(EdidDescriptors, DisplayDescriptorChecks) {
    struct Case {
        Bytes descriptor;
        unsigned minor;
        std::vector<std::string> messages;
    } cases[] = {
        {Bytes(18, 0), 4, {"Use Dummy Descriptor instead of all zeroes."}},
        {{0, 0, 1, 0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 4,
         {"Monitor descriptor block has byte 2 nonzero", "Monitor descriptor block has byte 4 nonzero",
          "Dummy block filled with garbage."}},
        {{0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 4, {"Unknown type 32"}},
        {{0, 0, 0, 0x05, 0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 4, {}},
        {{0, 0, 0, 0x0e, 0, 0xdb, 0x4f, 0x04, 0, 0, 0, 0x40, 1, 0, 0, 0, 0, 0}, 4,
         {"Invalid bits per pixel.", "Invalid pixels per clock.", "Unknown data color mapping 2",
          "Non-zero reserved field in byte 5.", "Invalid interface type 15",
          "Non-zero reserved field in byte 6.", "Non-zero reserved field in byte 7.",
          "Non-zero reserved field in byte 11.", "Non-zero values in reserved bytes 12-16."}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode(withDescriptor(3, c.descriptor, c.minor))->texts(), c.messages);
}

TEST(EdidDescriptors, NotebookPanelLayout) {
    Bytes x = baseBlock(4);
    Dtd first;
    Bytes d1 = encodeDtd(first);
    d1[17] = 0x18; // analog: both negative; the second timing borrows this byte
    Bytes d2 = encodeDtd(reducedBlanking1080()); // its own byte 17 says positive syncs
    Bytes pn = textDescriptor(0xfe, "AB1");
    // The text starts at byte 5, so a null in byte 8 leaves three characters, too short for this
    // layout.
    pn[8] = 0; // a three-character part number
    Bytes tail = textDescriptor(0xfe, "");
    tail[5 + 8] = 1;  // byte 13
    tail[5 + 9] = 0;  // byte 14
    tail[15] = 0x0a;
    tail[16] = 0x20;
    // The last byte is 0x21 where the padding calls for 0x20, which makes the trailing data
    // invalid.
    tail[17] = 0x21;
    setDescriptor(x, 0, d1);
    setDescriptor(x, 1, d2);
    setDescriptor(x, 2, pn);
    setDescriptor(x, 3, tail);
    fixChecksum(x, 0);
    auto state = decode(x);
    ASSERT_EQ(state->recorded.size(), 2u);
    EXPECT_FALSE(state->recorded[1].second.h_sync_positive);
    EXPECT_FALSE(state->recorded[1].second.v_sync_positive);
    EXPECT_TRUE(state->has("Invalid PC Maker P/N length."));
    EXPECT_TRUE(state->has("Invalid trailing data."));
    EXPECT_EQ(state->dtd_count, 2);
    // The flag reads false after the decode, even though the negative syncs above show that the
    // second timing took its sync byte from the first.
    EXPECT_FALSE(state->spwg_layout);
}

} // namespace
} // namespace edid_test

// DisplayID extension blocks: the section framing, the data block walk and dispatch, every data
// block type with its length checks, and the checks after all blocks. Cases are hand-made
// sections, decoded behind a conforming base block.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "edid_test_support.h"
#include "glimvane/edid/edid.h"

namespace edid_test {
namespace {

// Version bytes as stored in a section header, major number in the high nibble. The helpers below
// compare with 0x20 to choose between 1.x and 2.x tags.
constexpr unsigned char v13 = 0x13;
constexpr unsigned char v20 = 0x20;

// Frames a payload as a data block: a three-byte header of tag, revision with flags, and payload
// length, then the payload. A 20-byte descriptor thus becomes 23 bytes. The length has one byte,
// so a payload must not exceed 255 bytes or its size would be cut.
Bytes dataBlock(unsigned char tag, unsigned char rev, const Bytes& payload) {
    Bytes x(3 + payload.size());
    x[0] = tag;
    x[1] = rev;
    x[2] = (unsigned char)payload.size();
    std::copy(payload.begin(), payload.end(), x.begin() + 3);
    return x;
}

// Joins data blocks in the order they are written in the section. The left operand is taken by
// value, so sums can be chained without changing the named blocks they start from.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Little-endian, low byte first: 1919 = 0x077f is stored as 0x7f, 0x07. The caller must have sized
// the buffer to hold both bytes, since nothing is appended.
void put16(Bytes& x, unsigned at, unsigned value) {
    x[at] = value & 0xff;
    x[at + 1] = (value >> 8) & 0xff;
}

void put24(Bytes& x, unsigned at, unsigned value) {
    put16(x, at, value);
    x[at + 2] = (value >> 16) & 0xff;
}

// A DisplayID block with a correct section checksum; the block checksum is set by joinBlocks.
Bytes displayidBlock(unsigned char version, const Bytes& blocks, unsigned char productType = 1,
                     unsigned char extensionCount = 0) {
    // The five header bytes are the extension tag, version, section length, product type and
    // extension count. At most 121 bytes of data blocks fit: 5 + 121 puts the section checksum in
    // byte 126, and byte 127 belongs to the block checksum.
    Bytes x = extensionBlock(0x70);
    x[1] = version;
    x[2] = (unsigned char)blocks.size();
    x[3] = productType;
    x[4] = extensionCount;
    std::copy(blocks.begin(), blocks.end(), x.begin() + 5);
    unsigned char sum = 0;
    // The sum starts at byte 1, because the extension tag in byte 0 is not part of the section.
    // The checksum directly after the data blocks brings the sum of bytes 1 up to and including
    // itself to 0 modulo 256.
    for (unsigned i = 1; i < 5 + blocks.size(); i++)
        sum += x[i];
    x[5 + blocks.size()] = (unsigned char)(0x100 - sum);
    return x;
}

// Product Identification with the VESA OUI, which identifies without a message.
Bytes productId(unsigned char version = v13, unsigned char rev = 0) {
    // The payload is 12 bytes long; everything after the three OUI bytes stays zero.
    Bytes p(12, 0);
    p[0] = 0x3a;
    p[1] = 0x02;
    p[2] = 0x92;
    // The same content has a different tag in 1.x and 2.x. The wrong one would add a message about
    // the DisplayID version to every case built on it.
    return dataBlock(version >= 0x20 ? 0x20 : 0x00, rev, p);
}

// A type I/VII detailed timing with both syncs positive. Each field is stored minus one.
struct DetailedTiming {
    unsigned clockUnits;
    // The blanking is the total, including front porch and sync. The back porch is what remains,
    // as in 280 - 88 - 44 = 148.
    unsigned hActive, hBlank, hFront, hSync;
    unsigned vActive, vBlank, vFront, vSync;
};

Bytes detailedDescriptor(const DetailedTiming& t, unsigned option) {
    Bytes d(20, 0);
    put24(d, 0, t.clockUnits - 1);
    d[3] = (unsigned char)option;
    put16(d, 4, t.hActive - 1);
    put16(d, 6, t.hBlank - 1);
    // Bit 15 of the front porch field means positive sync. It is set after the subtraction, so
    // that it does not disturb the porch value.
    put16(d, 8, (t.hFront - 1) | 0x8000);
    put16(d, 10, t.hSync - 1);
    put16(d, 12, t.vActive - 1);
    put16(d, 14, t.vBlank - 1);
    put16(d, 16, (t.vFront - 1) | 0x8000);
    put16(d, 18, t.vSync - 1);
    return d;
}

// Type I/VII descriptor of the base block's 1920x1080 60 Hz timing.
Bytes detailed1080(unsigned option = 0x84, unsigned clockUnitsKhz = 10) {
    // The division keeps the pixel clock at 148.5 MHz whichever unit is chosen. The default option
    // 0x84 is the preferred flag plus aspect code 4, which is decoded as 16:9.
    return detailedDescriptor({148500 / clockUnitsKhz, 1920, 280, 88, 44, 1080, 45, 4, 5}, option);
}

// A section without a preferred timing is reported as a failure. This block and its type VII twin
// therefore accompany the blocks under test, so that the messages come from those alone.
Bytes preferredType1() {
    return dataBlock(0x03, 0, detailed1080());
}

Bytes preferredType7() {
    // Type VII counts the clock in 1 kHz units, hence the second argument.
    return dataBlock(0x22, 0, detailed1080(0x84, 1));
}

// Display Parameters 1.x: image size in 0.1 mm and native pixels.
Bytes parameters(unsigned width, unsigned height, unsigned nativeW, unsigned nativeH) {
    // The native size is stored as it is, not minus one. 6000 x 3400 stands for 600 x 340 mm, the
    // size that agrees with the base block; 6100 is the mismatching one.
    Bytes p(12, 0);
    put16(p, 0, width);
    put16(p, 2, height);
    put16(p, 4, nativeW);
    put16(p, 6, nativeH);
    return dataBlock(0x01, 0, p);
}

// Puts the message kind in front of the text, so that one comparison checks both: a warning that
// turned into a failure, "W: " into "F: ", breaks the test even if its text is unchanged.
std::vector<std::string> tagged(const RecordingState& state) {
    std::vector<std::string> out;
    for (const auto& m : state.messages)
        out.push_back(std::string(1, m.kind) + ": " + m.text);
    return out;
}

std::unique_ptr<RecordingState> decodeDisplayid(const std::vector<Bytes>& blocks) {
    return decode(joinBlocks(baseBlock(4), blocks));
}

using Messages = std::vector<std::string>;

struct SectionCase {
    // Printed when the comparison fails, to tell the table rows apart.
    const char* what;
    std::vector<Bytes> blocks;
    Messages messages;
};

void runCases(const std::vector<SectionCase>& cases) {
    for (const auto& c : cases) {
        auto state = decodeDisplayid(c.blocks);
        // Compares the complete list in order, so a surplus or missing message fails as well.
        EXPECT_EQ(tagged(*state), c.messages) << c.what;
    }
}

TEST(DisplayidSection, FramingAndFinalChecks) {
    Bytes longSection = displayidBlock(v13, productId() + preferredType1());
    // The changed length has two consequences: the byte sum is different, and the checksum is
    // looked for at 5 + 121 = byte 126, no longer right after the data blocks. That is why it is
    // computed again over bytes 1 to 125; otherwise a checksum message would join the one being
    // tested.
    longSection[2] = 125; // past the block: only 121 bytes are walked
    {
        unsigned char sum = 0;
        for (unsigned i = 1; i < 126; i++)
            sum += longSection[i];
        longSection[126] = (unsigned char)(0x100 - sum);
    }
    Bytes padding = displayidBlock(v13, productId() + preferredType1());
    // The data blocks take 15 + 23 = 38 bytes, so the section checksum is in byte 43. Byte 120
    // lies behind it, in the area that must be zero.
    padding[120] = 1;
    Bytes badChecksum = displayidBlock(v13, productId() + preferredType1());
    // The length byte leads to the checksum, at 5 + 38 = 43. Bytes 1 to 42 add up to 1144, which
    // is 120 modulo 256, so the right value is 256 - 120 = 136 and the section now carries 137.
    badChecksum[5 + badChecksum[2]] += 1;

    // Most rows add one defect to a section that is valid otherwise. A 1.3 section needs just a
    // product identification and a preferred timing, while product type 4 in 2.0 also demands
    // display parameters, interface features and a detailed timing. In a second block the product
    // type and extension count have to be 0, and its version must match the first. Leftover bytes
    // are accepted if they are zero; anything else too short for a header is reported.
    runCases({
        {"a conforming 1.3 section", {displayidBlock(v13, productId() + preferredType1())}, {}},
        {"a conforming 2.0 section", {displayidBlock(v20, productId(v20) + preferredType7())}, {}},
        {"2.0 use case 4 with only a product identification",
         {displayidBlock(v20, productId(v20), 4)},
         {"F: Missing DisplayID Display Parameters Data Block.",
          "F: Missing DisplayID Display Interface Features Data Block.",
          "F: Missing DisplayID Detailed Timing Data Block.",
          "F: DisplayID expects at least one preferred timing."}},
        {"no product type, no product identification",
         {displayidBlock(v13, preferredType1(), 0)},
         {"F: DisplayID Base Block has no product type.",
          "F: Missing DisplayID Product Identification Data Block."}},
        {"unknown product type", {displayidBlock(v13, productId() + preferredType1(), 7)},
         {"F: Unknown heading"}},
        {"extension count without a second block",
         {displayidBlock(v13, productId() + preferredType1(), 1, 1)},
         {"F: Got wrong number of DisplayID Extension Blocks"}},
        {"second block disagrees",
         {displayidBlock(v13, productId() + preferredType1(), 1, 1),
          displayidBlock(v20, {}, 3, 1)},
         {"F: Product Type should be 0 in extension block.",
          "F: Extension Count should be 0 in extension block.", "F: Got wrong version"}},
        {"section longer than 121 bytes", {longSection},
         {"F: DisplayID length is greater than 121."}},
        {"padding", {padding}, {"F: DisplayID padding contains non-zero bytes."}},
        {"section checksum", {badChecksum}, {"F: Invalid checksum 137 (should be 136)."}},
        {"two zero bytes close the section",
         {displayidBlock(v13, productId() + preferredType1() + Bytes{0, 0})}, {}},
        {"a lone byte closes the section",
         {displayidBlock(v13, productId() + preferredType1() + Bytes{0x05})},
         {"F: Not enough bytes remaining"}},
        {"two bytes of a non-filler header",
         {displayidBlock(v13, productId() + preferredType1() + Bytes{0x00, 0x01})},
         {"F: Not enough bytes remaining"}},
        {"filler with non-zero bytes",
         {displayidBlock(v13, productId() + preferredType1() + Bytes{0, 0, 0, 0, 7})},
         {"F: Non-0 filler bytes in the DisplayID block."}},
        {"data block longer than the section",
         {displayidBlock(v13, productId() + preferredType1() + Bytes{0x0b, 0, 10, 'A'})},
         {"F: The length of this DisplayID data block exceeds the number of bytes remaining"}},
        {"2.x tag in a 1.3 section",
         {displayidBlock(v13, productId() + preferredType1() +
                                  dataBlock(0x22, 0, detailed1080(0, 1)))},
         {"F: Use of DisplayID tag for wrong DisplayID version"}},
        {"1.x tag in a 2.0 section",
         {displayidBlock(v20, productId(v20) + preferredType7() + preferredType1())},
         {"F: Use of DisplayID tag for wrong DisplayID version"}},
        {"product identification not first",
         {displayidBlock(v13, parameters(6000, 3400, 1920, 1080) + productId() + preferredType1())},
         {"F: Product Identification Data Block (0x00), OUI VESA is required to be the first "
          "DisplayID Data Block."}},
        {"product identification in a second block",
         {displayidBlock(v13, productId() + preferredType1(), 1, 1),
          displayidBlock(v13, productId(), 0, 0)},
         {"F: Product Identification Data Block (0x00), OUI VESA is required to be the first "
          "DisplayID Data Block."}},
        {"unexpected revision and flags",
         {displayidBlock(v13, productId(v13, 0x09) + preferredType1())},
         {"W: Unexpected revision.", "W: Unexpected flags."}},
        {"unknown tag",
         {displayidBlock(v13, productId() + preferredType1() + dataBlock(0x50, 0, {1, 2}))},
         {"F: Use of DisplayID tag for wrong DisplayID version"}},
        {"image size matches the display",
         {displayidBlock(v13, productId() + parameters(6000, 3400, 1920, 1080) + preferredType1())},
         {}},
        {"image size differs from the display",
         {displayidBlock(v13, productId() + parameters(6100, 3400, 1920, 1080) + preferredType1())},
         {"F: Image size mismatch"}},
    });
}

TEST(DisplayidSection, PreferredTimingsAreListed) {
    auto state = decodeDisplayid({displayidBlock(v13, productId() + preferredType1())});
    // Asserted, because the element is accessed right after.
    ASSERT_EQ(state->displayid_preferred_list.size(), 1u);
    EXPECT_EQ(state->displayid_preferred_list[0].type_text, "DTD");
    const timings& t = state->displayid_preferred_list[0].timing;
    EXPECT_EQ(t.h_active, 1920u);
    EXPECT_EQ(t.v_active, 1080u);
    // 14850 units of 10 kHz. The stored value is one less, 14849.
    EXPECT_EQ(t.pixel_clock_khz, 148500u);
    EXPECT_EQ(t.h_back_porch, 148);
    EXPECT_EQ(t.v_back_porch, 36);
    EXPECT_TRUE(t.h_sync_positive && t.v_sync_positive);
    EXPECT_EQ(t.h_ratio, 16u);
    EXPECT_EQ(t.v_ratio, 9u);
}

// Sections of a product identification, a preferred detailed timing (type I in 1.x, type VII
// in 2.x) and the blocks under test: the timings recorded after "DTD 1" (base block) and "DTD"
// (the preferred timing), and every message.
struct BlockCase {
    const char* what;
    // Selects the leading blocks as well as the section version, so the tags in the blocks must
    // fit it.
    unsigned char version;
    Bytes blocks;
    // Just the timings added by the blocks under test; the two that are there in each case are put
    // in front by runBlockCases.
    std::vector<std::string> names;
    Messages messages;
};

void runBlockCases(const std::vector<BlockCase>& cases) {
    for (const auto& c : cases) {
        // The product identification has to come first and a preferred timing has to exist. With
        // both supplied in the form of the right version, the remaining messages are caused by the
        // blocks under test.
        const Bytes head = c.version >= 0x20 ? productId(v20) + preferredType7()
                                             : productId() + preferredType1();
        auto state = decodeDisplayid({displayidBlock(c.version, head + c.blocks)});
        // Recording order: the base block's timing comes before those of the extension, and the
        // preferred timing before the blocks appended to the head.
        std::vector<std::string> names = {"DTD 1", "DTD"};
        names.insert(names.end(), c.names.begin(), c.names.end());
        EXPECT_EQ(state->names(), names) << c.what;
        EXPECT_EQ(tagged(*state), c.messages) << c.what;
    }
}

// A 1920x1080 interlaced timing in 11 bytes. Horizontal fields count in units of 8 pixels, so the
// usual sync width of 44 cannot be expressed and 40 is used. This is why the decoder calls the
// timing similar but not identical to VIC 5.
Bytes type2Interlaced() {
    Bytes d(11, 0);
    put24(d, 0, 7425 - 1);
    // Bit 4 marks the timing as interlaced.
    d[3] = 0x10 | 0x08 | 0x04;
    d[4] = 239;     // 1920 / 8 - 1
    // The value sits in bits 7 to 1, hence the shift: (34 + 1) x 8 = 280.
    d[5] = 34 << 1; // blank 280 / 8 - 1
    // One nibble each: (10 + 1) x 8 = 88 and (4 + 1) x 8 = 40.
    d[6] = 0xa4;    // front porch 88 and sync 40, both / 8 - 1
    put16(d, 7, 1079);
    d[9] = 44;
    d[10] = 0x34; // front porch 4, sync 5
    return d;
}

// Must describe the same timing as detailed1080, because the Descriptors test compares the two
// decoded results for equality.
Bytes type6Preferred() {
    return {0x13, 0x44, 0x82, 0x7f, 0x87, 0x37, 0x84, 0x17, 0x57, 0x01, 43, 44, 3, 4};
}

// The pixel size and the refresh rate are stored minus one: 1919, 1079 and 59 mean 1920x1080 at 60
// Hz. The low bits of the option choose the formula, and bits 6 and 5 the stereo mode.
Bytes type5(unsigned char option) {
    Bytes d(7, 0);
    d[0] = option;
    put16(d, 2, 1919);
    put16(d, 4, 1079);
    d[6] = 59;
    return d;
}

// Holds the same values as type5, but the width follows the option byte directly, which makes the
// descriptor six bytes long.
Bytes type9(unsigned char option) {
    Bytes d(6, 0);
    d[0] = option;
    put16(d, 1, 1919);
    put16(d, 3, 1079);
    d[5] = 59;
    return d;
}

// Type X is type IX with one more byte.
Bytes type10(unsigned char option, unsigned char extra) {
    Bytes d = type9(option);
    d.push_back(extra);
    return d;
}

// Goes with block revision 0x00, where descriptors are six bytes long. Revision 0x10 announces one
// more byte, as type10 provides.
Bytes shortType10(unsigned char option) {
    Bytes d = type10(option, 0);
    d.pop_back();
    return d;
}

TEST(DisplayidTimings, DataBlocks) {
    runBlockCases({
        {"type I of length 39 holds one descriptor", v13,
         dataBlock(0x03, 0, detailed1080(0x04) + Bytes(19, 0)), {"DTD"}, {}},
        {"type I reserved stereo and aspect", v13, dataBlock(0x03, 0, detailed1080(0x69)), {"DTD"},
         {"F: Unknown aspect 9", "F: Reserved stereo 0x03."}},
        {"type II", v13, dataBlock(0x04, 0, type2Interlaced()), {"DTD"},
         {"W: DTD is similar but not identical to VIC 5"}},
        {"type III preferred CVT-RB", v13, dataBlock(0x05, 0, {0x94, 239, 59}), {"CVT"}, {}},
        {"type III reserved aspect", v13, dataBlock(0x05, 0, {0x09, 239, 59}), {},
         {"F: Unknown aspect 9"}},
        {"type III undefined aspect", v13, dataBlock(0x05, 0, {0x08, 239, 59}), {}, {}},
        {"type IV DMT codes", v13, dataBlock(0x06, 0x01, {0x52, 0xff}), {"DMT 0x52"}, {}},
        {"type IV VIC codes", v13, dataBlock(0x06, 0x41, {16}), {"VIC  16"}, {}},
        {"type IV HDMI VIC codes", v13, dataBlock(0x06, 0x81, {1, 5}), {"HDMI VIC 1"},
         {"W: Some timings are out of range of the Monitor Ranges:\n"
          "    Vertical Freq: 30.000 - 60.000 Hz (Monitor: 48.000 - 76.000 Hz)\n"
          "    Maximum Clock: 297.000 MHz (Monitor: 250.000 MHz)\n"}},
        {"type IV without revision 1", v13, dataBlock(0x06, 0x00, {0x52}), {"DMT 0x52"},
         {"W: Unexpected revision."}},
        {"VESA DMT bitmap", v13, dataBlock(0x07, 0, {0x08, 0x01}), {"DMT 0x04", "DMT 0x09"}, {}},
        {"CTA-861 bitmap", v13, dataBlock(0x08, 0, {0x01, 0x80}), {"VIC   1", "VIC  16"}, {}},
        {"type V", v13, dataBlock(0x11, 0, type5(0x00)), {"CVT"}, {}},
        {"type V custom reduced blanking", v13, dataBlock(0x11, 0, type5(0x01)), {"CVT"},
         {"W: Unexpected use of 'custom reduced blanking'."}},
        {"type V invalid formula and stereo", v13, dataBlock(0x11, 0, type5(0x62)), {"CVT"},
         {"F: Invalid Timing Formula.", "F: Reserved stereo 0x03."}},
        {"type VI", v13, dataBlock(0x13, 0, type6Preferred()), {"DTD"}, {}},
        {"type VI cut off", v13, dataBlock(0x13, 0, Bytes(13, 0)), {}, {}},
        {"type VII", v20, dataBlock(0x22, 0, detailed1080(0x04, 1)), {"DTD"}, {}},
        {"type VII with a longer descriptor", v20,
         dataBlock(0x22, 0x12, detailed1080(0x04, 1) + Bytes{0}), {"DTD"},
         {"W: Unexpected flags."}},
        {"type VII shorter than its descriptor", v20, dataBlock(0x22, 0x10, detailed1080(0x04, 1)),
         {}, {"W: Unexpected flags."}},
        {"type VIII one-byte codes", v20, dataBlock(0x23, 0x00, {0x52, 0xff}), {"DMT 0x52"}, {}},
        {"type VIII two-byte codes", v20, dataBlock(0x23, 0x09, {0x04, 0x00, 0xff, 0x01}),
         {"DMT 0x04"}, {}},
        {"type VIII two-byte code naming a DMT by its low byte", v20,
         dataBlock(0x23, 0x09, {0x04, 0x01}), {"DMT 0x104"}, {}},
        {"type VIII unexpected flags", v20, dataBlock(0x23, 0x10, {0x52}), {"DMT 0x52"},
         {"W: Unexpected flags."}},
        {"type IX", v20, dataBlock(0x24, 0, type9(0x01)), {"CVT"}, {}},
        {"type IX stereo", v20, dataBlock(0x24, 0, type9(0x61)), {"CVT"},
         {"F: Reserved stereo 0x03."}},
        {"type X", v20, dataBlock(0x32, 0x10, type10(0x13, 0x1c)), {"CVT"}, {}},
        {"type X delta blank with formula 2", v20, dataBlock(0x32, 0x10, type10(0x02, 0x04)),
         {"CVT"}, {"F: Delta_Horizontal_Blank must be 0."}},
        {"type X extra vertical blank with formula 2", v20,
         dataBlock(0x32, 0x10, type10(0x02, 0x20)), {"CVT"},
         {"F: Additional_Vertical_Blank_Time must be 0."}},
        {"type X alternative option and early vsync with formula 1", v20,
         dataBlock(0x32, 0x00, shortType10(0x19)),
         {"CVT"}, {"F: VR_HB must be 0.", "F: EVS must be 0."}},
    });
}

// The decoders called on one descriptor, as CTA-861 data blocks do too.
TEST(DisplayidTimings, Descriptors) {
    // One state serves all the calls below, so timings, preferred timings and messages pile up.
    // The later checks therefore look at the last element, or at the sum of everything so far.
    RecordingState state;
    const Bytes d = type2Interlaced();
    state.parse_displayid_type_2_timing(d.data());
    ASSERT_EQ(state.recorded.size(), 1u);
    const timings& t2 = state.recorded[0].second;
    EXPECT_EQ(t2.h_active, 1920u);
    EXPECT_EQ(t2.h_front_porch, 88);
    EXPECT_EQ(t2.h_sync_width, 40);
    // 280 - 88 - 40; the four pixels lost by the shorter sync show up here.
    EXPECT_EQ(t2.h_back_porch, 152);
    EXPECT_TRUE(t2.is_interlaced);
    EXPECT_EQ(t2.v_front_porch, 2); // 4, 5 and 36 lines halved
    // Integer division: 5 / 2 gives 2.
    EXPECT_EQ(t2.v_sync_width, 2);
    EXPECT_EQ(t2.v_back_porch, 18);
    // 7425 units of 10 kHz.
    EXPECT_EQ(t2.pixel_clock_khz, 74250u);

    // Formula 3 with the alternative blank of 160 pixels and delta code 7: 200 - 56.
    const Bytes x = type10(0x13, 0x1c);
    // The second argument is the descriptor size. With 7 the extra byte is read, and 0x1c holds
    // delta code 7 in bits 4 to 2; each step removes 8 pixels from the blanking.
    state.parse_displayid_type_10_timing(x.data(), 7);
    const timings& t10 = state.recorded.back().second;
    EXPECT_EQ(t10.h_front_porch + t10.h_sync_width + t10.h_back_porch, 144);
    // Formula 3 in the low bits, with 0x80 added for the alternative blanking that option bit 4
    // asks for.
    EXPECT_EQ(t10.rb_version, 3u | 0x80u);

    // Block revision 2: bit 7 announces YCbCr 4:2:0, not a preference.
    const Bytes seven = detailed1080(0x84, 1);
    // The flag after the data selects type VII with its 1 kHz clock, and the last argument is the
    // block revision. The same bytes are decoded twice, so the different outcome can only come
    // from the revision.
    state.parse_displayid_type_1_7_timing(seven.data(), true, 2);
    EXPECT_TRUE(state.displayid_preferred_list.empty());
    state.parse_displayid_type_1_7_timing(seven.data(), true, 1);
    ASSERT_EQ(state.displayid_preferred_list.size(), 1u);
    EXPECT_EQ(state.displayid_preferred_list[0].timing.pixel_clock_khz, 148500u);
    // The list covers every call so far, so neither type X nor the two type VII calls added a
    // message.
    EXPECT_EQ(tagged(state), Messages{"W: DTD is similar but not identical to VIC 5"}); // type II

    const Bytes six = type6Preferred();
    state.parse_displayid_type_6_timing(six.data());
    // A preferred timing goes into both lists, which must hold the same values.
    EXPECT_EQ(state.recorded.back().second, state.displayid_preferred_list.back().timing);
    // Index 0 is the type VII timing from above: two different encodings have to decode to equal
    // timings.
    EXPECT_EQ(state.recorded.back().second, state.displayid_preferred_list[0].timing);
}

TEST(DisplayidTimings, CtaMode) {
    RecordingState state;
    const Bytes seven = detailed1080(0x04, 1);
    // The last argument switches to CTA-861 mode, where timings are named "VTDB n" and kept in
    // cta.vtdb_list. Decoding the same bytes twice shows that the number counts entries and that
    // equal timings are not merged.
    state.parse_displayid_type_1_7_timing(seven.data(), true, 2, true);
    state.parse_displayid_type_1_7_timing(seven.data(), true, 2, true);
    EXPECT_EQ(state.names(), (std::vector<std::string>{"VTDB 1", "VTDB 2"}));
    ASSERT_EQ(state.cta.vtdb_list.size(), 2u);
    EXPECT_EQ(state.cta.vtdb_list[1].type_text, "VTDB 2");
    EXPECT_EQ(state.count("This T7VTDB can be represented as an 18-byte DTD."), 2u);

    const Bytes ten = type10(0x01, 0);
    // Size 6 leaves the seventh byte of the descriptor out. The numbering is shared with type VII,
    // so this becomes the third entry.
    state.parse_displayid_type_10_timing(ten.data(), 6, true);
    EXPECT_EQ(state.cta.vtdb_list.back().type_text, "VTDB 3");

    state.parse_displayid_type_4_8_timing(0, 0xff, true); // no timing: no reference
    EXPECT_TRUE(state.cta.t8vtdb.type_text.empty());
    state.parse_displayid_type_4_8_timing(0, 0x52, true);
    // The first timing found stays the reference: after 0x52 the second code 0x04 does not replace
    // it.
    state.parse_displayid_type_4_8_timing(0, 0x04, true);
    EXPECT_EQ(state.cta.t8vtdb.type_text, "DMT 0x52");
    EXPECT_EQ(state.cta.t8vtdb.timing, *find_dmt_id(0x52));
}

// The low three bits of the header are the revision and must equal the expected one; the upper
// five are flags and may only contain those in the mask. For 0xf9 with mask 0x70 the revision 1
// fits, but 0xf8 without 0x70 leaves 0x88, so the flags are reported. 0x0a has an allowed flag and
// revision 2 instead of 1.
TEST(DisplayidTimings, RevisionCheck) {
    struct Case {
        unsigned char header, flags, revision;
        Messages messages;
    } cases[] = {
        {0x00, 0, 0, {}},
        {0x01, 0, 0, {"W: Unexpected revision."}},
        {0x80, 0, 0, {"W: Unexpected flags."}},
        {0x80, 0x80, 0, {}},
        {0xf9, 0x70, 1, {"W: Unexpected flags."}},
        {0x0a, 0x08, 1, {"W: Unexpected revision."}},
    };
    for (const auto& c : cases) {
        RecordingState state;
        state.check_displayid_datablock_revision(c.header, c.flags, c.revision);
        EXPECT_EQ(tagged(state), c.messages) << int(c.header);
    }
}


// The native size is stored minus one here, unlike in the display parameters. 3839 x 2159
// therefore agrees with 3840 x 2160 there, and 1919 x 1079 does not.
Bytes displayDevice(unsigned nativeW, unsigned nativeH, unsigned char scan = 0) {
    Bytes p(13, 0);
    put16(p, 2, nativeW);
    put16(p, 4, nativeH);
    p[7] = scan;
    return dataBlock(0x0c, 0, p);
}

// Bit 7 of the revision byte sets the unit of the image size. 600 means 600 mm with 0x80, but only
// 60 mm without it, which no longer matches the base block.
Bytes parametersV2(unsigned char rev, unsigned width, unsigned height) {
    Bytes p(29, 0);
    put16(p, 0, width);
    put16(p, 2, height);
    put16(p, 4, 1920);
    put16(p, 6, 1080);
    return dataBlock(0x21, rev, p);
}

Bytes interfaceFeatures(unsigned length, unsigned char extra) {
    Bytes p(length, 0);
    // Payload byte 8 tells how many bytes follow the first nine, so a length of 11 needs the value
    // 2, and 10 with the value 0 is invalid. The condition allows shorter payloads that have no
    // such byte.
    if (length > 8)
        p[8] = extra;
    return dataBlock(0x26, 0, p);
}

// The tail follows the three OUI bytes. Two bytes are a valid length, five are not.
Bytes vesaBlock(Bytes tail) {
    return dataBlock(0x7e, 0, Bytes{0x3a, 0x02, 0x92} + tail);
}

// Bit 6 of the flags (0x40) announces bevel information and payload byte 8 is its pixel
// multiplier. The two belong together: either one without the other gives the same message. The
// tag is 0x12 in 1.x and 0x28 in 2.x.
Bytes tiled(unsigned char flags, unsigned char multiplier, unsigned char tag = 0x12) {
    Bytes p(22, 0);
    p[0] = flags;
    p[8] = multiplier;
    return dataBlock(tag, 0, p);
}

TEST(DisplayidDataBlocks, LengthsAndContents) {
    const char* const length = "F: invalid DisplayID data block length";
    // Blocks made of groups stop quietly at a group that would run past the end, and its codes are
    // not used: the stereo header 0x03 asks for three codes where two are left, so none is
    // recorded. Bit 6 of the stereo revision (0x41) says that timing codes are present at all.
    // Adaptive sync descriptors have six bytes, or seven with revision 0x10, so seven bytes fit
    // the second form only. In the CTA-861 container 0x44 is tag 2 with length 4; with three bytes
    // behind it, nothing is decoded.
    runBlockCases({
        {"native resolution from parameters and device data", v13,
         parameters(6000, 3400, 3840, 2160) + displayDevice(3839, 2159), {}, {}},
        {"native resolution mismatch", v13,
         parameters(6000, 3400, 3840, 2160) + displayDevice(1919, 1079), {},
         {"F: Native resolution mismatch"}},
        {"native resolution with one dimension", v13, parameters(6000, 3400, 3840, 0), {},
         {"F: Invalid Native Pixel Format"}},
        {"display parameters twice", v13,
         parameters(6000, 3400, 0, 0) + parameters(6000, 3400, 0, 0), {},
         {"F: Duplicate Display Parameters Data Block."}},
        {"display parameters length", v13, dataBlock(0x01, 0, Bytes(11, 0)), {}, {length}},
        {"display parameters 2.x in mm", v20, parametersV2(0x80, 600, 340), {}, {}},
        {"display parameters 2.x in 0.1 mm", v20, parametersV2(0x00, 600, 340), {},
         {"F: Image size mismatch"}},
        {"display parameters 2.x twice", v20,
         parametersV2(0x80, 600, 340) + parametersV2(0x81, 600, 340), {},
         {"F: Duplicate Display Parameters Data Block."}},
        {"display parameters 2.x length", v20, dataBlock(0x21, 0, Bytes(28, 0)), {}, {length}},
        {"colour characteristics with their transfer characteristics", v13,
         dataBlock(0x02, 0x09, {0}) + dataBlock(0x0e, 0x11, {0}), {}, {}},
        {"colour characteristics without transfer characteristics", v13,
         dataBlock(0x02, 0x09, {0}), {}, {"F: Missing Transfer Characteristics Data Block."}},
        {"colour characteristics revision", v13, dataBlock(0x02, 0x00, {0}), {},
         {"W: Unexpected revision."}},
        {"transfer characteristics without colour characteristics", v13,
         dataBlock(0x0e, 0x21, {0}), {}, {"F: Missing Color Characteristics Data Block"}},
        {"transfer characteristics sample groups", v13,
         dataBlock(0x0e, 0x01, {0x20, 5, 1, 2, 3, 4, 5, 4, 1, 2, 3, 4}), {},
         {"F: Expected 5 samples."}},
        {"transfer characteristics group past the block end", v13,
         dataBlock(0x0e, 0x01, {0x20, 5, 1, 2, 3, 4, 5, 5, 1}), {}, {}},
        {"video timing range", v13, dataBlock(0x09, 0, Bytes(15, 0)), {}, {}},
        {"video timing range length", v13, dataBlock(0x09, 0, Bytes(14, 0)), {}, {length}},
        {"serial number", v13, dataBlock(0x0a, 0, Bytes(8, 'A')), {}, {}},
        {"GP ASCII string", v13, dataBlock(0x0b, 0, Bytes(20, 'a')), {}, {}},
        {"display device scan direction", v13, displayDevice(0, 0, 3), {},
         {"F: Scan Direction used the reserved value 0x03."}},
        {"display device length", v13, dataBlock(0x0c, 0, Bytes(12, 0)), {}, {length}},
        {"interface power sequencing", v13, dataBlock(0x0d, 0, Bytes(6, 0)), {}, {}},
        {"interface power sequencing length", v13, dataBlock(0x0d, 0, Bytes(7, 0)), {}, {length}},
        {"display interface", v13, dataBlock(0x0f, 0, Bytes(10, 0)), {}, {}},
        {"display interface length", v13, dataBlock(0x0f, 0, Bytes(9, 0)), {}, {length}},
        {"interface features", v20, interfaceFeatures(9, 0), {}, {}},
        {"interface features with extra bytes", v20, interfaceFeatures(11, 2), {}, {}},
        {"interface features length", v20, interfaceFeatures(10, 0), {}, {length}},
        {"interface features too short", v20, interfaceFeatures(8, 0), {}, {length}},
        {"stereo interface timing codes", v13,
         dataBlock(0x10, 0x41, {1, 0xaa, 0x02, 0x52, 0xff, 0x41, 16}), {"DMT 0x52", "VIC  16"},
         {"F: Unknown video timings."}},
        {"stereo interface group past the block end", v13,
         dataBlock(0x10, 0x41, {0, 0x03, 0x52, 0x04}), {}, {}},
        {"stereo interface without timing codes", v13, dataBlock(0x10, 0x01, {0, 0x01, 0x52}), {},
         {}},
        {"stereo interface 2.x", v20, dataBlock(0x27, 0x41, {0, 0x01, 0x52}), {"DMT 0x52"}, {}},
        {"tiled display with bevel", v13, tiled(0x40, 1), {}, {}},
        {"tiled display without bevel", v13, tiled(0x00, 0), {}, {}},
        {"tiled display bevel without multiplier", v13, tiled(0x40, 0), {},
         {"F: No bevel information, but the pixel multiplier is non-zero."}},
        {"tiled display multiplier without bevel", v20, tiled(0x00, 2, 0x28), {},
         {"F: No bevel information, but the pixel multiplier is non-zero."}},
        {"tiled display length", v13, dataBlock(0x12, 0, Bytes(21, 0)), {}, {length}},
        {"dynamic timing range", v20, dataBlock(0x25, 0x01, Bytes(9, 0)), {}, {}},
        {"dynamic timing range length", v20, dataBlock(0x25, 0, Bytes(8, 0)), {}, {length}},
        {"ContainerID", v20, dataBlock(0x29, 0, Bytes(16, 0x11)), {}, {}},
        {"ContainerID length", v20, dataBlock(0x29, 0, Bytes(15, 0)), {}, {length}},
        {"adaptive sync", v20, dataBlock(0x2b, 0, Bytes(12, 0)), {}, {}},
        {"adaptive sync reserved value", v20, dataBlock(0x2b, 0x10, Bytes{0x08, 0, 0, 0, 0, 0, 0}),
         {}, {"F: Use of reserved value"}},
        {"adaptive sync partial descriptor", v20, dataBlock(0x2b, 0, Bytes(7, 0)), {},
         {"F: DisplayID payload length is invalid"}},
        {"VESA vendor block", v20, vesaBlock({0, 0}), {}, {}},
        {"VESA vendor block reserved bits", v20, vesaBlock({0x08, 0xf9}), {},
         {"W: Reserved bits 6:3 are not 0.",
          "W: Number of Pixels in Hor Pix Cnt Overlapping an Adjacent Panel exceeds 8.",
          "W: Reserved bit 4 is not 0.", "W: Invalid option for Multi-SST Operation.",
          "W: Reserved bit 7 is not 0."}},
        {"VESA vendor block length", v20, vesaBlock({0, 0, 0, 0, 0}), {}, {length}},
        {"other vendor block", v20, dataBlock(0x7e, 0, {0x00, 0x10, 0xfa, 1, 2}), {}, {}},
        {"DisplayID 1.x vendor block with a PNP ID", v13, dataBlock(0x7f, 0, {'A', 'P', 'P', 1}),
         {}, {}},
        {"CTA-861 container", v20, dataBlock(0x81, 0, {0x44, 1, 2, 3, 4}),
         {"VIC   1", "VIC   2", "VIC   3", "VIC   4"}, {}},
        {"CTA-861 container cut short", v20, dataBlock(0x81, 0, {0x44, 1, 2, 3}), {},
         {"F: Invalid length."}},
    });
}

// Directly on a data block: the lengths that no section can hold.
TEST(DisplayidDataBlocks, OversizedBlocks) {
    // A section carries 121 bytes, so a payload can have 121 - 3 = 118 at most. These two blocks
    // are longer and reach the decoders by a direct call, without the length checks of the section
    // walk.
    Bytes x = dataBlock(0x0b, 0, Bytes(119, 'a'));
    RecordingState state;
    state.parse_displayid_string(x.data());
    x = dataBlock(0x81, 0, Bytes(249, 0));
    state.parse_displayid_cta_data_block(x.data());
    // Then each of the 248 zero bytes walked is an empty CTA-861 data block of tag 0.
    Messages expected{"F: invalid DisplayID data block length", "F: Length is > 248."};
    expected.insert(expected.end(), 248, "W: Unknown CTA-861 Data Block (tag 0x00, length 0)");
    EXPECT_EQ(tagged(state), expected);
}


// Malformed sections, decoded from buffers of exactly their size so that the sanitizer build
// catches any read past the data.
TEST(DisplayidMalformed, SectionsStayInsideTheBlock) {
    auto block = [](unsigned char length, const Bytes& blocks) {
        Bytes x = displayidBlock(v13, blocks);
        // Written after the checksum was computed. It changes nothing where it equals the real
        // size, but 255 upsets the sum. The checksum is then expected in byte 126, which is 0, and
        // bytes 1 to 125, with the helper's own 157 among them, add up to 763, or 251 modulo 256;
        // hence "should be 5".
        x[2] = length;
        return x;
    };
    // 116 + 5 = 121 bytes fill the section completely. The header at the end claims 200 bytes, but
    // the zeros in front already count as filler that extends to the end of the section, so the
    // result is one filler message and the header is not followed.
    Bytes endOfBlock = block(121, Bytes(116, 0) + Bytes{0x0b, 0, 200, 'A', 'B'});
    Bytes ouiAtTheEnd = block(121, Bytes(116, 0) + Bytes{0x20, 0, 200, 0x3a, 0x02});
    struct Case {
        const char* what;
        Bytes block;
        Messages messages;
    } cases[] = {
        {"section length 255 with a block claiming 255 bytes", block(255, {0x0b, 0, 255, 'A'}),
         {"F: DisplayID length is greater than 121.",
          "F: The length of this DisplayID data block exceeds the number of bytes remaining",
          "F: Invalid checksum 0 (should be 5)."}},
        {"data block running past the end of the block", endOfBlock,
         {"F: Non-0 filler bytes in the DisplayID block."}},
        {"product identification cut off at the end of the block", ouiAtTheEnd,
         {"F: Non-0 filler bytes in the DisplayID block."}},
        {"zero-length data blocks", block(9, {0x03, 0, 0, 0x0b, 0, 0, 0x7f, 0, 0}),
         {"F: Data block length is not enough to contain an OUI."}},
        {"two bytes left in the block", block(121, Bytes(119, 0) + Bytes{0x0b, 0}),
         {"F: Non-0 filler bytes in the DisplayID block."}},
    };
    for (const auto& c : cases) {
        auto state = std::make_unique<RecordingState>();
        // A heap buffer without spare room, so that reading even one byte too far is noticed.
        const std::vector<unsigned char> data(c.block.begin(), c.block.end()); // exactly 128
        // Both passes run on the same state, the preparse first, and without a base block in
        // front.
        state->preparse_displayid_block(data.data());
        state->parse_displayid_block(data.data());
        EXPECT_EQ(tagged(*state), c.messages) << c.what;
    }
}

TEST(DisplayidMalformed, DataBlockHeadersAtTheSectionEnd) {
    struct Case {
        Bytes bytes; // exactly the bytes left in the section
        // What displayid_block returns, the number of bytes consumed. In these cases it equals the
        // number of bytes given, so that a walk over the section ends here and neither loops nor
        // steps past the end.
        unsigned used;
        Messages messages;
    } cases[] = {
        {{0x00}, 1, {}},
        {{0x00, 0x00}, 2, {}},
        {{0x03}, 1, {"F: Not enough bytes remaining"}},
        {{0x00, 0x05}, 2, {"F: Not enough bytes remaining"}},
        {{0x03, 0x00, 0x14}, 3,
         {"F: The length of this DisplayID data block exceeds the number of bytes remaining"}},
        {{0x20, 0x00, 0x0c, 0x3a}, 4,
         {"F: Data block length is not enough to contain an OUI.",
          "F: The length of this DisplayID data block exceeds the number of bytes remaining"}},
        {{0x22, 0x00, 0x00}, 3, {}},
        {{0x00, 0x00, 0x00, 0x00}, 4, {}},
    };
    for (const auto& c : cases) {
        RecordingState state;
        const std::vector<unsigned char> data(c.bytes.begin(), c.bytes.end());
        // Tag 0x03 belongs to 1.x but is decoded as 2.0 here. The expected lists have no message
        // about the version, which shows that the remaining bytes are checked before the tag is.
        EXPECT_EQ(state.displayid_block(v20, data.data(), unsigned(data.size())), c.used);
        EXPECT_EQ(tagged(state), c.messages) << c.bytes.size() << " bytes from " << int(c.bytes[0]);
    }
}


// Every tag with short and odd payloads of all-ones bytes, each in a buffer of exactly its size:
// no decoder reads beyond its data block (checked by the sanitizer build).
TEST(DisplayidMalformed, EveryTagWithShortPayloads) {
    // 2 versions x 130 tags x 41 lengths x 2 revision bytes make 21320 calls. The messages are not
    // compared; what counts is that each call consumes exactly the header and payload it was
    // given.
    for (unsigned version : {0x13u, 0x20u}) {
        for (unsigned tag = 0; tag <= 0x81; tag++) {
            // Kept for all lengths of a tag, so the decoders also meet blocks they have already
            // seen.
            auto state = std::make_unique<RecordingState>();
            for (unsigned length = 0; length <= 40; length++) {
                std::vector<unsigned char> data(3 + length, 0xff);
                data[0] = (unsigned char)tag;
                data[2] = (unsigned char)length;
                // No flag set, then every flag and revision bit set, to reach the optional parts
                // of the decoders.
                for (unsigned char rev : {0x00, 0xff}) {
                    data[1] = rev;
                    EXPECT_EQ(state->displayid_block(version, data.data(), unsigned(data.size())),
                              data.size());
                }
            }
        }
    }
}


// 1280x720 at 60 Hz (CTA-861 VIC 4) as a preferred type I descriptor.
Bytes preferred720() {
    // 7425 units of 10 kHz are 74.25 MHz, and the totals are 1280 + 370 = 1650 and 720 + 30 = 750:
    // 74250000 / (1650 x 750) = 60 Hz.
    return dataBlock(0x03, 0, detailedDescriptor({7425, 1280, 370, 110, 40, 720, 30, 5, 5}, 0x84));
}

TEST(DisplayidSection, PreferredTimingsAreFlaggedInTheModelines) {
    // Goes through the tessarine::EDID class instead of the recording state, to check that the
    // preferred flag of the extension reaches the modelines.
    tessarine::EDID edid;
    ASSERT_TRUE(edid.parse(
        joinBlocks(baseBlock(4), {displayidBlock(v13, productId() + preferred720())})));
    EXPECT_EQ(edid.failureCount(), 0);
    const auto modes = edid.getModelines();
    // Looked up by width, because the base block's 1920 mode is in the EDID too and the order of
    // the list is not what is being tested.
    const auto mode = std::find_if(modes.first.begin(), modes.first.end(),
                                   [](const auto& m) { return m.hdisplay == 1280; });
    // Has to stop the test on failure, since the iterator is dereferenced next.
    ASSERT_NE(mode, modes.first.end());
    EXPECT_TRUE(mode->flags & tessarine::ModePreferred);
    // Modelines give the clock in Hz, whereas the timings above use kHz.
    EXPECT_EQ(mode->clock, 74250000u);
    EXPECT_EQ(mode->htotal, 1650u);
    EXPECT_EQ(mode->vtotal, 750u);
}

} // namespace
} // namespace edid_test

// DisplayID extension blocks: the section framing, the data block walk and dispatch, every data
// block type with its length checks, and the checks after all blocks. Cases are hand-made
// sections, decoded behind a conforming base block.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "edid_test_support.h"

namespace edid_test {
namespace {

constexpr unsigned char v13 = 0x13;
constexpr unsigned char v20 = 0x20;

Bytes dataBlock(unsigned char tag, unsigned char rev, const Bytes& payload) {
    Bytes x = {tag, rev, (unsigned char)payload.size()};
    x.insert(x.end(), payload.begin(), payload.end());
    return x;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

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
    Bytes x = extensionBlock(0x70);
    x[1] = version;
    x[2] = (unsigned char)blocks.size();
    x[3] = productType;
    x[4] = extensionCount;
    std::copy(blocks.begin(), blocks.end(), x.begin() + 5);
    unsigned char sum = 0;
    for (unsigned i = 1; i < 5 + blocks.size(); i++)
        sum += x[i];
    x[5 + blocks.size()] = (unsigned char)(0x100 - sum);
    return x;
}

// Product Identification with the VESA OUI, which identifies without a message.
Bytes productId(unsigned char version = v13, unsigned char rev = 0) {
    Bytes p(12, 0);
    p[0] = 0x3a;
    p[1] = 0x02;
    p[2] = 0x92;
    return dataBlock(version >= 0x20 ? 0x20 : 0x00, rev, p);
}

// Type I/VII descriptor of the base block's 1920x1080 60 Hz timing.
Bytes detailed1080(unsigned option = 0x84, unsigned clockUnitsKhz = 10) {
    Bytes d(20, 0);
    put24(d, 0, 148500 / clockUnitsKhz - 1);
    d[3] = (unsigned char)option;
    put16(d, 4, 1919);
    put16(d, 6, 279);
    put16(d, 8, 87 | 0x8000);
    put16(d, 10, 43);
    put16(d, 12, 1079);
    put16(d, 14, 44);
    put16(d, 16, 3 | 0x8000);
    put16(d, 18, 4);
    return d;
}

Bytes preferredType1() {
    return dataBlock(0x03, 0, detailed1080());
}

Bytes preferredType7() {
    return dataBlock(0x22, 0, detailed1080(0x84, 1));
}

// Display Parameters 1.x: image size in 0.1 mm and native pixels.
Bytes parameters(unsigned width, unsigned height, unsigned nativeW, unsigned nativeH) {
    Bytes p(12, 0);
    put16(p, 0, width);
    put16(p, 2, height);
    put16(p, 4, nativeW);
    put16(p, 6, nativeH);
    return dataBlock(0x01, 0, p);
}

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
    const char* what;
    std::vector<Bytes> blocks;
    Messages messages;
};

void runCases(const std::vector<SectionCase>& cases) {
    for (const auto& c : cases) {
        auto state = decodeDisplayid(c.blocks);
        EXPECT_EQ(tagged(*state), c.messages) << c.what;
    }
}

TEST(DisplayidSection, FramingAndFinalChecks) {
    Bytes longSection = displayidBlock(v13, productId() + preferredType1());
    longSection[2] = 125; // past the block: only 121 bytes are walked
    {
        unsigned char sum = 0;
        for (unsigned i = 1; i < 126; i++)
            sum += longSection[i];
        longSection[126] = (unsigned char)(0x100 - sum);
    }
    Bytes padding = displayidBlock(v13, productId() + preferredType1());
    padding[120] = 1;
    Bytes badChecksum = displayidBlock(v13, productId() + preferredType1());
    badChecksum[5 + badChecksum[2]] += 1;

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
         {displayidBlock(v13, productId() + preferredType1() + dataBlock(0x22, 0, detailed1080(0, 1)))},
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
        {"unknown tag", {displayidBlock(v13, productId() + preferredType1() + dataBlock(0x50, 0, {1, 2}))},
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
    ASSERT_EQ(state->displayid_preferred_list.size(), 1u);
    EXPECT_EQ(state->displayid_preferred_list[0].type_text, "DTD");
    const timings& t = state->displayid_preferred_list[0].timing;
    EXPECT_EQ(t.h_active, 1920u);
    EXPECT_EQ(t.v_active, 1080u);
    EXPECT_EQ(t.pixel_clock_khz, 148500u);
    EXPECT_EQ(t.h_back_porch, 148);
    EXPECT_EQ(t.v_back_porch, 36);
    EXPECT_TRUE(t.h_sync_positive && t.v_sync_positive);
    EXPECT_EQ(t.h_ratio, 16u);
    EXPECT_EQ(t.v_ratio, 9u);
}

} // namespace
} // namespace edid_test

// The block sequence and the Block Map, LS-EXT, DI-EXT and VTB-EXT extensions.
#include <gtest/gtest.h>

#include "edid_test_support.h"

namespace edid_test {
namespace {

// In a map placed in block 1, tags[i] lands in byte i + 1 and describes block i + 2: {0x10, 0x60}
// claims tag 0x10 for block 2 and 0x60 for block 3. The length is not checked; at most 126 tags
// fit before the checksum in byte 127.
Bytes blockMap(std::vector<unsigned char> tags) {
    Bytes x = extensionBlock(0xf0);
    std::copy(tags.begin(), tags.end(), x.begin() + 1);
    return x;
}

// Writes the header and leaves the body zero, so the caller fills in what the counts announce.
// Descriptors follow from byte 5: 18 bytes per DTD, then 3 per CVT code, then 2 per standard
// timing.
Bytes videoTimingBlock(unsigned dtds, unsigned cvts, unsigned sts) {
    Bytes x = extensionBlock(0x10);
    x[1] = 1;
    x[2] = dtds;
    x[3] = cvts;
    x[4] = sts;
    return x;
}

TEST(EdidBlocks, UnknownAndDeprecatedExtensions) {
    auto state = decode(joinBlocks(baseBlock(4), {extensionBlock(0x60)}));
    EXPECT_EQ(state->texts(), std::vector<std::string>{"Unknown Extension Block."});
    EXPECT_EQ(state->names(), std::vector<std::string>{"DTD 1"});
    // block_nr ends at 256 although two blocks were joined, so it must not be read as the number
    // of blocks present.
    EXPECT_EQ(state->block_nr, 256);

    state = decode(joinBlocks(baseBlock(4), {extensionBlock(0x20)}));
    EXPECT_EQ(state->texts(),
              std::vector<std::string>{"Deprecated extension block for EDID 2.0, do not use."});
}

TEST(EdidBlocks, ExtensionCountAndChecksum) {
    Bytes x = joinBlocks(baseBlock(4), {extensionBlock(0x60)});
    x[0x7e] = 0;
    x[128 + 127] += 1;
    // The changed count needs a new checksum in block 0, while block 1 keeps its spoiled one. The
    // other bytes of block 1 sum to 0x60, so 256 - 96 = 160 is right and 161 is reported.
    fixChecksum(x, 0);
    auto state = decode(x);
    EXPECT_TRUE(state->has("EDID specified wrong number of extension blocks"));
    EXPECT_TRUE(state->has("Invalid checksum 161 (should be 160)."));
}

TEST(EdidBlocks, BlockMaps) {
    struct Case {
        const char* what;
        std::vector<Bytes> extensions;
        std::vector<std::string> messages;
    } cases[] = {
        {"matching tags", {blockMap({0x10, 0x60}), videoTimingBlock(0, 0, 0), extensionBlock(0x60)},
         {"Unknown Extension Block."}},
        {"zero tag for an existing block",
         {blockMap({0x10}), videoTimingBlock(0, 0, 0), extensionBlock(0x60)},
         {"Block 3 tag mismatch", "Unknown Extension Block."}},
        {"wrong tag", {blockMap({0x40}), videoTimingBlock(0, 0, 0)}, {"Block 2 tag mismatch"}},
        {"map outside block 1", {videoTimingBlock(0, 0, 0), blockMap({})},
         // It describes blocks from 129 on, which do not exist.
         {"No EDID Block Map Extension found in block 1.", "Must be used in block 1 and 128.\n"}},
        {"tag beyond the end, then a gap",
         {blockMap({0x10, 0x10, 0, 0x10}), videoTimingBlock(0, 0, 0)},
         {"Invalid block number 3"}},
    };
    for (const auto& c : cases) {
        Bytes base = baseBlock(4);
        auto state = decode(joinBlocks(base, c.extensions));
        // The whole list is compared in order, so an additional message fails the case too. In the
        // gap case this shows that the tag for block 5 draws no message after the invalid block 3.
        EXPECT_EQ(state->texts(), c.messages) << c.what;
    }
}

TEST(EdidBlocks, VideoTimingBlock) {
    // One DTD puts the CVT code at 5 + 18 = 23 and the standard timings at 23 + 3 = 26.
    Bytes vtb = videoTimingBlock(1, 1, 2);
    const Bytes dtd = encodeDtd({});
    std::copy(dtd.begin(), dtd.end(), vtb.begin() + 5);
    // The low five bits of the last byte select refresh rates. 0x38 sets two of them, so this
    // single code yields two CVT timings.
    const unsigned char cvt[] = {0x1b, 0x24, 0x38};
    std::copy(std::begin(cvt), std::end(cvt), vtb.begin() + 23);
    // The width is (0xd1 + 31) * 8 = 1920. The top two bits of the second byte give 16:9, the low
    // six the rate less 60: 0xc0 is 60 Hz, 0xca is 70 Hz.
    vtb[26] = 0xd1; // DMT 0x52
    vtb[27] = 0xc0;
    vtb[28] = 0xd1; // 1920x1080 at 70 Hz: GTF
    vtb[29] = 0xca;
    auto state = decode(joinBlocks(baseBlock(4), {vtb}));
    EXPECT_EQ(state->names(),
              (std::vector<std::string>{"DTD 1", "DTD", "CVT", "CVT", "DMT 0x52", "GTF     "}));
    EXPECT_EQ(state->dtd_list.size(), 1u); // the block's own timings are not numbered

    // The seventh DTD would start at 5 + 18 * 6 = 113 and end beyond byte 127, so it is refused.
    // The CVT code and standard timing announced after it leave no record either.
    Bytes seven = videoTimingBlock(7, 1, 1);
    for (unsigned i = 0; i < 6; i++)
        std::copy(dtd.begin(), dtd.end(), seven.begin() + 5 + 18 * i);
    state = decode(joinBlocks(baseBlock(4), {seven}));
    EXPECT_EQ(state->recorded.size(), 7u); // DTD 1 and six of the block's
    EXPECT_TRUE(state->has("Not enough bytes remain for more DTDs in the VTB-EXT."));

    // Standard timings start at byte 113: seven fit before byte 127.
    Bytes many = videoTimingBlock(6, 0, 8);
    for (unsigned i = 0; i < 6; i++)
        std::copy(dtd.begin(), dtd.end(), many.begin() + 5 + 18 * i);
    for (unsigned i = 0; i < 7; i++) {
        many[113 + 2 * i] = 0xd1;
        many[114 + 2 * i] = 0xc0;
    }
    state = decode(joinBlocks(baseBlock(4), {many}));
    const auto names = state->names();
    EXPECT_EQ(std::count(names.begin(), names.end(), std::string("DMT 0x52")), 7);
    EXPECT_TRUE(state->has("Not enough bytes remain for more STs in the VTB-EXT."));

    Bytes badVersion = videoTimingBlock(1, 0, 0);
    badVersion[1] = 2;
    EXPECT_EQ(decode(joinBlocks(baseBlock(4), {badVersion}))->texts(),
              std::vector<std::string>{"Invalid version 2"});
}

TEST(EdidBlocks, DisplayInformationBlock) {
    Bytes di = extensionBlock(0x40);
    EXPECT_EQ(decode(joinBlocks(baseBlock(4), {di}))->texts(),
              std::vector<std::string>{"Invalid version 0.\n"});

    di[1] = 1;
    di[5] = 1;  // inside the interface area of an interface type 0
    di[14] = 5; // unknown sub-pixel layout
    // The top two bits count the curves and the low six the entries: 0x41 is 1 and 1.
    di[0x51] = 0x41; // one white curve of one entry
    di[0x60] = 1;    // beyond it
    EXPECT_EQ(decode(joinBlocks(baseBlock(4), {di}))->texts(),
              (std::vector<std::string>{"Bytes 0x02-0x0d should be 0.", "Unknown Sub-Pixel Layout 5",
                                        "Bytes should be 0."}));

    Bytes full = extensionBlock(0x40);
    full[1] = 1;
    full[2] = 3;    // interface type 3 wants data format 0x48
    full[3] = 0xc1; // dated release with stray bits
    full[5] = 13;
    full[6] = 0;
    full[7] = 0x41;
    full[8] = 0x15;
    full[9] = 255;
    full[10] = full[11] = 0xff;
    full[32] = 17;
    full[0x27] = 1;
    full[0x51] = 0xc0;
    // The messages come in the order of the bytes, so a check that moves in the decoder changes
    // this list.
    EXPECT_EQ(decode(joinBlocks(baseBlock(4), {full}))->texts(),
              (std::vector<std::string>{
                  "Bits 5-0 of byte 0x03 should be 0.", "Bad month number.", "Bad day number.",
                  "Bit 6 of byte 0x07 should be 0.", "Bit 0 of byte 0x07 should be 0.",
                  "Data Format should be 0x48", "Invalid Min-PCF 255", "Invalid Max-PCF 65535",
                  "Supported Color Bit-Depth of Sub-Channel Blue value is 17",
                  "Bytes 0x27-0x36 should be 0.\n", "Bits 7-6 of byte 0x51 cannot be 0x03."}));
}

TEST(EdidBlocks, LocalizedStringBlock) {
    Bytes ls = extensionBlock(0x50);
    EXPECT_TRUE(decode(joinBlocks(baseBlock(4), {ls}))->messages.empty());

    // The length includes its own byte: the first table fills bytes 5 to 8, the second 9 to 11.
    // The zero length in byte 12 ends the list, which makes byte 20 unused space.
    ls[5] = 4;  // a table of four bytes
    ls[6] = 3;  // unknown encoding
    ls[9] = 3;  // a second table of three bytes
    ls[10] = 1;
    ls[20] = 7; // stray byte after the tables
    EXPECT_EQ(decode(joinBlocks(baseBlock(4), {ls}))->texts(),
              (std::vector<std::string>{"Unknown UTF Type 3", "Non-zero values in unused space."}));
}

} // namespace
} // namespace edid_test

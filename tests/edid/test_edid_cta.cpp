// CTA-861 extension blocks: header and data block collection, video, HDMI, room, speaker and
// video capability data blocks, references resolved after the last block, native checks.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "edid_test_support.h"

namespace edid_test {
namespace {

// Drawn by a block that leaves the decoder without a VCDB, for instance because its data blocks
// were not read. Compared as a full text, so the wording must match the decoder's exactly.
const char* const kMissingVcdb =
    "Missing VCDB, needed for Set Selectable RGB Quantization to avoid interop issues.";
// The base block used here does not list 640x480p60 among its established timings, so a test that
// expects no such message has to supply VIC 1 as an SVD.
const char* const kMissingVic1 =
    "Required 640x480p60 timings are missing in the established timings and the SVD list (VIC 1).";

// The header byte holds the tag in its top three bits and the payload length in the low five: tag
// 2 with one byte gives 0x41. A payload of more than 31 bytes would spill into the tag bits, and
// nothing here checks for that.
Bytes dataBlock(unsigned tag, const Bytes& payload) {
    Bytes x(payload.size() + 1);
    x[0] = (unsigned char)((tag << 5) | payload.size());
    std::copy(payload.begin(), payload.end(), x.begin() + 1);
    return x;
}

// The extended tag is the first payload byte and counts towards the length, which leaves 30 bytes
// for the rest. The payload is taken by value, so the insertion does not alter a caller's block
// that is used again.
Bytes extended(unsigned char extTag, Bytes payload) {
    payload.insert(payload.begin(), extTag);
    return dataBlock(7, payload);
}

// VIC 1 and a VCDB with selectable RGB quantization, underscanned IT and CE formats: what
// every block below carries unless a test is about them.
Bytes vic1() {
    return dataBlock(2, {0x01});
}
// 0x4a sets bit 6 for selectable RGB quantization and the value 2, underscanned, in both the IT
// bits 3-2 and the CE bits 1-0. The PT bits 5-4 stay 0.
Bytes vcdb(unsigned char flags = 0x4a) {
    return extended(0x00, {flags});
}
// The OUI 00-0C-03 is stored with its lowest byte first. What follows starts with the two bytes of
// the physical address, so afterOui[3] is the maximum TMDS clock and afterOui[4] the flags for
// latency and video fields.
Bytes hdmiVsdb(const Bytes& afterOui) {
    Bytes p{0x03, 0x0c, 0x00};
    p.insert(p.end(), afterOui.begin(), afterOui.end());
    return dataBlock(3, p);
}

// Builds header, data blocks and DTDs in that order without a bounds check, so the content has to
// end before byte 127. In byte3, bit 7 means underscanned IT formats, bit 6 basic audio, bit 5
// YCbCr 4:4:4, and the low four bits count the native DTDs: 0xc1 is underscan, basic audio and one
// native DTD.
Bytes ctaBlock(unsigned char byte3, const std::vector<Bytes>& blocks,
               const std::vector<Bytes>& dtds = {}, unsigned char revision = 3) {
    Bytes x(128, 0);
    x[0] = 0x02;
    x[1] = revision;
    x[3] = byte3;
    unsigned pos = 4;
    for (const auto& b : blocks) {
        std::copy(b.begin(), b.end(), x.begin() + pos);
        pos += unsigned(b.size());
    }
    // The offset of the first DTD is also the end of the data blocks, so it must be stored before
    // the DTDs move pos. With vic1() and vcdb() it is 4 + 2 + 3 = 9.
    x[2] = (unsigned char)pos;
    for (const auto& d : dtds) {
        std::copy(d.begin(), d.end(), x.begin() + pos);
        pos += 18;
    }
    return x;
}

// The default is EDID 1.3 because an HDMI block in a 1.4 EDID draws a message of its own, which
// would disturb the exact lists.
std::unique_ptr<RecordingState> decodeCta(const std::vector<Bytes>& ctas, unsigned minor = 3) {
    return decode(joinBlocks(baseBlock(minor), ctas));
}

// The name must match in full, including the padding of the number: "VIC   1" has three spaces,
// "VIC  16" two.
bool recorded(const RecordingState& s, const std::string& name) {
    const auto names = s.names();
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(EdidCta, ConformingBlockAndPreferredFirstSvd) {
    // VIC 16 (native) first, byte 3 without native DTDs: VIC 16 becomes the first preferred
    // timing. It matches the base block's DTD but for the image size.
    auto s = decodeCta({ctaBlock(0xc0, {dataBlock(2, {0x90, 0x04, 0x01}), vcdb()})});
    // 0x90 is VIC 16 with the native bit 7 set. The low bits of 0xc0 announce no native DTD, and
    // the message is about that count.
    EXPECT_EQ(s->texts(), std::vector<std::string>{
                              "For improved preferred timing interoperability, set 'Native "
                              "detailed modes' to 1."});
    // The VIC goes in front of the base block's DTD, which was decoded earlier, so the list is not
    // in decoding order. The size is asserted because the entries are indexed next.
    ASSERT_EQ(s->preferred_list.size(), 2u);
    EXPECT_EQ(s->preferred_list[0].type_text, "VIC  16");
    EXPECT_EQ(s->preferred_list[1].type_text, "DTD 1");
    ASSERT_EQ(s->native_list.size(), 1u);
    EXPECT_EQ(s->native_list[0].type_text, "VIC  16");
    EXPECT_EQ(s->native_list[0].flags_text, "native");
    EXPECT_TRUE(recorded(*s, "VIC   4"));
    EXPECT_TRUE(recorded(*s, "VIC   1"));
}

TEST(EdidCta, HeaderAndClosingChecks) {
    struct Case {
        const char* name;
        Bytes block;
        std::vector<std::string> expected;
    };
    // The data blocks end at byte 9 and no DTD follows, so byte 120 lies in the padding.
    Bytes padding = ctaBlock(0xc1, {vic1(), vcdb()});
    padding[120] = 1;
    Bytes noOffset = ctaBlock(0xc1, {});
    noOffset[2] = 0;
    // The lists are exact and ordered. Revision 0 reports VIC 1 and the VCDB as missing although
    // the block carries both, so its data blocks are not read; revision 4 is read in spite of its
    // message. VIC 16 given three times is reported once. The overscanned case clears bit 7 of
    // byte 3 and has 1 instead of 2 in the IT bits of 0x46.
    const Case cases[] = {
        {"revision 0", ctaBlock(0xc1, {vic1(), vcdb()}, {}, 0),
         {"Invalid CTA-861 Extension revision 0.", kMissingVic1, kMissingVcdb}},
        {"revision 2", ctaBlock(0xc0, {}, {}, 2),
         {"Deprecated CTA-861 Extension revision 2.", kMissingVic1, kMissingVcdb}},
        {"revision 4", ctaBlock(0xc1, {vic1(), vcdb()}, {}, 4),
         {"Unknown CTA-861 Extension revision 4"}},
        {"no offset", noOffset, {kMissingVic1, kMissingVcdb}},
        {"overscanned", ctaBlock(0x41, {vic1(), vcdb(0x46)}),
         {"IT Video Formats are overscanned by default, but normally this should be "
          "underscanned.",
          "IT scan behavior is expected to support underscanned."}},
        {"padding", padding, {"CTA-861 padding contains non-zero bytes."}},
        {"unknown extended tag", ctaBlock(0xc1, {vic1(), vcdb(), extended(0x09, {1, 2, 3, 4})}),
         {"Unknown CTA-861 Video-Related Data Block (extended tag 0x09, length 4)"}},
        {"unknown tag 0", ctaBlock(0xc1, {vic1(), vcdb(), dataBlock(0, {1})}),
         {"Unknown CTA-861 Data Block (tag 0x00, length 1)"}},
        {"zero-length extended", ctaBlock(0xc1, {vic1(), vcdb(), dataBlock(7, {})}),
         {"Extended tag cannot have zero length."}},
        {"second VCDB", ctaBlock(0xc1, {vic1(), vcdb(), vcdb()}),
         {"Only one instance of this Data Block is allowed."}},
        {"audio without basic audio", ctaBlock(0x81, {vic1(), vcdb(), dataBlock(1, {9, 7, 7})}),
         {"Audio information is present, but bit 6 of Byte 3 of the CTA-861 Extension header "
          "indicates no Basic Audio support."}},
        {"more native DTDs", ctaBlock(0xc2, {vic1(), vcdb()}),
         {"There are more Native DTDs than DTDs."}},
        {"duplicate VIC", ctaBlock(0xc1, {dataBlock(2, {0x01, 0x10, 0x10, 0x10}), vcdb()}),
         {"Duplicate VIC 16"}},
        {"unknown VIC", ctaBlock(0xc1, {dataBlock(2, {0x01, 0xf0}), vcdb()}),
         {"Unknown VIC 240"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeCta({c.block})->texts(), c.expected);
    }
    // Data blocks that run past the DTD offset.
    Bytes past = ctaBlock(0xc1, {vic1(), vcdb()});
    // The first data block fills bytes 4 and 5, so an offset of 5 cuts it in half.
    past[2] = 5;
    EXPECT_TRUE(decodeCta({past})->has("Invalid offset"));
}

TEST(EdidCta, NativeDtdReferencesAndTheirResolution) {
    // Two native DTDs while the EDID has one: the message and a single reference, resolved to
    // the base block's DTD after the last block.
    auto s = decodeCta({ctaBlock(0xc2, {vic1(), vcdb()})});
    EXPECT_TRUE(s->has("There are more Native DTDs than DTDs."));
    ASSERT_EQ(s->native_list.size(), 1u);
    // The reference pads its number, unlike the name "DTD 1" of the decoded timing. The text
    // therefore shows that the entry came from byte 3, and the next check that it was resolved.
    EXPECT_EQ(s->native_list[0].type_text, "DTD   1");
    EXPECT_EQ(s->native_list[0].timing, s->dtd_list[0].timing);

    // A DTD in the CTA block counts as DTD 2; byte 3 names both native.
    Dtd d;
    // This is 1280x720 at 60 Hz: 74250 kHz / (1650 * 750). It has to differ in size from the base
    // block's 1920x1080 for the check on mixed resolutions below.
    d.clockKhz = 74250, d.hActive = 1280, d.hBlank = 370, d.hFront = 110, d.hSync = 40;
    d.vActive = 720, d.vBlank = 30, d.vFront = 5, d.vSync = 5;
    s = decodeCta({ctaBlock(0xc2, {vic1(), vcdb()}, {encodeDtd(d)})});
    // The count runs on from the base block, so the DTD in the CTA block is the second of the
    // EDID.
    EXPECT_EQ(s->dtd_count, 2);
    ASSERT_EQ(s->native_list.size(), 2u);
    EXPECT_EQ(s->native_list[1].timing.h_active, 1280u);
    // Two native timings of different sizes draw the message about a mix, and it replaces the one
    // about multiple timings.
    EXPECT_TRUE(s->has("Native progressive timings are a mix of several resolutions."));
    EXPECT_FALSE(s->has("Multiple native progressive timings are defined."));
}

TEST(EdidCta, ClosingChecksRunPerBlock) {
    // The VCDB only in the second block: only the first block misses it.
    auto s = decodeCta({ctaBlock(0xc1, {vic1()}), ctaBlock(0xc1, {vcdb()})});
    EXPECT_EQ(s->count(kMissingVcdb), 1u);
    // A VCDB in each block is a second instance.
    s = decodeCta({ctaBlock(0xc1, {vic1(), vcdb()}), ctaBlock(0xc1, {vcdb()})});
    // The instance check spans the blocks, unlike the check for a missing VCDB above.
    EXPECT_TRUE(s->has("Only one instance of this Data Block is allowed."));
    // Byte 3 differs between blocks.
    s = decodeCta({ctaBlock(0xc1, {vic1(), vcdb()}), ctaBlock(0xd1, {})});
    // 0xc1 and 0xd1 differ in bit 4 alone; the native count is the same.
    EXPECT_TRUE(s->has("Byte 3 must be the same for all CTA-861 Extension Blocks."));
}

TEST(EdidCta, HdmiBlocks) {
    struct Case {
        const char* name;
        std::vector<Bytes> blocks;
        unsigned minor;
        std::vector<std::string> expected;
    };
    // The OUI C4-5D-D8 of the HDMI Forum, lowest byte first.
    const Bytes forumVsdb = dataBlock(3, {0xd8, 0x5d, 0xc4, 1, 0});
    // The TMDS byte counts in steps of 5 MHz: 68 is 340 and still allowed, 69 is 345. In the
    // "forum not after HDMI" case the VCDB stands between the two blocks. The "empty" case still
    // has its OUI, so the reported length 0 counts the bytes after it.
    const Case cases[] = {
        {"plain", {vic1(), vcdb(), hdmiVsdb({0x10, 0x00, 0x00})}, 3, {}},
        {"EDID 1.4", {vic1(), vcdb(), hdmiVsdb({0x10, 0x00, 0x00})}, 4,
         {"The HDMI Specification requires EDID 1.3 instead of 1.4"}},
        {"TMDS 340", {vic1(), vcdb(), hdmiVsdb({0x10, 0x00, 0x00, 68})}, 3, {}},
        {"TMDS 345", {vic1(), vcdb(), hdmiVsdb({0x10, 0x00, 0x00, 69})}, 3,
         {"HDMI VSDB Max TMDS rate is > 340."}},
        {"forum after HDMI", {vic1(), vcdb(), hdmiVsdb({0x10, 0x00}), forumVsdb}, 3, {}},
        {"forum not after HDMI", {vic1(), hdmiVsdb({0x10, 0x00}), vcdb(), forumVsdb}, 3,
         {"HDMI Forum VSDB did not immediately follow the HDMI VSDB."}},
        {"empty", {vic1(), vcdb(), hdmiVsdb({})}, 3, {"Empty Data Block with length 0"}},
        {"unknown HDMI VIC", {vic1(), vcdb(), hdmiVsdb({0x10, 0, 0, 0, 0x20, 0x00, 0x40, 5})},
         3, {"Unknown HDMI VIC 5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeCta({ctaBlock(0xc1, c.blocks)}, c.minor)->texts(), c.expected);
    }
}

TEST(EdidCta, HdmiLatencies) {
    struct Case {
        unsigned char video, audio;
        std::vector<std::string> expected;
    };
    // A latency byte v stands for (v - 1) * 2 ms. Video 11 is 20 ms, so audio 5 is 8 ms and
    // earlier, 21 is 40 ms and exactly at the limit of video + 20, and 22 is 42 ms and beyond it.
    // 253 lies above the highest valid code, and the invalid value draws no further message from
    // the comparison.
    const Case cases[] = {
        {11, 11, {}},
        {11, 5, {"Audio latency < Video latency. This is discouraged for devices without HDMI "
                 "output."}},
        {11, 22, {"Video latency + 20 < Audio latency. This is forbidden for devices without "
                  "HDMI output."}},
        {11, 21, {"Video latency < Audio latency. This is discouraged for devices without HDMI "
                  "output."}},
        {253, 0, {"Invalid latency value"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.video) << "/" << int(c.audio));
        // Bit 7 of the flags byte 0x80 says that the two latency bytes follow.
        auto s = decodeCta(
            {ctaBlock(0xc1, {vic1(), vcdb(), hdmiVsdb({0x10, 0, 0, 0, 0x80, c.video, c.audio})})});
        EXPECT_EQ(s->texts(), c.expected);
    }
}

// Flag 0x20 announces the video fields: a byte of 3D flags, then a byte with the number of HDMI
// VICs in its top three bits and the length of the 3D part in the low five. 0x40 means two VICs,
// 0x20 one, and 0x04 four bytes of 3D data.
TEST(EdidCta, HdmiVicsAnd3d) {
    // HDMI VICs 1 and 5: VIC 95's timing as "HDMI VIC 1"; VIC 95 is no SVD.
    auto s = decodeCta({ctaBlock(0xc1, {vic1(), vcdb(),
                                         hdmiVsdb({0x10, 0, 0, 0, 0x20, 0x00, 0x40, 1, 5})})});
    EXPECT_TRUE(s->has("Unknown HDMI VIC 5"));
    EXPECT_TRUE(s->has("HDMI VIC Codes must have their CTA-861 VIC equivalents in the VSB."));
    ASSERT_TRUE(recorded(*s, "HDMI VIC 1"));
    for (const auto& [name, t] : s->recorded)
        if (name == "HDMI VIC 1")
            EXPECT_EQ(t, *find_vic_id(95));
    // With VIC 95 among the SVDs the equivalence holds.
    s = decodeCta({ctaBlock(0xc1, {dataBlock(2, {0x01, 95}), vcdb(),
                                   hdmiVsdb({0x10, 0, 0, 0, 0x20, 0x00, 0x20, 1})})});
    // The same HDMI VIC 1 no longer draws the message, now that 95 stands beside VIC 1 in the SVD
    // list.
    EXPECT_FALSE(s->has("HDMI VIC Codes must have their CTA-861 VIC equivalents in the VSB."));

    // 3D: 2D_VIC_order entries with a detail byte; a mask of zero records nothing.
    s = decodeCta({ctaBlock(0xc1, {vic1(), vcdb(),
                                   hdmiVsdb({0x10, 0, 0, 0, 0x20, 0x00, 0x04, 0x08, 0x30,
                                             0x08, 0x10})})});
    // An entry has the VIC index in its high and the structure in its low four bits. Structure 8
    // takes a detail byte with the value in its high four bits: 0x30 is 3 and reported, 0x10 is 1
    // and accepted.
    EXPECT_EQ(s->texts(), std::vector<std::string>{"not-in-use 3D_Detail_X value 3"});
    s = decodeCta({ctaBlock(0xc1, {vic1(), vcdb(),
                                   hdmiVsdb({0x10, 0, 0, 0, 0x20, 0xc0, 0x04, 0, 0, 0, 0})})});
    EXPECT_TRUE(s->messages.empty());
    s = decodeCta({ctaBlock(0xc1, {vic1(), vcdb(),
                                   hdmiVsdb({0x10, 0, 0, 0, 0x20, 0x00, 0x01, 0x37})})});
    // 0x37 is VIC index 3 with structure 7. The list has one SVD, so the index is too large as
    // well.
    EXPECT_EQ(s->texts(), (std::vector<std::string>{"Unknown 3D_Structure_X value 7",
                                                    "HDMI 2D VIC indices max index too large"}));
}

TEST(EdidCta, VideoFormatsAndReferences) {
    // Lvfd 1, RID 4: the 60 Hz family with factors 1 and 2, both mapping to VICs.
    auto s = decodeCta({ctaBlock(0xc1, {vic1(), vcdb(), dataBlock(6, {0x00, 0x04})})});
    // The first payload byte gives the descriptor length less one in its low bits: 0x00 means one
    // byte each, here 0x04 for RID 4. A format that maps to a VIC is still recorded, besides
    // drawing its message.
    EXPECT_TRUE(recorded(*s, "RID 4@30p"));
    EXPECT_TRUE(recorded(*s, "RID 4@60p"));
    EXPECT_TRUE(s->has("Not allowed since it maps to VIC 34"));
    EXPECT_TRUE(s->has("Not allowed since it maps to VIC 16"));
    // RID 11 at 144 Hz has no VIC.
    s = decodeCta({ctaBlock(0xc1, {vic1(), vcdb(), dataBlock(6, {0x01, 0x0b, 0x40})})});
    EXPECT_TRUE(recorded(*s, "RID 11@144p"));
    EXPECT_EQ(s->count("Not allowed since it maps to VIC 118"), 0u);
    // 0x1d is 29, one beyond the 28 RIDs that the comparison at the end of the file covers.
    s = decodeCta({ctaBlock(0xc1, {vic1(), vcdb(), dataBlock(6, {0x00, 0x1d})})});
    EXPECT_EQ(s->texts(), std::vector<std::string>{"Unknown RID 29"});
    // 0x01 asks for descriptors of two bytes, but one byte follows.
    s = decodeCta({ctaBlock(0xc1, {vic1(), vcdb(), dataBlock(6, {0x01, 0x04})})});
    EXPECT_EQ(s->texts(), std::vector<std::string>{"Length - 1 is not a multiple of Lvfd."});

    // A preference block referring to DTD 1 replaces the preferred list; DTD 3 does not exist.
    s = decodeCta({ctaBlock(0xc1, {vic1(), vcdb(), extended(0x0d, {129, 131})})});
    // References from 129 on count DTDs, so 131 is 131 - 128 = 3. The invalid entry is dropped and
    // does not stop the valid one from being resolved.
    EXPECT_EQ(s->texts(), std::vector<std::string>{"Invalid DTD 3"});
    ASSERT_EQ(s->preferred_list.size(), 1u);
    EXPECT_EQ(s->preferred_list[0].type_text, "DTD   1");
    EXPECT_EQ(s->preferred_list[0].timing, s->dtd_list[0].timing);

    // A native resolution block naming a RID of the first video format at 60 Hz.
    s = decodeCta({ctaBlock(0xc1, {vic1(), vcdb(), dataBlock(6, {0x01, 0x0b, 0x82}),
                                   extended(0x08, {166})})});
    // 166 - 160 = 6 is the rate index, and index 6 is 60 Hz, the same index that is passed to
    // rid_ovt_timing below.
    ASSERT_EQ(s->native_list.size(), 1u);
    EXPECT_EQ(s->native_list[0].type_text, "RID 11@60p");
    EXPECT_EQ(s->native_list[0].timing, *rid_ovt_timing(11, 6));
    // Bit 0 of the second byte announces an image size, and the block ends there. The check on the
    // bits F41-F46 must then stay silent.
    s = decodeCta({ctaBlock(0xc1, {vic1(), vcdb(), extended(0x08, {1, 0x01})})});
    EXPECT_TRUE(s->has("Data Block too short for Image Size"));
    EXPECT_FALSE(s->has("Bits F41-F46 must be 0."));
}

TEST(EdidCta, YcbcrBlocks) {
    // Each bit of the map stands for one SVD in list order. 0x03 names two while the list holds
    // VIC 1 alone, so bit 1 points past the end and bit 0 is still applied.
    auto s = decodeCta({ctaBlock(0xc1, {vic1(), vcdb(), extended(0x0f, {0x03})})});
    EXPECT_TRUE(s->has("Max index too large (#SVDs)."));
    ASSERT_TRUE(recorded(*s, "VIC   1"));
    EXPECT_TRUE(s->recorded.back().second.ycbcr420_only);

    // 0x60 is VIC 96. VIC 1 clashes with the regular list, and the second 96 with the first.
    s = decodeCta({ctaBlock(0xc1, {vic1(), vcdb(), extended(0x0e, {0x01, 0x60, 0x60})})});
    EXPECT_TRUE(s->has("YCbCr 4:2:0-only VIC 1 is also a regular VIC."));
    EXPECT_TRUE(s->has("Duplicate YCbCr 4:2:0 VIC 96"));
}

TEST(EdidCta, RoomSpeakerAndVideoCapability) {
    struct Case {
        const char* name;
        std::vector<Bytes> blocks;
        std::vector<std::string> expected;
    };
    // Seven pairs of bytes: bit 5 marks the speaker active, the low bits hold channel index 0 to
    // 6, and the second byte is the speaker's position.
    const Bytes sldb7 = extended(0x14, {0x20, 0, 0x21, 1, 0x22, 2, 0x23, 3, 0x24, 4, 0x25, 5,
                                        0x26, 6});
    // Bit 5 of the first room byte is the SLD flag: clear in 0x47, set in 0x61. Without a room
    // block a single active speaker already exceeds the count. VCDB 0x7f has 3 in the PT, IT and
    // CE fields, which makes them equal, and 0x0a lacks the RGB bit 6.
    const Case cases[] = {
        {"room 3 bytes", {extended(0x13, {0x40, 0, 0})}, {"Empty Data Block with length 3"}},
        {"room SLD clear, SLDB present", {extended(0x13, {0x47, 0, 0, 0}), sldb7},
         {"'SLD' flag is 0, but a Speaker Location Data Block is present.",
          "Number of active speakers is larger than 'Speaker Count'"}},
        {"SLDB without room", {extended(0x14, {0x20, 0})},
         {"Number of active speakers is larger than 'Speaker Count'"}},
        {"SLDB twice active", {extended(0x13, {0x61, 0, 0, 0}), extended(0x14, {0x20, 0, 0x20, 1})},
         {"Channel Index 0 was already marked 'Active'."}},
        {"VCDB 0xc0", {vcdb(0xc0)},
         {"IT scan behavior is expected to support underscanned.",
          "'CE video formats not supported' makes no sense."}},
        {"VCDB 0x7f", {vcdb(0x7f)},
         {"S_PT is equal to S_IT and S_CE, so should be set to 0 instead."}},
        {"VCDB no RGB", {vcdb(0x0a)}, {"Set Selectable RGB Quantization to avoid interop issues."}},
        {"VCDB empty", {extended(0x00, {})}, {"Empty Data Block with length 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Bytes> blocks{vic1()};
        blocks.insert(blocks.end(), c.blocks.begin(), c.blocks.end());
        // Byte 1 of an extended block is its extended tag, and 0 is the VCDB. Adding the default
        // one there would draw the message about a second instance. This relies on the first block
        // of each case being an extended one.
        if (c.blocks.front()[1] != 0x00)
            blocks.push_back(vcdb());
        EXPECT_EQ(decodeCta({ctaBlock(0xc1, blocks)})->texts(), c.expected);
    }
    // With YCbCr 4:4:4 in the header, YCbCr quantization should be selectable too.
    EXPECT_EQ(decodeCta({ctaBlock(0xe1, {vic1(), vcdb(0x7f)})})->texts(),
              (std::vector<std::string>{
                  "Set Selectable YCbCr Quantization to avoid interop issues.",
                  "S_PT is equal to S_IT and S_CE, so should be set to 0 instead."}));
}

TEST(EdidCta, DisplayIdTimingsInCtaBlocks) {
    // A type VII descriptor for 1920x1080 at 148.5 MHz: named VTDB 1 and representable as a DTD.
    Bytes t7{0x02, 0x03, 0x44, 0x02, 0x00, 0x7f, 0x07, 0x17, 0x01, 0x57, 0x80, 0x2b, 0x00,
             0x37, 0x04, 0x2c, 0x00, 0x03, 0x80, 0x04, 0x00};
    // The fields are stored less one with the lowest byte first: 0x7f 0x07 is 1919 and gives 1920
    // pixels, 0x37 0x04 is 1079 and gives 1080 lines. With the extended tag the payload is 22
    // bytes, within the limit of 31.
    auto s = decodeCta({ctaBlock(0xc1, {vic1(), vcdb(), extended(0x22, t7)})});
    EXPECT_TRUE(recorded(*s, "VTDB 1"));
    EXPECT_TRUE(s->has("This T7VTDB can be represented as an 18-byte DTD."));
    // A preference for VTDB 1 resolves to that timing.
    s = decodeCta({ctaBlock(0xc1, {vic1(), vcdb(), extended(0x22, t7), extended(0x0d, {145})})});
    // References from 145 on count the VTDBs, so 145 is the first. The single entry shows that the
    // base block's DTD 1 was replaced.
    ASSERT_EQ(s->preferred_list.size(), 1u);
    EXPECT_EQ(s->preferred_list[0].timing.h_active, 1920u);
    EXPECT_EQ(s->preferred_list[0].timing.v_active, 1080u);
    // A type VIII block naming DMT 0x04 gives the T8VTDB reference.
    s = decodeCta({ctaBlock(0xc1, {vic1(), vcdb(), extended(0x23, {0x01, 0x04}),
                                   extended(0x0d, {254})})});
    EXPECT_TRUE(recorded(*s, "DMT 0x04"));
    ASSERT_EQ(s->preferred_list.size(), 1u);
    EXPECT_EQ(s->preferred_list[0].timing, *find_dmt_id(4));
    // 254 stands for the type VIII block, so without one the reference cannot be resolved.
    s = decodeCta({ctaBlock(0xc1, {vic1(), vcdb(), extended(0x0d, {254})})});
    EXPECT_TRUE(s->has("Invalid T8VTDB."));
}

// Every RID at every rate against edid-decode's listing (data/rid_expectations.txt, recorded by
// gen_rid_expectations.py): the VIC it maps to, or its OVT timing.
TEST(EdidCta, RidTimingsMatchEdidDecode) {
    std::ifstream in(std::string(GLIM_TEST_SOURCE_DIR) + "/data/rid_expectations.txt");
    ASSERT_TRUE(in.good());
    unsigned lines = 0;
    for (std::string line; std::getline(in, line); lines++) {
        SCOPED_TRACE(line);
        std::istringstream fields(line);
        unsigned rid, rate;
        std::string kind;
        fields >> rid >> rate >> kind;
        // The search starts at 1 and leaves out index 0. An unknown rate ends at 16 and stops the
        // test before the index is used.
        unsigned idx = 1;
        while (idx < 16 && cta_vf_rates[idx] != rate)
            idx++;
        ASSERT_LT(idx, 16u);
        if (kind == "vic") {
            unsigned vic;
            fields >> vic;
            EXPECT_EQ(rid_to_vic((unsigned char)rid, idx), vic);
            continue;
        }
        // A format with its own OVT timing must not map to a VIC as well. Above index 8 the lookup
        // is not made here and 0 is taken as the answer.
        EXPECT_EQ(idx <= 8 ? rid_to_vic((unsigned char)rid, idx) : 0, 0);
        int hf, hs, hb, vf, vs, vb;
        unsigned khz;
        fields >> hf >> hs >> hb >> vf >> vs >> vb >> khz;
        const timings* t = rid_ovt_timing((unsigned char)rid, idx);
        ASSERT_NE(t, nullptr);
        // The vectors are compared as a whole, so a failure prints the six blanking values side by
        // side.
        EXPECT_EQ((std::vector<int>{t->h_front_porch, t->h_sync_width, t->h_back_porch,
                                    t->v_front_porch, t->v_sync_width, t->v_back_porch}),
                  (std::vector<int>{hf, hs, hb, vf, vs, vb}));
        EXPECT_EQ(t->pixel_clock_khz, khz);
    }
    // 28 RIDs at 15 rates make 420 lines. Without this check an empty or shortened file would
    // pass, because the loop would compare less or nothing.
    EXPECT_EQ(lines, 28u * 15u);
}

} // namespace
} // namespace edid_test

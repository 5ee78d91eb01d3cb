// The EDID front end: framing checks, hexadecimal text, logging and the modeline lists.
#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "edid/edid_hex.h"
#include "edid_test_support.h"
#include "glimvane/edid/edid.h"
#include "support/log_capture.h"

namespace edid_test {
namespace {

using tessarine::DisplayModeline;
using tessarine::EDID;
using tessarine::LogLevel;
using tessarine::test::LogCapture;

// Feeds synthetic EDID images to EDID::parse and checks what it returns, what LogCapture records
// and what the getters and getModelines give afterwards. Most tests start from baseBlock(4), patch
// a few bytes and then repair the checksum, because a block with a wrong sum is refused before its
// fields are decoded. Framing faults make parse return false and leave empty results, while a bad
// field only raises the failure count and decoding goes on. Several tests parse twice with one
// object to prove that a refused input also clears earlier results.
TEST(EdidFrontEnd, RejectsBadFraming) {
    LogCapture log;
    EDID edid;
    EXPECT_FALSE(edid.parse(Bytes{}));
    EXPECT_TRUE(log.entries().empty());

    // 100 bytes do not fill one 128-byte block. Unlike the empty input above, this refusal is
    // logged.
    EXPECT_FALSE(edid.parse(Bytes(100, 0)));
    EXPECT_TRUE(log.contains(LogLevel::ERROR, "EDID is truncated"));

    Bytes two = joinBlocks(baseBlock(4), {extensionBlock(0x60)});
    // Byte 200 lies in the second block (128 to 255), so the base block stays valid and still the
    // whole input is refused.
    two[200] ^= 1;
    EXPECT_FALSE(edid.parse(two));
    EXPECT_TRUE(log.contains(LogLevel::ERROR, "Block 1 has a checksum error"));
    EXPECT_STREQ(log.entries().back().location.function, "parse");
    EXPECT_EQ(edid.getProductName(), "");
    EXPECT_TRUE(edid.getModelines().first.empty());
}

TEST(EdidFrontEnd, SizeLimit) {
    LogCapture log;
    EDID edid;
    // One base block and 255 extensions make 256 * 128 = 32768 bytes, the largest size accepted.
    std::vector<Bytes> extensions(255, extensionBlock(0x60));
    Bytes full = joinBlocks(baseBlock(4), extensions);
    full[0x7e] = 255;
    // Writing the extension count at 0x7e changes the sum of block 0, so its checksum must follow.
    fixChecksum(full, 0);
    ASSERT_EQ(full.size(), 32768u);
    EXPECT_TRUE(edid.parse(full));
    EXPECT_EQ(edid.getProductName(), "TEST");

    full.insert(full.end(), extensions[0].begin(), extensions[0].end());
    // With the sums repaired, the length of 257 * 128 = 32896 bytes is what gets reported, not a
    // checksum error.
    fixChecksums(full);
    EXPECT_FALSE(edid.parse(full));
    EXPECT_TRUE(log.contains(LogLevel::ERROR, "Binary EDID length 32896 is greater than 32768"));
    // The name TEST from the accepted parse above must be gone.
    EXPECT_EQ(edid.getProductName(), "");
    EXPECT_TRUE(edid.getModelines().first.empty());
    EXPECT_TRUE(edid.getModelines().second.empty());
}

TEST(EdidFrontEnd, HexText) {
    struct Case {
        const char* text;
        Bytes bytes;
    } cases[] = {
        {"00ff", {0x00, 0xff}}, {"0G", {0xff}},        {"ABC", {0xab}},
        {"00 FF", {0x00, 0xff}}, {"G0", {0xf0}},        {"", {}},
        {"a", {}},
    };
    // Spaces are skipped and an odd last digit is dropped, so "ABC" gives only ab. A character
    // that is no hex digit does not stop the conversion: the expected bytes are those of a digit
    // with all bits set, ff for "0G" and f0 for "G0".
    for (const auto& c : cases)
        EXPECT_EQ(tessarine::edidHexToBytes(c.text), c.bytes) << c.text;

    const Bytes base = baseBlock(4);
    std::string text;
    for (unsigned char b : base)
        text += fmt::format("{:02X}", b);
    EDID edid;
    EXPECT_TRUE(edid.parse(std::string_view(text)));
    EXPECT_EQ(edid.getSerialNo(), "SN1");
    // A lone digit yields no bytes, so this fails as the empty input does.
    EXPECT_FALSE(edid.parse(std::string_view("0")));
}

TEST(EdidFrontEnd, FailuresAreLoggedAndDecodingGoesOn) {
    LogCapture log;
    Bytes x = baseBlock(4);
    x[0x10] = 60; // invalid week
    // Without a valid checksum parse would stop at framing and never reach the week.
    fixChecksum(x, 0);
    EDID edid;
    EXPECT_TRUE(edid.parse(x));
    EXPECT_EQ(edid.failureCount(), 1);
    EXPECT_EQ(edid.warningCount(), 0);
    EXPECT_TRUE(log.contains(LogLevel::ERROR, "Invalid week 60 of manufacture."));
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "EDID conformity failed"));
    // Field errors are logged from inside fail, whereas the framing error in RejectsBadFraming
    // carries parse as its function.
    EXPECT_STREQ(log.entriesAt(LogLevel::ERROR).front().location.function, "fail");
    EXPECT_EQ(edid.getProductName(), "TEST");
    EXPECT_EQ(edid.getSerialNo(), "SN1");
    EXPECT_EQ(edid.getModelines().first.size(), 1u);

    // A later failed parse leaves nothing of the earlier one.
    EXPECT_FALSE(edid.parse(Bytes(128, 1)));
    EXPECT_EQ(edid.getProductName(), "");
    EXPECT_EQ(edid.getSerialNo(), "");
    EXPECT_TRUE(edid.getModelines().first.empty());
    EXPECT_EQ(edid.failureCount(), 1); // kept from the last decode
}

TEST(EdidFrontEnd, WithoutNameDescriptorTheNameIsEmpty) {
    Bytes x = baseBlock(4);
    // Descriptor indexes count from 0. This one held the product name, and its absence counts as
    // the single failure expected below.
    setDescriptor(x, 2, dummyDescriptor());
    fixChecksum(x, 0);
    EDID edid;
    EXPECT_TRUE(edid.parse(x));
    EXPECT_EQ(edid.getProductName(), "");
    EXPECT_EQ(edid.failureCount(), 1);
}

TEST(EdidFrontEnd, ModelineListsAndIdentifiers) {
    Bytes x = baseBlock(4);
    x[0x23] = 0x20;        // established 640x480 at 60 Hz (DMT 0x04)
    // The first byte gives the width, (0xd1 + 31) * 8 = 1920, and the second the aspect ratio and
    // refresh rate. Likewise 0x31 gives (49 + 31) * 8 = 640.
    x[0x26] = 0xd1;        // standard timing of DMT 0x52: the same mode as DTD 1
    x[0x27] = 0xc0;
    x[0x28] = 0x31;        // standard timing of DMT 0x04 again
    x[0x29] = 0x40;
    Dtd second = reducedBlanking1080();
    second.flags = 0x1a; // +H -V
    setDescriptor(x, 1, encodeDtd(second));
    fixChecksum(x, 0);
    EDID edid;
    ASSERT_TRUE(edid.parse(x));
    const auto lists = edid.getModelines();

    ASSERT_EQ(lists.first.size(), 2u);
    const DisplayModeline& preferred = lists.first[0];
    EXPECT_EQ(preferred.name, "DTD 1");
    // 0x1 and 0x4 are positive horizontal and vertical sync; 0x4000 and 0x8000 are the preferred
    // marks. DTD 2 has 0x8 for its negative vertical sync.
    EXPECT_EQ(preferred.flags, 0x1u | 0x4u | 0x4000u | 0x8000u);
    // The clock is in Hz here: 148500000 / (2200 * 1125) = 60, the rate in the key.
    EXPECT_EQ(preferred.clock, 148500000u);
    EXPECT_EQ(preferred.htotal, 2200u);
    EXPECT_EQ(preferred.vtotal, 1125u);
    EXPECT_EQ(preferred.key, "1920x1080p@60");
    EXPECT_EQ(preferred.label, "1920 x 1080p @ 60 Hz");
    EXPECT_EQ(lists.first[1].name, "DTD 2");
    EXPECT_EQ(lists.first[1].flags, 0x1u | 0x8u);
    EXPECT_EQ(lists.first[1].key, "1920x1080p@59.934");

    // DMT 0x52 equals DTD 1 but is listed again in the other list; DMT 0x04 once.
    ASSERT_EQ(lists.second.size(), 2u);
    // The list does not follow byte order: DMT 0x04 is set at 0x23, ahead of the standard timings,
    // yet comes second.
    EXPECT_EQ(lists.second[0].name, "DMT 0x52");
    // Not the preferred timing itself: the table timing has no image size.
    EXPECT_EQ(lists.second[0].flags, 0x1u | 0x4u);
    // Keys are unique across both lists. DTD 1 already holds the plain key, so this equal mode
    // gets the suffix #2.
    EXPECT_EQ(lists.second[0].key, "1920x1080p@60#2");
    EXPECT_EQ(lists.second[0].label, "1920 x 1080p @ 60 Hz #2");
    EXPECT_EQ(lists.second[1].name, "DMT 0x04");
    EXPECT_EQ(lists.second[1].htotal, 800u); // borders count
    EXPECT_EQ(lists.second[1].key, "640x480p@59.94");

    // Building the lists again gives the same keys.
    EXPECT_EQ(edid.getModelines().second[0].key, "1920x1080p@60#2");
}

TEST(EdidFrontEnd, NotNativeClearsPreferredMarks) {
    Bytes x = baseBlock(4);
    // Bit 1 of byte 0x18 governs both preferred marks; the timing itself stays in the list.
    x[0x18] &= ~0x02;
    fixChecksum(x, 0);
    EDID edid;
    ASSERT_TRUE(edid.parse(x));
    const auto lists = edid.getModelines();
    ASSERT_EQ(lists.first.size(), 1u);
    EXPECT_EQ(lists.first[0].flags & 0xc000u, 0u);
}

TEST(EdidFrontEnd, InterlacedOddFieldTotal) {
    Bytes x = baseBlock(4);
    setDescriptor(x, 0, encodeDtd(interlaced1080()));
    fixChecksum(x, 0);
    EDID edid;
    ASSERT_TRUE(edid.parse(x));
    const auto lists = edid.getModelines();
    ASSERT_EQ(lists.first.size(), 1u);
    // The height is that of the whole frame, not the 540 lines of one field.
    EXPECT_EQ(lists.first[0].vdisplay, 1080u);
    EXPECT_EQ(lists.first[0].vtotal, 1080u + 22u + 1u);
    EXPECT_TRUE(lists.first[0].flags & 0x10u);
}

TEST(EdidFrontEnd, AllTestDataDecodesWithoutCrashing) {
    namespace fs = std::filesystem;
    int files = 0;
    // One object takes every file in turn, so results left over from one would show up in the
    // next.
    EDID edid;
    for (const auto& entry : fs::directory_iterator(fs::path(GLIM_TESTDATA_DIR) / "edid")) {
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The result is ignored on purpose, as a refused file is acceptable here; its lists are
        // then empty and the loops below check nothing.
        edid.parse(data);
        const auto lists = edid.getModelines();
        for (const auto& list : {lists.first, lists.second})
            for (const auto& mode : list)
                EXPECT_FALSE(mode.key.empty()) << entry.path();
        files++;
    }
    // Keeps the test from passing on an empty or incomplete data folder.
    EXPECT_GE(files, 399);
}

} // namespace
} // namespace edid_test

/*
 * Fixes the byte layout of ByteBuffer and the behaviour of its read cursor. Values are added and
 * then compared as hexadecimal text or read back with the matching methods; bytesOf copies without
 * moving the cursor, so a test can check the bytes first and read them afterwards. Reads past the
 * end go through expectEndOfData, which checks the message as well as the type. One test takes its
 * expected bytes from Python and is skipped where python3 is not installed.
 */
#include "byte_buffer_bytes.h"

#include "glimvane/util/uuid.h"
#include "support/command_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessarine {
namespace {

using testing::bytesFromHex;
using testing::bytesOf;
using testing::commandOutput;
using testing::haveProgram;
using testing::hexOf;

// A read that succeeds is a failure here. Only ByteBufferException is caught, so any other
// exception goes on to the test framework and fails the test too.
void expectEndOfData(const std::function<void()>& read) {
    try {
        read();
        ADD_FAILURE() << "no exception";
    } catch (const ByteBufferException& error) {
        EXPECT_STREQ(error.what(), "End of data");
    }
}

TEST(ByteBuffer, NumbersAreLittleEndianWithoutGaps) {
    ByteBuffer buffer;
    buffer.add(1);
    EXPECT_EQ(hexOf(bytesOf(buffer)), "01000000");
    buffer.clear();
    buffer.add(1.0);
    // The bits of 1.0 are 0x3FF0000000000000; with the lowest byte first, the text ends in f03f.
    EXPECT_EQ(hexOf(bytesOf(buffer)), "000000000000f03f");
    buffer.clear();
    buffer.add(std::string("ab"));
    // Text has no length in front, only a zero byte behind it. readString consumes that byte as
    // well, so the cursor ends at 3 and not 2.
    EXPECT_EQ(hexOf(bytesOf(buffer)), "616200");
    EXPECT_EQ(buffer.readString(), "ab");
    EXPECT_EQ(buffer.reader_idx(), 3u);
}

// Python's struct module lays out the same sequence of values.
TEST(ByteBuffer, LayoutMatchesPythonStruct) {
    if (!haveProgram(testing::python3()))
        GTEST_SKIP() << "python3 is not installed";
    // The order and width of these values must match the struct format below, letter by letter.
    // Its "<" means little-endian without padding, and 4s holds the three bytes of the text with
    // its terminator.
    ByteBuffer buffer;
    buffer.add(static_cast<unsigned char>(0xFE));
    buffer.add(static_cast<signed char>(-2));
    buffer.add(static_cast<unsigned short>(0xBEEF));
    buffer.add(static_cast<short>(-12345));
    buffer.add(0xDEADBEEFu);
    buffer.add(-123456789);
    buffer.add(3.5f);
    buffer.add(0x0123456789ABCDEFull);
    buffer.add(-1234567890123456789ll);
    buffer.add(-0.1);
    buffer.add(std::numeric_limits<double>::infinity());
    buffer.add(std::string("h\xC3\xA9"));
    // A Uuid is laid out as its plain 64-bit number, the final Q of the format.
    buffer.add(Uuid(0x1122334455667788ull));
    // The backslashes pass through two layers: four in this literal are two for the shell, which
    // leaves one inside its double quotes, so Python sees \xc3. Writing through sys.stdout adds no
    // line end that would spoil the comparison.
    const auto python = commandOutput(
        testing::python3() + " -c \"import struct,sys; sys.stdout.write(struct.pack('<BbHhIifQqdd4sQ', 0xFE, "
        "-2, 0xBEEF, -12345, 0xDEADBEEF, -123456789, 3.5, 0x0123456789ABCDEF, "
        "-1234567890123456789, -0.1, float('inf'), b'h\\\\xc3\\\\xa9\\\\x00', "
        "0x1122334455667788).hex())\"");
    ASSERT_TRUE(python.has_value());
    EXPECT_EQ(hexOf(bytesOf(buffer)), *python);
}

TEST(ByteBuffer, ReadsBackEveryKindInOrder) {
    ByteBuffer buffer;
    // The values lie where a wrong sign or width shows: 200 read as a signed byte would be -56,
    // and 60000 as a signed word -5536.
    buffer.add(static_cast<unsigned char>(200));
    buffer.add(static_cast<signed char>(-100));
    buffer.add(static_cast<unsigned short>(60000));
    buffer.add(static_cast<short>(-30000));
    buffer.add(4000000000u);
    buffer.add(INT32_MIN);
    buffer.add(-2.25f);
    buffer.add(UINT64_MAX);
    buffer.add(INT64_MIN);
    buffer.add(std::nan(""));
    buffer.add(std::string());
    buffer.add(Uuid(42));
    const uint8_t raw[] = {9, 8, 7};
    buffer.add(raw, 3);

    EXPECT_EQ(buffer.readUByte(), 200);
    EXPECT_EQ(buffer.readByte(), -100);
    EXPECT_EQ(buffer.readUWord(), 60000);
    EXPECT_EQ(buffer.readWord(), -30000);
    EXPECT_EQ(buffer.readUInt32(), 4000000000u);
    EXPECT_EQ(buffer.readInt32(), INT32_MIN);
    EXPECT_EQ(buffer.readFloat(), -2.25f);
    EXPECT_EQ(buffer.readUInt64(), UINT64_MAX);
    EXPECT_EQ(buffer.readInt64(), INT64_MIN);
    // NaN is not equal to itself, so it needs isnan instead of a comparison.
    EXPECT_TRUE(std::isnan(buffer.readDouble()));
    EXPECT_EQ(buffer.readString(), "");
    EXPECT_EQ(buffer.readUuid(), Uuid(42));
    unsigned char back[3] = {};
    // Raw bytes are stored without a length, so the reader has to know that there are three.
    buffer.readBytes(3, back);
    EXPECT_EQ(back[2], 7);
    EXPECT_EQ(buffer.readSpace(), 0u);

    // Going back to the start loses nothing: the bytes stay in the buffer after they are read.
    buffer.reset_reader();
    EXPECT_EQ(buffer.readUByte(), 200);
}

TEST(ByteBuffer, ShortReadsThrowAndLeaveTheCursor) {
    ByteBuffer buffer;
    // Three bytes are one short of the smallest number read below, and none of them is zero, so
    // the texts find no terminator either.
    const uint8_t three[] = {1, 2, 3};
    buffer.add(three, 3);
    struct Read {
        const char* name;
        std::function<void(ByteBuffer&)> read;
    };
    const Read reads[] = {
        {"int32", [](ByteBuffer& b) { b.readInt32(); }},
        {"uint32", [](ByteBuffer& b) { b.readUInt32(); }},
        {"float", [](ByteBuffer& b) { b.readFloat(); }},
        {"int64", [](ByteBuffer& b) { b.readInt64(); }},
        {"uint64", [](ByteBuffer& b) { b.readUInt64(); }},
        {"double", [](ByteBuffer& b) { b.readDouble(); }},
        {"uuid", [](ByteBuffer& b) { b.readUuid(); }},
        {"bytes", [](ByteBuffer& b) {
             unsigned char out[4];
             b.readBytes(4, out);
         }},
        {"unterminated text", [](ByteBuffer& b) { b.readString(); }},
        {"unterminated wide text", [](ByteBuffer& b) { b.readUcs2WString(); }},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.name);
        buffer.reset_reader();
        expectEndOfData([&] { r.read(buffer); });
        // The wide text is left out of this check: one 16-bit unit fits into the three bytes
        // before the data ends, so its cursor is not expected to stay at 0.
        if (std::string(r.name).find("wide") == std::string::npos)
            EXPECT_EQ(buffer.reader_idx(), 0u);
    }
    buffer.reset_reader();
    // Bytes 01 02 give 0x0201 and one byte is left. The next word fails without taking it, so it
    // can still be read as 3.
    EXPECT_EQ(buffer.readWord(), 0x0201);
    expectEndOfData([&] { buffer.readWord(); });
    EXPECT_EQ(buffer.reader_idx(), 2u);
    EXPECT_EQ(buffer.readUByte(), 3);
    expectEndOfData([&] { buffer.readUByte(); });
    expectEndOfData([&] { buffer.readByte(); });
}

TEST(ByteBuffer, GetCopiesWhatIsThereWithoutTheCursor) {
    const uint8_t ten[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    ByteBuffer buffer(ten, 10);
    uint8_t out[8] = {};
    // Eight bytes are asked for from offset 5 of ten, so five are copied and counted. An offset at
    // or past the end gives 0, where the read methods would throw.
    EXPECT_EQ(buffer.get(out, 8, 5), 5u);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(out[4], 9);
    EXPECT_EQ(buffer.get(out, 8, 10), 0u);
    EXPECT_EQ(buffer.get(out, 8, 1000), 0u);
    EXPECT_EQ(buffer.reader_idx(), 0u);
}

TEST(ByteBuffer, AppendingAnotherBufferTakesAllItsBytes) {
    ByteBuffer first;
    first.add(1);
    ByteBuffer second;
    second.add(2);
    second.add(3);
    second.readInt32(); // its cursor does not matter
    first.add(second);
    EXPECT_EQ(hexOf(bytesOf(first)), "010000000200000003000000");
    // Source and target are the same buffer here, so its 12 bytes must be copied correctly even if
    // growing moves the storage; the result is 24.
    first.add(first);
    EXPECT_EQ(first.readSpace(), 24u);
    // Moves the cursor off zero, so that the check after clear shows it is reset along with the
    // bytes.
    first.readInt32();
    first.clear();
    EXPECT_EQ(first.reader_idx(), 0u);
    EXPECT_EQ(first.readSpace(), 0u);
}

TEST(ByteBuffer, WideTexts) {
    // The vector is a temporary that is gone after this line, so the buffer must hold its own
    // copy. The units D83D and DE00 combine to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    ByteBuffer buffer(bytesFromHex("3dd800de0000").data(), 6);
    EXPECT_EQ(buffer.readUtf16WString(), std::wstring(1, wchar_t(0x1F600)));

    // DC00 is the second half of a pair and may not come first in UTF-16.
    const auto lone = bytesFromHex("00dc00dc0000");
    ByteBuffer bad(lone.data(), lone.size());
    try {
        bad.readUtf16WString();
        ADD_FAILURE() << "no exception";
    } catch (const ByteBufferException& error) {
        EXPECT_STREQ(error.what(), "Bad UTF-16 surrogate");
    }
    bad.reset_reader();
    // The UCS-2 read knows no pairs and takes each unit as one character, so the same bytes are
    // fine here.
    EXPECT_EQ(bad.readUcs2WString(), (std::wstring{wchar_t(0xDC00), wchar_t(0xDC00)}));

    // The first half of a pair followed by the letter A, which is no second half.
    const auto highThenLetter = bytesFromHex("3dd841000000");
    ByteBuffer unpaired(highThenLetter.data(), highThenLetter.size());
    EXPECT_THROW(unpaired.readUtf16WString(), ByteBufferException);

    // Four units before the terminator give three characters, as only the last two units form a
    // pair.
    const auto mixed = bytesFromHex("4100e9003dd800de0000");
    ByteBuffer text(mixed.data(), mixed.size());
    EXPECT_EQ(text.readUtf16WString(), (std::wstring{L'A', wchar_t(0xE9), wchar_t(0x1F600)}));
}

} // namespace
} // namespace tessarine

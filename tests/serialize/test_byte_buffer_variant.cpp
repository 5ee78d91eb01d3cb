/*
 * Checks the byte form of a Variant: a one-byte tag followed by the value's bytes, numbers
 * little-endian, texts ended by a 0 byte and lists led by a 32-bit count. Two helpers turn a value
 * into hex and hex back into a value, so expected forms can be written out as literals. The first
 * tests cover exact bytes and round trips, with Python's struct module as an independent witness.
 * The later ones cover refusals and broken input, where a failed write must add no bytes and a
 * failed read must stay inside the buffer.
 */
#include "byte_buffer_bytes.h"

#include "glimvane/core/variant.h"
#include "support/command_output.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace tessarine {
namespace {

using testing::bytesFromHex;
using testing::bytesOf;
using testing::commandOutput;
using testing::hexOf;

std::string formOf(const Variant& value) {
    ByteBuffer buffer;
    buffer.add(value);
    return hexOf(bytesOf(buffer));
}

// The check for leftover bytes is non-fatal, so the value is returned even when it fails and the
// caller's own checks still run.
Variant readBack(const std::string& hex) {
    const auto bytes = bytesFromHex(hex);
    ByteBuffer buffer(bytes.data(), bytes.size());
    Variant value;
    buffer.readVariant(value);
    EXPECT_EQ(buffer.readSpace(), 0u) << "the whole form is consumed";
    return value;
}

// The integer 1 is tag 02 plus eight bytes, lowest first. The colour is tag 0a plus four floats,
// where 1.0f is 0x3f800000 and so appears as 0000803f. The Uuid's first 08 is its tag, the second
// the lowest byte of the number.
TEST(VariantForm, WorkedExamples) {
    EXPECT_EQ(formOf(Variant(1)), "020100000000000000");
    EXPECT_EQ(formOf(Variant(true)), "0101");
    EXPECT_EQ(formOf(Variant("x")), "047800");
    EXPECT_EQ(formOf(Variant(std::vector<long long>{})), "0500000000");
    EXPECT_EQ(formOf(Variant(Color{1, 0, 0, 1})), "0a0000803f00000000000000000000803f");
    EXPECT_EQ(formOf(Variant()), "00");
    EXPECT_EQ(formOf(Variant(Uuid(0x0102030405060708ull))), "080807060504030201");
}

// Every kind the form carries reads back equal.
TEST(VariantForm, EveryValueItCanHoldReadsBackEqual) {
    const Variant values[] = {
        Variant(),
        Variant(true),
        Variant(false),
        Variant(0),
        Variant(std::numeric_limits<long long>::min()),
        Variant(std::numeric_limits<long long>::max()),
        Variant(0.0),
        Variant(-0.0),
        Variant(1e308),
        Variant(std::numeric_limits<double>::infinity()),
        Variant(std::numeric_limits<double>::denorm_min()),
        Variant(""),
        Variant("plain"),
        Variant("caf\xC3\xA9 \xF0\x9F\x98\x80"),
        Variant(std::string(100000, 'z')),
        Variant(std::vector<long long>{1, -1, std::numeric_limits<long long>::min()}),
        Variant(std::vector<double>{0.5, -2.25, 1e-300}),
        Variant(std::vector<double>{}),
        Variant(Uuid(0)),
        Variant(Uuid(UINT64_MAX)),
        Variant(std::vector<unsigned char>{0, 1, 0, 255, 0}),
        Variant(std::vector<unsigned char>{}),
        Variant(Color{0.1f, 0.2f, 0.3f, 0.4f}),
        Variant(std::vector<std::string>{"", "a", "", "b\xC3\xA9"}),
        Variant(std::vector<std::string>{}),
        Variant(Timecode{-90000, 29.97, true}),
        Variant(Timecode{123456789, 1000.0, false}),
    };
    // One after another in one stream, then read in the same order.
    ByteBuffer stream;
    // Sharing one stream makes lengths matter: a value that reads one byte too many or too few
    // shifts every value after it.
    for (const Variant& value : values)
        stream.add(value);
    for (const Variant& value : values) {
        SCOPED_TRACE(value.asString());
        // 12345 is not among the values, so a read that left its target alone would show. This
        // matters most for the undefined value, which must replace what was there.
        Variant back(12345);
        stream.readVariant(back);
        EXPECT_EQ(back.type(), value.type());
        EXPECT_TRUE(back.equals(value));
    }
    EXPECT_EQ(stream.readSpace(), 0u);
}

// NaN never equals itself, so it can't join the round-trip list above and is tested with isnan.
// The timecode with a frame rate of 0 is compared field by field.
TEST(VariantForm, InvalidTimecodesAndNaNKeepTheirFields) {
    Variant timecode = readBack(formOf(Variant(Timecode{5, 0.0, true})));
    ASSERT_EQ(timecode.type(), VariantType::Timecode);
    EXPECT_EQ(timecode.asTimecode().frameCount, 5);
    EXPECT_EQ(timecode.asTimecode().frameRate, 0.0);
    EXPECT_TRUE(timecode.asTimecode().dropFrame);

    Variant nan = readBack(formOf(Variant(std::nan(""))));
    ASSERT_EQ(nan.type(), VariantType::Double);
    EXPECT_TRUE(std::isnan(nan.as<double>()));
}

// Python's struct module lays out the same stream.
TEST(VariantForm, LayoutMatchesPythonStruct) {
    if (!testing::haveProgram(testing::python3()))
        GTEST_SKIP() << "python3 is not installed";
    ByteBuffer stream;
    stream.add(Variant(false));
    stream.add(Variant(-5));
    stream.add(Variant(0.25));
    stream.add(Variant("hi"));
    stream.add(Variant(std::vector<long long>{7, -7}));
    stream.add(Variant(std::vector<double>{1.5}));
    stream.add(Variant(std::vector<unsigned char>{1, 2, 3}));
    stream.add(Variant(std::vector<std::string>{"a", "bc"}));
    stream.add(Variant(Timecode{-3, 25.0, false}));
    // The < in the format means little-endian without padding, and each B that starts a value is
    // its tag, so Bq with 2, -5 is the integer -5. The backslashes pass through C++ and then the
    // shell's double quotes: four in the source become two, then the single one Python reads in
    // \x00.
    const auto python = commandOutput(
        testing::python3() +
        " -c \"import struct,sys; sys.stdout.write(struct.pack('<BBBqBdB3sBIqqBIdBI3sBI2s3sBqdB', "
        "1, 0, 2, -5, 3, 0.25, 4, b'hi\\\\x00', 5, 2, 7, -7, 6, 1, 1.5, 9, 3, b'\\\\x01\\\\x02\\\\x03', "
        "11, 2, b'a\\\\x00', b'bc\\\\x00', 12, -3, 25.0, 0).hex())\"");
    ASSERT_TRUE(python.has_value());
    EXPECT_EQ(hexOf(bytesOf(stream)), *python);
}

// The integer written first takes 9 bytes, one for the tag and eight for the number. Exactly 9
// must remain readable after the refusal, so not even the refused value's tag may stay behind.
void expectRefused(const Variant& value, const std::string& message) {
    ByteBuffer buffer;
    buffer.add(Variant(1));
    try {
        buffer.add(value);
        ADD_FAILURE() << "no exception";
    } catch (const ByteBufferException& error) {
        EXPECT_EQ(error.what(), message);
    }
    EXPECT_EQ(buffer.readSpace(), 9u) << "a refused value writes nothing";
    // The stream stays readable: the next value lands where the reader looks for it.
    buffer.add(Variant("after"));
    Variant first, second;
    buffer.readVariant(first);
    buffer.readVariant(second);
    EXPECT_EQ(second.asString(), "after");
}

TEST(VariantForm, ValuesWithoutAFormAreRefused) {
    // The explicit length of 3 is needed, as a plain literal would end at its 0 byte. On the wire
    // that byte would end the text early and leave the b to be read as the next tag.
    expectRefused(Variant(std::string("a\0b", 3)), "Texts holding a 0 byte can't be serialized");
    // The bad text comes second, so the tag, the count and the text before it must not remain in
    // the buffer either.
    expectRefused(Variant(std::vector<std::string>{"fine", std::string("\0", 1)}),
                  "Texts holding a 0 byte can't be serialized");
    expectRefused(Variant(VariantVector{Variant(1)}), "Vector and map types can't be serialized");
    // An empty vector is refused too: the type decides, not the content.
    expectRefused(Variant(VariantVector{}), "Vector and map types can't be serialized");
    expectRefused(Variant(VariantMap{{"k", Variant(1)}}),
                  "Vector and map types can't be serialized");

    test::LogCapture log;
    int target = 0;
    expectRefused(Variant::ptr(&target), "Pointer types can't be serialized");
    EXPECT_TRUE(log.contains(LogLevel::ERROR, "Pointer types can't be serialized"));
}

TEST(VariantForm, UnknownTagsLeaveTheTargetAndConsumeOneByte) {
    for (uint8_t tag : {uint8_t(7), uint8_t(13), uint8_t(200), uint8_t(255)}) {
        // The two bytes behind the unknown tag are the form of true. With only the tag consumed,
        // the second read starts at index 1 and finds that value.
        const uint8_t bytes[] = {tag, 0x01, 0x01};
        ByteBuffer buffer(bytes, 3);
        Variant target("kept");
        buffer.readVariant(target);
        EXPECT_EQ(target.asString(), "kept");
        EXPECT_EQ(buffer.reader_idx(), 1u);
        buffer.readVariant(target);
        EXPECT_TRUE(target.asBool());
    }
    EXPECT_TRUE(readBack("0102").asBool()) << "any non-zero byte is true";
    // Tag 0c, frame count 1, frame rate 25.0 (0x4039000000000000), then 80 as the flag, which
    // counts as true like any other non-zero byte.
    EXPECT_TRUE(readBack("0c0100000000000000000000000000394080").asTimecode().dropFrame);
}

// Every cut of a complete form throws, and nothing is read beyond the bytes there are
// (the sanitizer build checks that).
TEST(VariantForm, TruncatedFormsRaiseEndOfData) {
    const Variant values[] = {
        Variant(true),
        Variant(9),
        Variant(9.5),
        Variant("text"),
        Variant(std::vector<long long>{1, 2}),
        Variant(std::vector<double>{1, 2}),
        Variant(Uuid(5)),
        Variant(std::vector<unsigned char>{1, 2, 3}),
        Variant(Color{1, 1, 1, 1}),
        Variant(std::vector<std::string>{"ab", "c"}),
        Variant(Timecode{1, 25, false}),
    };
    for (const Variant& value : values) {
        const auto form = bytesFromHex(formOf(value));
        // Starts at 1 so that the tag is present, and stops one short of the full form. The
        // integer 9 has a form of 9 bytes and is cut at lengths 1 to 8.
        for (size_t length = 1; length < form.size(); ++length) {
            SCOPED_TRACE(formOf(value) + " cut at " + std::to_string(length));
            // A copy of exactly the cut bytes, so that nothing lies behind them.
            std::vector<uint8_t> cut(form.begin(), form.begin() + length);
            ByteBuffer buffer(cut.data(), cut.size());
            Variant target;
            try {
                buffer.readVariant(target);
                ADD_FAILURE() << "no exception";
            } catch (const ByteBufferException& error) {
                EXPECT_STREQ(error.what(), "End of data");
            }
            EXPECT_LE(buffer.reader_idx(), length);
        }
    }
}

TEST(VariantForm, HostileCountsAreCheckedBeforeAnythingIsMade) {
    // The first four announce 4294967295 elements. The last has a believable count of 2 and fails
    // only inside the second text, yet the target must still be undefined, so a half-read list may
    // not reach it.
    const char* forms[] = {
        "05ffffffff0100000000000000",  // 4 billion integers announced, one there
        "06ffffffff",                  // doubles
        "09ffffffff00",                // bytes
        "0bffffffff6100",              // texts
        "0b02000000610062",            // the second text has no end
    };
    for (const char* form : forms) {
        SCOPED_TRACE(form);
        const auto bytes = bytesFromHex(form);
        ByteBuffer buffer(bytes.data(), bytes.size());
        Variant target;
        EXPECT_THROW(buffer.readVariant(target), ByteBufferException);
        EXPECT_EQ(target.type(), VariantType::Undefined);
    }
}

TEST(VariantForm, RandomBytesNeverReadPastTheEnd) {
    // A fixed seed gives the same bytes on every run, so a failing round can be repeated.
    std::mt19937 random(143);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> smallTag(0, 13);
    for (int round = 0; round < 20000; ++round) {
        std::vector<uint8_t> bytes(size_t(byte(random) % 40));
        for (auto& b : bytes)
            b = uint8_t(byte(random));
        // Of 256 byte values only a few are known tags. Drawing the first byte from 0 to 13 sends
        // most rounds into the reading of a real form, while 7 and 13 keep the unknown tags in
        // play.
        if (!bytes.empty())
            bytes[0] = uint8_t(smallTag(random));
        ByteBuffer buffer(bytes.data(), bytes.size());
        Variant target;
        // The loop ends because each read takes at least the tag byte. Running out of data is a
        // normal outcome here, but another exception type, such as a failed allocation, is not
        // caught and fails the test.
        try {
            while (buffer.readSpace() > 0)
                buffer.readVariant(target);
        } catch (const ByteBufferException&) {
        }
        ASSERT_LE(buffer.reader_idx(), bytes.size());
    }
}

} // namespace
} // namespace tessarine

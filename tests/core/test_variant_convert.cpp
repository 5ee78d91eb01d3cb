/*
 * Checks how a Variant hands its value over as another type: reads through as<T>(), store() into
 * variables that already hold something, and parseInt() and parseDouble(), which replace the
 * Variant's own value. A kind that does not match raises no error; it gives a fallback value, an
 * emptied container or an untouched span, depending on the destination. Number reads and parsing
 * run over tables of cases, while the store tests fill most destinations beforehand so that
 * clearing and leaving alone can be told apart.
 */
#include "glimvane/core/variant.h"
#include "core/special_doubles.h"
#include "glimvane/util/log.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace tessarine {
namespace {

using test::kNaN;

// Doubles lose their fraction towards zero, and those beyond the range of long long end at its
// limits, where a plain C++ cast would be undefined. 1e300 becomes the maximum, whose low 32 bits
// are all ones, so as int it is -1; -1e300 becomes the minimum, whose low bits are all zero, so it
// is 0. Text is not parsed by these reads: "12" gives 0.
TEST(VariantAsNumber, IntegersAndDoublesFromEveryKind) {
    const struct {
        Variant value;
        long long asLongLong;
        int asInt;
        double asDouble;
    } cases[] = {
        {Variant(), 0, 0, 0.0},
        {Variant(true), 1, 1, 1.0},
        {Variant(false), 0, 0, 0.0},
        {Variant(-7), -7, -7, -7.0},
        // int keeps the low 32 bits.
        {Variant(0x1'0000'0005LL), 0x1'0000'0005LL, 5, 4294967301.0},
        {Variant(0xFFFF'FFFFLL), 0xFFFF'FFFFLL, -1, 4294967295.0},
        {Variant(2.9), 2, 2, 2.9},
        {Variant(-2.7), -2, -2, -2.7},
        {Variant(kNaN), 0, 0, kNaN},
        {Variant(1e300), std::numeric_limits<long long>::max(), -1, 1e300},
        {Variant(-1e300), std::numeric_limits<long long>::min(), 0, -1e300},
        {Variant("12"), 0, 0, 0.0},
        {Variant(Uuid(5)), 0, 0, 0.0},
        {Variant(std::vector<long long>{4}), 0, 0, 0.0},
        {Variant(Timecode{5, 25.0, false}), 0, 0, 0.0},
        {Variant::ptr(reinterpret_cast<void*>(8)), 0, 0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toStr(c.value.type()) + (" " + c.value.asString()));
        EXPECT_EQ(c.value.as<long long>(), c.asLongLong);
        EXPECT_EQ(c.value.as<int>(), c.asInt);
        // NaN is unequal to itself, so EXPECT_EQ would fail even for the right result.
        if (std::isnan(c.asDouble))
            EXPECT_TRUE(std::isnan(c.value.as<double>()));
        else
            EXPECT_EQ(c.value.as<double>(), c.asDouble);
    }
}

TEST(VariantAs, TextTimecodeAndColor) {
    EXPECT_EQ(Variant(5).as<std::string>(), "5");
    EXPECT_EQ(Variant(1.5).as<std::string>(), "1.50000000000000000000");

    const Timecode timecode = Variant(Timecode{-3, 29.97, true}).as<Timecode>();
    EXPECT_EQ(timecode.frameCount, -3);
    EXPECT_EQ(timecode.frameRate, 29.97);
    EXPECT_TRUE(timecode.dropFrame);
    const Timecode none = Variant("00:00:01:00").as<Timecode>();
    // The rate tells the fallback from a real value: a count of 0 alone could also be the first
    // frame of a valid timecode.
    EXPECT_EQ(none.frameRate, 0.0);
    EXPECT_EQ(none.frameCount, 0);

    const Color color = Variant(Color{0.25f, 0.5f, 0.75f, 0.125f}).as<Color>();
    EXPECT_EQ(color, (Color{0.25f, 0.5f, 0.75f, 0.125f}));
    // The fallback is opaque black, with an alpha of 1. The 16 zero bytes are as many as four
    // floats take, yet they are not reinterpreted as a Color, which would give an alpha of 0.
    for (const Variant& other : {Variant(), Variant("rgba(255,0,0,1)"), Variant(1),
                                 Variant(std::vector<unsigned char>(16, 0))}) {
        EXPECT_EQ(other.as<Color>(), (Color{0, 0, 0, 1})) << other.asString();
    }
}

TEST(VariantStore, VectorsTakeTheMatchingKindOrBecomeEmpty) {
    std::vector<double> doubles{9.0};
    Variant(std::vector<double>{1.0, 2.0}).store(doubles);
    EXPECT_EQ(doubles, (std::vector<double>{1.0, 2.0}));
    // The destination still holds 1.0 and 2.0 from the store above, so its being empty proves that
    // a mismatch clears it. A default put there beforehand is lost.
    Variant(std::vector<long long>{1, 2}).store(doubles);
    EXPECT_TRUE(doubles.empty()) << "an IntArray is no DoubleArray";

    std::vector<unsigned char> bytes{9};
    Variant(std::vector<unsigned char>{1, 2}).store(bytes);
    EXPECT_EQ(bytes, (std::vector<unsigned char>{1, 2}));
    bytes = {9};
    Variant(Color{1, 1, 1, 1}).store(bytes);
    EXPECT_TRUE(bytes.empty()) << "a Color is no ByteArray";

    std::vector<std::string> strings{"old"};
    Variant(std::vector<std::string>{"a", "b"}).store(strings);
    EXPECT_EQ(strings, (std::vector<std::string>{"a", "b"}));
    // Text with a comma is not split into elements.
    Variant("a,b").store(strings);
    EXPECT_TRUE(strings.empty());

    VariantMap map{{"old", Variant(1)}};
    // The old key has to go: the map is replaced, not merged into.
    Variant(VariantMap{{"k", Variant(2)}}).store(map);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.at("k").as<int>(), 2);
    Variant(3).store(map);
    EXPECT_TRUE(map.empty());

    VariantVector vector{Variant(1)};
    Variant(VariantVector{Variant("x"), Variant("y")}).store(vector);
    EXPECT_EQ(Variant(vector).asString(), "[x, y]");
    Variant(VariantMap{}).store(vector);
    EXPECT_TRUE(vector.empty());
}

// A span cannot grow, so the shorter side sets how many values are copied: three of the five into
// the small array, all five into the large one. Only the copy that cuts values off logs a warning.
TEST(VariantStore, SpanTakesWhatFits) {
    const Variant five(std::vector<double>{1, 2, 3, 4, 5});
    {
        test::LogCapture capture;
        std::array<double, 3> small{};
        five.store(std::span<double>(small));
        EXPECT_EQ(small, (std::array<double, 3>{1, 2, 3}));
        EXPECT_EQ(capture.messagesAt(LogLevel::WARNING),
                  std::vector<std::string>{"Not enough space in destination array"});
    }
    {
        test::LogCapture capture;
        std::array<double, 8> large;
        // -1 is not among the stored values, so the last three elements show that the rest of the
        // span is neither written nor zeroed.
        large.fill(-1.0);
        five.store(std::span<double>(large));
        EXPECT_EQ(large, (std::array<double, 8>{1, 2, 3, 4, 5, -1, -1, -1}));
        EXPECT_TRUE(capture.messagesAt(LogLevel::WARNING).empty());
    }
    {
        test::LogCapture capture;
        std::array<double, 2> untouched{7, 7};
        // With another kind a span keeps its content, where a vector would be emptied, and no
        // warning tells the caller that nothing was stored.
        Variant(std::vector<long long>{1, 2}).store(std::span<double>(untouched));
        EXPECT_EQ(untouched, (std::array<double, 2>{7, 7}));
        EXPECT_TRUE(capture.messagesAt(LogLevel::WARNING).empty());
    }
}

// Leading blanks and a sign are accepted, but one character left after the digits fails the parse,
// even a blank. A number one above the long long maximum fails too; it is not clamped as a large
// double is by as<long long>().
TEST(VariantParse, IntegersMustFillTheText) {
    const struct {
        const char* text;
        bool ok;
        long long value;
    } cases[] = {
        {"42", true, 42},
        {"12", true, 12},
        {" 12", true, 12},
        {"-7", true, -7},
        {"+8", true, 8},
        {"9223372036854775807", true, std::numeric_limits<long long>::max()},
        {"9223372036854775808", false, 0},
        {"12 ", false, 0},
        {"42 ", false, 0},
        {"12abc", false, 0},
        {"1.5", false, 0},
        {"", false, 0},
        {"abc", false, 0},
        {"-", false, 0},
    };
    for (const auto& c : cases) {
        // Starting as a String makes both outcomes visible, since success must change the kind to
        // Int and failure to Undefined. The previous value does not survive a failed parse.
        Variant value("previous");
        EXPECT_EQ(value.parseInt(c.text), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(value.type(), VariantType::Int);
            EXPECT_EQ(value.as<long long>(), c.value);
        } else {
            EXPECT_EQ(value.type(), VariantType::Undefined) << '"' << c.text << '"';
        }
    }
}

// Reading stops at the first character that cannot belong to the number, so "2.5 kg" succeeds with
// 2.5. A true result therefore does not mean that the whole text was a number.
TEST(VariantParse, DoublesIgnoreWhatFollows) {
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"1.5", true, 1.5},
        {" 2e3", true, 2000.0},
        {"2.5 kg", true, 2.5},
        {"3.5 x", true, 3.5},
        {"-0.25", true, -0.25},
        {"7", true, 7.0},
        {"abc", false, 0},
        {"", false, 0},
        {"   ", false, 0},
    };
    for (const auto& c : cases) {
        // An Int at first, so that "7" must turn it into a Double and a failure must reset it.
        Variant value(1);
        EXPECT_EQ(value.parseDouble(c.text), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(value.type(), VariantType::Double);
            EXPECT_EQ(value.as<double>(), c.value);
        } else {
            EXPECT_EQ(value.type(), VariantType::Undefined);
        }
    }
}

} // namespace
} // namespace tessarine

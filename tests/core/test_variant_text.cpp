/*
 * Checks the readings of a Variant that are defined across kinds: its text from asString(), its
 * truth from asBool() and its identifier from asUuid(). Each test runs a table of values with the
 * expected reading, and the expected texts fix separators, decimals and fallbacks to the
 * character. The truth and identifier tests also read each value a second way, through as<bool>()
 * or store(), which must agree with the accessor. Parsing an identifier may log, so that test
 * captures the warnings for each case.
 */
#include "glimvane/core/variant.h"
#include "core/special_doubles.h"
#include "glimvane/util/log.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessarine {
namespace {

using test::kInf;
using test::kNaN;

// Numeric arrays put a comma and a blank after each element, the last included. String arrays put
// a comma only once there is text before it, so leading empty strings vanish: "", "", "b", ""
// gives "b,". Such a text cannot be split back into the same array.
TEST(VariantAsString, EveryKind) {
    const struct {
        Variant value;
        // A negative count, whether -1 or -7, means the default of 20 decimals. Values are rounded
        // to the nearest, with 2.5 at 0 decimals going to the even 2. Kinds without decimals
        // ignore it.
        int decimals;
        // The timecode rows follow from count and rate: 90061 frames at 25 are 3602 seconds and 11
        // frames, hence 01:00:02:11. With drop frame, frame 1800 is shown as ;02 because the
        // numbers 00 and 01 are skipped at that minute. A rate of 1000 prints milliseconds, and a
        // rate of 0 prints dashes.
        std::string text;
    } cases[] = {
        {Variant(), -1, ""},
        {Variant(true), -1, "true"},
        {Variant(false), 3, "false"},
        {Variant(-42), -1, "-42"},
        {Variant(std::numeric_limits<long long>::min()), -1, "-9223372036854775808"},
        {Variant(1.5), -1, "1.50000000000000000000"},
        {Variant(0.1), -1, "0.10000000000000000555"},
        {Variant(2.0), 3, "2.000"},
        {Variant(2.5), 0, "2"},
        {Variant(-0.25), -7, "-0.25000000000000000000"},
        {Variant(kNaN), 2, "nan"},
        {Variant(kInf), 2, "inf"},
        {Variant(-kInf), -1, "-inf"},
        {Variant("text as is"), 2, "text as is"},
        {Variant(std::vector<long long>{}), -1, ""},
        {Variant(std::vector<long long>{7}), -1, "7, "},
        {Variant(std::vector<long long>{1, -2}), -1, "1, -2, "},
        {Variant(std::vector<double>{}), -1, ""},
        {Variant(std::vector<double>{1.0, 0.5}), 2, "1.00, 0.50, "},
        {Variant(std::vector<double>{0.1}), -1, "0.10000000000000000555, "},
        {Variant(Uuid(0x0123456789abcdefULL)), -1, "0123-4567-89ab-cdef"},
        {Variant(std::vector<unsigned char>{0x00, 0x0f, 0xab, 0xff}), -1, "000fabff"},
        {Variant(std::vector<unsigned char>{}), -1, ""},
        {Variant(std::vector<std::string>{"a", "b", "c"}), -1, "a,b,c"},
        {Variant(std::vector<std::string>{"", "a"}), -1, "a"},
        {Variant(std::vector<std::string>{"a", "", "b"}), -1, "a,,b"},
        {Variant(std::vector<std::string>{"", "", "b", ""}), -1, "b,"},
        {Variant(std::vector<std::string>{}), -1, ""},
        {Variant(Color{1.0f, 128 / 255.0f, 0.0f, 0.5f}), -1, "rgba(255,128,0,0.5)"},
        {Variant(Timecode{90061, 25.0, false}), -1, "01:00:02:11"},
        {Variant(Timecode{1800, 29.97, true}), -1, "00:01:00;02"},
        {Variant(Timecode{1500, 1000.0, false}), -1, "00:00:01.500"},
        {Variant(Timecode{-90, 25.0, false}), -1, "-00:00:03:15"},
        {Variant(Timecode{1500, 0.0, false}), -1, "--:--:--:--"},
        {Variant(Timecode{1500, 0.0, true}), -1, "--:--:--;--"},
        {Variant(VariantVector{}), -1, "[]"},
        {Variant(VariantVector{Variant(1), Variant("a")}), -1, "[1, a]"},
        // Elements always print with the default number of decimals.
        {Variant(VariantVector{Variant(0.5)}), 1, "[0.50000000000000000000]"},
        {Variant(VariantVector{Variant(VariantVector{Variant(true)}), Variant()}), -1,
         "[[true], ]"},
        {Variant(VariantMap{}), -1, "{}"},
        {Variant(VariantMap{{"b", Variant(true)}, {"a", Variant(2)}}), -1, "{a: 2, b: true}"},
        {Variant(VariantMap{{"B", Variant(1)}, {"a", Variant(2)}, {"", Variant("e")}}), -1,
         "{: e, B: 1, a: 2}"},
        {Variant::ptr(nullptr), -1, "<pointer 0x0>"},
        {Variant::ptr(reinterpret_cast<void*>(0xbeef)), -1, "<pointer 0xbeef>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.asString(c.decimals), c.text) << toStr(c.value.type());
}

// Text and containers are true when they are not empty, whatever they contain, so "false" and an
// array holding a single 0 are true. A timecode goes by its rate and not its count: frame 0 at 25
// is true. Even a default Color is true, and so is NaN, being unequal to zero.
TEST(VariantAsBool, EveryKind) {
    // Only its address is used, as a pointer that is not null.
    int object = 0;
    const struct {
        Variant value;
        bool truth;
    } cases[] = {
        {Variant(), false},
        {Variant(true), true},
        {Variant(false), false},
        {Variant(0), false},
        {Variant(-1), true},
        {Variant(0.0), false},
        {Variant(-0.0), false},
        {Variant(kNaN), true},
        {Variant(0.001), true},
        {Variant(""), false},
        {Variant("false"), true},
        {Variant(std::vector<long long>{}), false},
        {Variant(std::vector<long long>{0}), true},
        {Variant(std::vector<double>{}), false},
        {Variant(std::vector<double>{0.0}), true},
        {Variant(Uuid(0)), false},
        {Variant(Uuid(1)), true},
        {Variant(std::vector<unsigned char>{}), false},
        {Variant(std::vector<unsigned char>{0}), true},
        {Variant(std::vector<std::string>{}), false},
        {Variant(std::vector<std::string>{""}), true},
        {Variant(Color{}), true},
        {Variant(Timecode{}), false},
        {Variant(Timecode{0, 25.0, false}), true},
        {Variant(VariantVector{}), false},
        {Variant(VariantVector{Variant()}), true},
        {Variant(VariantMap{}), false},
        {Variant(VariantMap{{"", Variant()}}), true},
        {Variant::ptr(nullptr), false},
        {Variant::ptr(&object), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.asBool(), c.truth) << toStr(c.value.type()) << " " << c.value.asString();
        EXPECT_EQ(c.value.as<bool>(), c.truth);
    }
}

// An Int passes its 64 bits on unchanged, so -1 becomes the largest identifier. Only text is
// parsed, and only text can warn: seven characters or none are refused with the text quoted, while
// eight letters z get as far as the parser and bring the other message. Further kinds give 0
// silently, even true and eight bytes of 0xff.
TEST(VariantAsUuid, IntsUuidsAndParsedTexts) {
    const struct {
        Variant value;
        uint64_t id;
        std::vector<std::string> warnings;
    } cases[] = {
        {Variant(Uuid(0x0123456789abcdefULL)), 0x0123456789abcdefULL, {}},
        {Variant(-1), UINT64_MAX, {}},
        {Variant(42), 42, {}},
        {Variant("0123-4567-89ab-cdef"), 0x0123456789abcdefULL, {}},
        {Variant("1234567"), 0, {"Not a valid UUID: 1234567"}},
        {Variant(""), 0, {"Not a valid UUID: "}},
        {Variant("zzzzzzzz"), 0, {"Could not parse UUID"}},
        {Variant(5.0), 0, {}},
        {Variant(true), 0, {}},
        {Variant(), 0, {}},
        {Variant(std::vector<unsigned char>(8, 0xff)), 0, {}},
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps the warnings of one row out of the next.
        test::LogCapture capture;
        EXPECT_EQ(c.value.asUuid().value(), c.id) << c.value.asString();
        // Compared before store() runs, so the list holds the warnings of the asUuid() call alone.
        EXPECT_EQ(capture.messagesAt(LogLevel::WARNING), c.warnings);
        // 77 is not an expected identifier in the table, so store() has to overwrite it in every
        // case, with 0 when there is nothing to convert.
        Uuid stored(77);
        c.value.store(stored);
        EXPECT_EQ(stored.value(), c.id);
    }
}

} // namespace
} // namespace tessarine

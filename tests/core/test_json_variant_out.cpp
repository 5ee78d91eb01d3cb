// Variants written as JSON, and values that go out and come back in.
#include "glimvane/core/json.h"
#include "glimvane/core/jsonvariant.h"
#include "glimvane/core/variant.h"

#include "../support/log_capture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace tessarine {
namespace {

using Doubles = std::vector<double>;
using Strings = std::vector<std::string>;
using Bytes = std::vector<unsigned char>;
using Ints = std::vector<long long>;

// Checks how a Variant is written as JSON, and which values survive the way out and back. The
// first tests call fromVariant and look at the resulting type, text and elements, including the
// pointers it must refuse. The round-trip tests feed the result to toVariant, asking for the
// original outer type, while types inside containers are guessed again. Values are therefore split
// into those that return unchanged, those that return as another type and those that fail. This
// constant fills outputs beforehand, so a conversion that writes nothing can be told from one that
// does.
const Json kUntouchedJson("untouched");

// Gives a non-null pointer value from a made-up address. It serves only as a kind of Variant that
// cannot be written, so the address must not be dereferenced.
Variant pointer() { return Variant::ptr(reinterpret_cast<void*>(0x10)); }

TEST(JsonFromVariant, EveryKindAndItsPrintedText) {
    const struct {
        Variant value;
        // Checked besides the text because several kinds share one JSON type: ids and bytes both
        // become strings, and colours and timecodes both become arrays.
        JsonType type;
        const char* text; // as the printer writes it: the form peers receive
    } cases[] = {
        {Variant(), JSON_NULL, "null"},
        {Variant(true), JSON_BOOL, "true"},
        {Variant(false), JSON_BOOL, "false"},
        {Variant(42), JSON_NUMBER, "42"},
        {Variant(-7), JSON_NUMBER, "-7"},
        // Integers become doubles: beyond 2^53 they round.
        {Variant(9007199254740993LL), JSON_NUMBER, "9007199254740992"},
        {Variant(2.5), JSON_NUMBER, "2.5"},
        {Variant(-0.125), JSON_NUMBER, "-0.125"},
        {Variant("a\"b"), JSON_STRING, "\"a\\\"b\""},
        {Variant(""), JSON_STRING, "\"\""},
        {Variant(Ints{1, -2, 3}), JSON_ARRAY, "[1,-2,3]"},
        {Variant(Ints{}), JSON_ARRAY, "[]"},
        {Variant(Doubles{0.5, 2}), JSON_ARRAY, "[0.5,2]"},
        {Variant(Doubles{}), JSON_ARRAY, "[]"},
        {Variant(Uuid(0x0123456789abcdefULL)), JSON_STRING, "\"0123-4567-89ab-cdef\""},
        {Variant(Uuid(0)), JSON_STRING, "\"0000-0000-0000-0000\""},
        // Bytes go out in the variant's own text form and cannot come back.
        {Variant(Bytes{0x00, 0xff, 0x1a}), JSON_STRING, "\"00ff1a\""},
        {Variant(Bytes{}), JSON_STRING, "\"\""},
        {Variant(Strings{"a", "", "b,c"}), JSON_ARRAY, "[\"a\",\"\",\"b,c\"]"},
        {Variant(Strings{}), JSON_ARRAY, "[]"},
        {Variant(Color{1, 0, 0.5f, 0.25f}), JSON_ARRAY, "[1,0,0.5,0.25]"},
        {Variant(Timecode{100, 25.0, false}), JSON_ARRAY, "[100,25,false]"},
        {Variant(Timecode{-5, 29.97, true}), JSON_ARRAY, "[-5,29.97,true]"},
        {Variant(Timecode{}), JSON_ARRAY, "[0,0,false]"},
        {Variant(VariantVector{}), JSON_ARRAY, "[]"},
        {Variant(VariantVector{1, "a", Variant(VariantVector{true, Variant()})}), JSON_ARRAY,
         "[1,\"a\",[true,null]]"},
        {Variant(VariantMap{}), JSON_OBJECT, "{}"},
        {Variant(VariantMap{{"z", Variant(Timecode{1, 50.0, false})},
                            {"a", Variant(VariantMap{{"id", Variant(Uuid(1))}})},
                            {"c", Variant(Color{0, 0, 0, 1})}}),
         JSON_OBJECT,
         "{\"a\":{\"id\":\"0000-0000-0000-0001\"},\"c\":[0,0,0,1],\"z\":[1,50,false]}"},
    };
    test::LogCapture capture;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(toStr(c.value.type())) + " " + c.text);
        // Holds a string at first, so rows expecting null or an empty container also prove that
        // the old content was replaced.
        Json out = kUntouchedJson;
        ASSERT_TRUE(fromVariant(c.value, out));
        EXPECT_EQ(out.type(), c.type);
        // Compares exact text, so spacing, number format and member order all count. The map given
        // as z, a, c has to print as a, c, z.
        EXPECT_EQ(out.toString(), c.text);
    }
    // Lossy conversions are silent too: the integer rounded beyond 2^53 and the bytes that cannot
    // be read back leave no log entry.
    EXPECT_TRUE(capture.entries().empty()) << capture.messages().front();
}

TEST(JsonFromVariant, ElementTypesOfCompositeKinds) {
    Json out;
    ASSERT_TRUE(fromVariant(Variant(Timecode{12, 24.0, true}), out));
    // Fatal, because the lines below index the elements directly.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0u].type(), JSON_NUMBER);
    EXPECT_EQ(out[1u].type(), JSON_NUMBER);
    // The flag is a real bool and not 0 or 1. Reading a Timecode back depends on this, since a
    // non-bool flag is taken as false.
    EXPECT_EQ(out[2u].type(), JSON_BOOL);
    EXPECT_TRUE(out[2u].asBool());

    // Single precision widened, not re-rounded to the nearest decimal.
    ASSERT_TRUE(fromVariant(Variant(Color{0.1f, 0.2f, 0.3f, 0.4f}), out));
    ASSERT_EQ(out.size(), 4u);
    const float expected[] = {0.1f, 0.2f, 0.3f, 0.4f};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(out[i].type(), JSON_NUMBER);
        // Widening 0.1f gives about 0.100000001490116, not the double 0.1, so the expected value
        // must start from the float as well.
        EXPECT_EQ(out[i].asNumber(), static_cast<double>(expected[i]));
    }

    ASSERT_TRUE(fromVariant(Variant(std::numeric_limits<long long>::min()), out));
    // The smallest integer is -2^63, a power of two, so it becomes a double without rounding.
    EXPECT_EQ(out.asNumber(), -9223372036854775808.0);
}

// A Pointer has no JSON form; one anywhere inside a vector or map fails the whole value and
// nothing is half written.
TEST(JsonFromVariant, PointersFailWithoutTouchingTheOutput) {
    // A null pointer fails like the others, since it is the kind that counts and not the address.
    // In several rows a good element comes before the pointer, so a conversion that wrote elements
    // straight into the output would leave part of them there.
    const Variant cases[] = {
        pointer(),
        Variant::ptr(nullptr),
        Variant(VariantVector{1, pointer()}),
        Variant(VariantMap{{"a", 1}, {"p", pointer()}}),
        Variant(VariantMap{
            {"deep", Variant(VariantVector{Variant(VariantMap{{"p", pointer()}})})}}),
        Variant(VariantVector{Variant(VariantMap{{"a", 1}}),
                              Variant(VariantMap{{"p", pointer()}})}),
    };
    test::LogCapture capture;
    for (const Variant& value : cases) {
        SCOPED_TRACE(value.asString(-1));
        Json out = kUntouchedJson;
        EXPECT_FALSE(fromVariant(value, out));
        // Compares the whole value and not just its type, so a replacement by some other string
        // would be noticed.
        EXPECT_EQ(out, kUntouchedJson);
    }
    EXPECT_TRUE(capture.entries().empty()) << capture.messages().front();
}

TEST(JsonFromVariant, ReplacesWhateverTheOutputHeld) {
    Json out(JsonObject{{"old", Json(1)}});
    // An empty Variant is a valid input that writes null. It must not be mistaken for having
    // nothing to write, which would leave "old" in place.
    ASSERT_TRUE(fromVariant(Variant(), out));
    EXPECT_EQ(out.type(), JSON_NULL);
    out = Json(JsonArray{Json(1), Json(2)});
    ASSERT_TRUE(fromVariant(Variant(VariantMap{{"k", "v"}}), out));
    EXPECT_EQ(out.toString(), "{\"k\":\"v\"}");
}

// What goes out as JSON text comes back as the same value when read as its own type.
TEST(JsonVariantRoundTrip, ThroughTextAsTheOriginalType) {
    // Holds only values that can return unchanged. Integers stay within 2^53, so they pass through
    // a double exactly, and elements inside containers already have the types the guess gives
    // back. That is why the vector uses 2.5 and an array of doubles but no integer; such cases
    // belong to the next test.
    const Variant cases[] = {
        Variant(),
        Variant(true),
        Variant(false),
        Variant(0),
        Variant(-123456789012LL),
        Variant(9007199254740992LL),
        Variant(0.1),
        Variant(-1e-300),
        Variant(1.7976931348623157e308),
        Variant("text with \"quotes\", \\ and \xc3\xa9"),
        Variant(Doubles{0.1, -2, 1e20}),
        Variant(Uuid(0xfedcba9876543210ULL)),
        Variant(Strings{"a", "", "\n"}),
        Variant(Color{0.1f, 0.2f, 0.3f, 1}),
        Variant(Timecode{86399, 29.97, true}),
        Variant(Timecode{-1, 1000.0, false}),
        Variant(VariantVector{true, 2.5, "s", Variant(Doubles{1}), Variant(Strings{"x"}),
                              Variant(VariantMap{{"m", Variant(VariantMap{})}})}),
        Variant(VariantMap{{"a", false}, {"b", Variant(Doubles{})}, {"c", "x"}}),
    };
    for (const Variant& value : cases) {
        SCOPED_TRACE(std::string(toStr(value.type())) + " " + value.asString(-1));
        Json out;
        ASSERT_TRUE(fromVariant(value, out));
        Json back;
        // Goes through printed text and the parser, so the printer must write enough digits for
        // 0.1 or the largest double to be read back as the same number.
        ASSERT_TRUE(Json::parseString(out.toString(), back)) << out.toString();
        // Starts as a string, so that even the empty Variant has to be written actively: its
        // conversion must clear this text.
        Variant result(kUntouchedJson.asString());
        // The original type is requested because the JSON alone does not tell it: a Color would be
        // guessed as an array of doubles and an Int as a Double.
        ASSERT_TRUE(toVariant(back, result, value.type()));
        EXPECT_EQ(result.type(), value.type());
        EXPECT_TRUE(result == value) << result.asString(-1);
    }
}

// Element types inside containers are guessed on the way back, so some kinds change.
TEST(JsonVariantRoundTrip, ContainerElementsComeBackAsTheirGuessedType) {
    const struct {
        Variant value;
        // What the inner value turns into. The Timecode {5, 25.0, true} becomes the doubles 5, 25,
        // 0, because its flag is not a number and reads as 0. The inner vector "a", 1 becomes the
        // strings "a" and "", so the number is lost. Bytes 1 and 2 stay as the text "0102".
        Variant back;
    } cases[] = {
        {Variant(VariantVector{3}), Variant(VariantVector{3.0})},
        {Variant(VariantVector{Variant(Ints{1, 2})}),
         Variant(VariantVector{Variant(Doubles{1, 2})})},
        {Variant(VariantVector{Variant(Uuid(1))}), Variant(VariantVector{"0000-0000-0000-0001"})},
        {Variant(VariantMap{{"c", Variant(Color{1, 0, 0, 1})}}),
         Variant(VariantMap{{"c", Variant(Doubles{1, 0, 0, 1})}})},
        {Variant(VariantMap{{"t", Variant(Timecode{5, 25.0, true})}}),
         Variant(VariantMap{{"t", Variant(Doubles{5, 25, 0})}})},
        {Variant(VariantVector{Variant(VariantVector{"a", 1})}),
         Variant(VariantVector{Variant(Strings{"a", ""})})},
        {Variant(VariantMap{{"b", Variant(Bytes{1, 2})}}), Variant(VariantMap{{"b", "0102"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.asString(-1));
        Json out;
        ASSERT_TRUE(fromVariant(c.value, out));
        Variant result;
        // Only the outer type is requested, so the changes come from the guesses made for the
        // members and elements.
        ASSERT_TRUE(toVariant(out, result, c.value.type()));
        EXPECT_TRUE(result == c.back) << result.asString(-1);
    }
}

// A Variant holding null inside a container goes out but does not come back.
TEST(JsonVariantRoundTrip, UndefinedElementsDoNotComeBack) {
    Json out;
    ASSERT_TRUE(fromVariant(Variant(VariantMap{{"u", Variant()}}), out));
    EXPECT_EQ(out.toString(), "{\"u\":null}");
    // Begins as an integer so that the failed conversion can be seen to keep it.
    Variant result(1);
    // The member "u" is null and is guessed as Undefined, which a map does not accept, so one
    // empty member makes the whole map unreadable.
    EXPECT_FALSE(toVariant(out, result, VariantType::VariantMap));
    EXPECT_TRUE(result == Variant(1));
}

} // namespace
} // namespace tessarine

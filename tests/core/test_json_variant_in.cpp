// JSON read as Variants: by requested type, by guessed type, and the elements of containers.
#include "glimvane/core/json.h"
#include "glimvane/core/jsonvariant.h"
#include "glimvane/core/variant.h"

#include "../support/json_text.h"
#include "../support/log_capture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace tessarine {
namespace {

using test::parsed;

using Doubles = std::vector<double>;
using Strings = std::vector<std::string>;

// Checks how JSON is turned into a Variant, either as a type the caller names or as the type
// guessed from the value's shape. A large table drives toVariant over requested types and JSON
// shapes, and smaller tests cover what the table cannot show, such as single Timecode fields,
// non-finite numbers and deep nesting. The two functions meet inside containers, where members and
// elements have no requested type and follow the guess. On failure the output must keep its
// previous value, which this constant makes visible.
const Variant kUntouchedVariant("untouched");
// As a double this limit rounds up to 2^63, one past the range. The JSON number
// 9223372036854775808 is exactly 2^63, so it has to be clamped back to this value.
constexpr long long kInt64Max = std::numeric_limits<long long>::max();
// This limit is -2^63, which a double holds exactly, so it can be reached without clamping. Only
// smaller numbers, such as -1e300, saturate to it.
constexpr long long kInt64Min = std::numeric_limits<long long>::min();

// One conversion: the text is parsed, then read as the given type. Rows run independently, so a
// new one can go anywhere in the table.
struct ToVariantCase {
    const char* json;
    // May hold a number outside the enumeration, as in the rows with 15 and -1, which must fail
    // like an unsupported type.
    VariantType type;
    // False also covers a container with one unusable member: there is no partial result.
    bool ok;
    Variant expected; // ignored when !ok: out must then still hold kUntouchedVariant
};

// One row per requested type and JSON shape; scalars never fail, containers need their shape.
const std::vector<ToVariantCase>& toVariantCases() {
    // Built on the first call and shared by reference afterwards. Scalars are read without
    // conversion between JSON types, so a quoted "12" as Int gives 0 and the number 1 as Bool
    // gives false. Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2. Fixed-length
    // types insist on their element count, four for Color and three for Timecode, but read a
    // wrongly typed element as 0 or false. A Uuid is the exception among the texts: a string that
    // does not parse fails instead of giving an empty id.
    static const std::vector<ToVariantCase> cases = {
        // Undefined empties the value whatever the JSON.
        {"5", VariantType::Undefined, true, Variant()},
        {"null", VariantType::Undefined, true, Variant()},
        {"{\"a\":1}", VariantType::Undefined, true, Variant()},

        {"true", VariantType::Bool, true, Variant(true)},
        {"false", VariantType::Bool, true, Variant(false)},
        {"1", VariantType::Bool, true, Variant(false)},
        {"\"true\"", VariantType::Bool, true, Variant(false)},
        {"null", VariantType::Bool, true, Variant(false)},
        {"[true]", VariantType::Bool, true, Variant(false)},

        {"42", VariantType::Int, true, Variant(42)},
        {"2.9", VariantType::Int, true, Variant(2)},
        {"-2.9", VariantType::Int, true, Variant(-2)},
        {"-0.5", VariantType::Int, true, Variant(0)},
        {"\"abc\"", VariantType::Int, true, Variant(0)},
        {"\"12\"", VariantType::Int, true, Variant(0)},
        {"true", VariantType::Int, true, Variant(0)},
        {"null", VariantType::Int, true, Variant(0)},
        {"[3]", VariantType::Int, true, Variant(0)},
        // Integers travel as doubles: beyond 2^53 they arrive rounded.
        {"9007199254740993", VariantType::Int, true, Variant(9007199254740992LL)},
        {"-9223372036854775808", VariantType::Int, true, Variant(kInt64Min)},
        // Out of range saturates rather than wrapping.
        {"1e300", VariantType::Int, true, Variant(kInt64Max)},
        {"-1e300", VariantType::Int, true, Variant(kInt64Min)},
        {"9223372036854775808", VariantType::Int, true, Variant(kInt64Max)},

        {"2.5", VariantType::Double, true, Variant(2.5)},
        {"7", VariantType::Double, true, Variant(7.0)},
        {"-1e-300", VariantType::Double, true, Variant(-1e-300)},
        {"\"2.5\"", VariantType::Double, true, Variant(0.0)},
        {"true", VariantType::Double, true, Variant(0.0)},
        {"null", VariantType::Double, true, Variant(0.0)},

        {"\"a b\"", VariantType::String, true, Variant("a b")},
        {"\"\"", VariantType::String, true, Variant("")},
        {"\"\\u00e9\\n\"", VariantType::String, true, Variant("\xc3\xa9\n")},
        {"5", VariantType::String, true, Variant("")},
        {"[\"a\"]", VariantType::String, true, Variant("")},
        {"null", VariantType::String, true, Variant("")},

        // Integer and byte arrays are never read from JSON.
        {"[1,2]", VariantType::IntArray, false, {}},
        {"[]", VariantType::IntArray, false, {}},
        {"\"00ff\"", VariantType::ByteArray, false, {}},
        {"[0,255]", VariantType::ByteArray, false, {}},

        {"[1,\"a\",true,null,[2],{},2.5]", VariantType::DoubleArray, true,
         Variant(Doubles{1, 0, 0, 0, 0, 0, 2.5})},
        {"[]", VariantType::DoubleArray, true, Variant(Doubles{})},
        {"5", VariantType::DoubleArray, false, {}},
        {"{}", VariantType::DoubleArray, false, {}},
        {"null", VariantType::DoubleArray, false, {}},

        {"\"0123-4567-89ab-cdef\"", VariantType::Uuid, true, Variant(Uuid(0x0123456789abcdefULL))},
        {"\"0123-4567-89AB-CDEF\"", VariantType::Uuid, true, Variant(Uuid(0x0123456789abcdefULL))},
        {"\"0000-0000-0000-0000\"", VariantType::Uuid, true, Variant(Uuid(0))},
        {"\"0123-4567-89ab\"", VariantType::Uuid, false, {}},
        {"\"not an id\"", VariantType::Uuid, false, {}},
        {"\"\"", VariantType::Uuid, false, {}},
        {"81985529216486895", VariantType::Uuid, false, {}},
        {"null", VariantType::Uuid, false, {}},

        {"[\"a\",1,null,\"b\",[\"c\"]]", VariantType::StringArray, true,
         Variant(Strings{"a", "", "", "b", ""})},
        {"[]", VariantType::StringArray, true, Variant(Strings{})},
        {"\"a\"", VariantType::StringArray, false, {}},
        {"{\"a\":\"b\"}", VariantType::StringArray, false, {}},

        {"[1,\"x\",0.5,1]", VariantType::Color, true, Variant(Color{1, 0, 0.5f, 1})},
        {"[0.1,0.2,0.3,0.4]", VariantType::Color, true, Variant(Color{0.1f, 0.2f, 0.3f, 0.4f})},
        {"[null,true,2,-1]", VariantType::Color, true, Variant(Color{0, 0, 2, -1})},
        {"[1,0,0]", VariantType::Color, false, {}},
        {"[1,0,0,1,1]", VariantType::Color, false, {}},
        {"[]", VariantType::Color, false, {}},
        {"\"rgba(255,0,0,1)\"", VariantType::Color, false, {}},
        {"\"#ff0000\"", VariantType::Color, false, {}},
        {"{\"r\":1,\"g\":0,\"b\":0,\"a\":1}", VariantType::Color, false, {}},

        {"[100,25,false]", VariantType::Timecode, true, Variant(Timecode{100, 25.0, false})},
        {"[1001.9,29.97,true]", VariantType::Timecode, true,
         Variant(Timecode{1001, 29.97, true})},
        {"[-12.7,1000,false]", VariantType::Timecode, true, Variant(Timecode{-12, 1000.0, false})},
        // Non-numbers read as 0 and a non-bool flag as false; the rate is what counts.
        {"[\"5\",25,1]", VariantType::Timecode, true, Variant(Timecode{0, 25.0, false})},
        {"[1e300,24,true]", VariantType::Timecode, true, Variant(Timecode{kInt64Max, 24.0, true})},
        {"[1,25]", VariantType::Timecode, false, {}},
        {"[1,25,false,0]", VariantType::Timecode, false, {}},
        {"\"00:00:04:00\"", VariantType::Timecode, false, {}},
        {"100", VariantType::Timecode, false, {}},

        {"[1,\"a\"]", VariantType::VariantVector, true, Variant(VariantVector{1.0, "a"})},
        {"[]", VariantType::VariantVector, true, Variant(VariantVector{})},
        {"[1,null]", VariantType::VariantVector, false, {}},
        {"[null]", VariantType::VariantVector, false, {}},
        // Arrays inside become flat arrays: deeper structure does not survive.
        {"[[{\"x\":1}]]", VariantType::VariantVector, true,
         Variant(VariantVector{Variant(Doubles{0.0})})},
        {"[[[1,2],3]]", VariantType::VariantVector, true,
         Variant(VariantVector{Variant(Doubles{0.0, 3.0})})},
        {"[[null]]", VariantType::VariantVector, true,
         Variant(VariantVector{Variant(Doubles{0.0})})},
        {"[true,[\"a\",1],[1,\"a\"],[],{\"k\":[2]}]", VariantType::VariantVector, true,
         Variant(VariantVector{true, Variant(Strings{"a", ""}), Variant(Doubles{1, 0}),
                               Variant(Doubles{}),
                               Variant(VariantMap{{"k", Variant(Doubles{2})}})})},
        // A null nested in a member map fails the whole vector.
        {"[1,{\"a\":{\"b\":null}}]", VariantType::VariantVector, false, {}},
        {"{}", VariantType::VariantVector, false, {}},
        {"\"[1]\"", VariantType::VariantVector, false, {}},

        {"{\"n\":3,\"s\":\"x\",\"b\":false,\"m\":{\"d\":[\"p\"]}}", VariantType::VariantMap, true,
         Variant(VariantMap{{"n", 3.0},
                            {"s", "x"},
                            {"b", false},
                            {"m", Variant(VariantMap{{"d", Variant(Strings{"p"})}})}})},
        {"{}", VariantType::VariantMap, true, Variant(VariantMap{})},
        {"{\"\":1}", VariantType::VariantMap, true, Variant(VariantMap{{"", 1.0}})},
        {"{\"a\":1,\"z\":null}", VariantType::VariantMap, false, {}},
        {"{\"a\":{\"b\":{\"c\":null}}}", VariantType::VariantMap, false, {}},
        {"[]", VariantType::VariantMap, false, {}},
        {"null", VariantType::VariantMap, false, {}},

        {"0", VariantType::Pointer, false, {}},
        {"null", VariantType::Pointer, false, {}},
        {"1", static_cast<VariantType>(15), false, {}},
        {"1", static_cast<VariantType>(-1), false, {}},
    };
    return cases;
}

// Null is treated differently by depth. Directly in a VariantVector or VariantMap it has no usable
// type and fails the conversion, so [1,null] fails. Inside a nested array it is read as a plain
// number or text, so [[null]] succeeds and gives one array holding 0.0.
TEST(JsonToVariant, EachRequestedTypeFromEachShape) {
    // Created before the loop so that it covers the whole table. A failed conversion is reported
    // by the return value alone, without a log entry.
    test::LogCapture capture;
    for (const ToVariantCase& c : toVariantCases()) {
        SCOPED_TRACE(std::string(c.json) + " as " + toStr(c.type));
        const Json json = parsed(c.json);
        // Starts from the marker again for every row, so a result left by the row before cannot
        // pass for this one.
        Variant out = kUntouchedVariant;
        EXPECT_EQ(toVariant(json, out, c.type), c.ok);
        if (c.ok) {
            // The type is checked apart from the value, so a row does not depend on how == treats
            // Variants of different types.
            EXPECT_EQ(out.type(), c.expected.type());
            EXPECT_TRUE(out == c.expected) << out.asString(-1) << " vs " << c.expected.asString(-1);
        } else {
            // Catches a conversion that clears or partly fills its output before it finds the bad
            // element.
            EXPECT_TRUE(out == kUntouchedVariant) << toStr(out.type()) << " " << out.asString(-1);
        }
    }
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(capture.entries().empty()) << capture.messages().front();
}

// Timecode equality ignores invalid values, so the fields are checked one by one.
TEST(JsonToVariant, TimecodeFieldsAreTakenWithoutChecks) {
    // Zero and negative rates go through unchanged, so code that receives a Timecode read from
    // JSON cannot assume a usable rate. Three nulls also succeed, as 0, 0 and false.
    const struct {
        const char* json;
        Timecode expected;
    } cases[] = {
        {"[0,0,false]", {0, 0.0, false}},
        {"[5,0,true]", {5, 0.0, true}},
        {"[-3,-25,false]", {-3, -25.0, false}},
        {"[null,null,null]", {0, 0.0, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        Variant out;
        // A fatal check, since the field reads below need a Timecode in out.
        ASSERT_TRUE(toVariant(parsed(c.json), out, VariantType::Timecode));
        ASSERT_EQ(out.type(), VariantType::Timecode);
        EXPECT_EQ(out.asTimecode().frameCount, c.expected.frameCount);
        EXPECT_EQ(out.asTimecode().frameRate, c.expected.frameRate);
        EXPECT_EQ(out.asTimecode().dropFrame, c.expected.dropFrame);
    }
}

TEST(JsonToVariant, NonFiniteNumbersAsIntegers) {
    const struct {
        // Given as a double and not as text, because JSON has no notation for NaN or infinity.
        double number;
        long long expected;
    } cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), kInt64Max},
        {-std::numeric_limits<double>::infinity(), kInt64Min},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        Variant out;
        ASSERT_TRUE(toVariant(Json(c.number), out, VariantType::Int));
        // NaN has no nearest integer and gives 0, while the infinities saturate like other numbers
        // out of range.
        EXPECT_EQ(out.as<long long>(), c.expected);
        // The frame count follows the same rules as a plain Int. The rate and flag are ordinary
        // values, so only the first element is under test.
        ASSERT_TRUE(toVariant(Json(JsonArray{c.number, 25.0, false}), out,
                              VariantType::Timecode));
        EXPECT_EQ(out.asTimecode().frameCount, c.expected);
    }
}

// A failed Uuid parse must not leave a half-read identifier behind.
TEST(JsonToVariant, FailedUuidKeepsThePreviousValue) {
    Variant out(Uuid(7));
    // "12-34" begins with hexadecimal digits but lacks the four groups of four, so a parser
    // storing digits as it went would already have changed out.
    EXPECT_FALSE(toVariant(Json("12-34"), out, VariantType::Uuid));
    EXPECT_EQ(out.asUuid(), Uuid(7));
}

TEST(JsonToVariant, ContainerResultsReplaceTheWholeValue) {
    // Seeded with a different key, so that merging the new members into the old map would leave
    // "old" behind and fail the comparison.
    Variant out(VariantMap{{"old", 1}});
    ASSERT_TRUE(toVariant(parsed("{\"new\":2}"), out, VariantType::VariantMap));
    EXPECT_TRUE(out == Variant(VariantMap{{"new", 2.0}}));

    // The source may be the value being replaced, seen through a member.
    Json json = parsed("{\"inner\":{\"a\":[\"x\"]}}");
    // Only the member is converted, so the result starts at "a" with no "inner" level around it.
    // The array ["x"] is guessed from its first element and becomes a string array.
    ASSERT_TRUE(toVariant(json["inner"], out, VariantType::VariantMap));
    EXPECT_TRUE(out == Variant(VariantMap{{"a", Variant(Strings{"x"})}}));
}

TEST(JsonToVariant, DeeplyNestedMaps) {
    // Built directly: deeper than the parser accepts.
    Json json(1);
    // Each pass copies the value built so far into a new object under "k", which leaves the number
    // 1 beneath 200 maps.
    for (int depth = 0; depth < 200; ++depth)
        json = Json(JsonObject{{"k", json}});
    Variant out;
    // Members that are objects are guessed as VariantMap and converted in turn, so the nesting has
    // to survive at its full depth, unlike structure inside arrays.
    ASSERT_TRUE(toVariant(json, out, VariantType::VariantMap));
    // Walks down by pointer, which avoids copying the remaining maps at each level.
    const Variant* level = &out;
    for (int depth = 0; depth < 200; ++depth) {
        // Stops the test at the first level that is not a map, before the lookup below relies on
        // it.
        ASSERT_EQ(level->type(), VariantType::VariantMap);
        level = &level->asVariantMap().at("k");
    }
    // The innermost 1 has no requested type, so it arrives as a double and not as an integer.
    EXPECT_TRUE(*level == Variant(1.0));
}

TEST(GuessVariantType, FromTheShapeOfTheValue) {
    const struct {
        const char* json;
        // The guess uses the outer shape and, for arrays, the first element. ["a",1] is a string
        // array, while [null,"a"] is a double array, in which the text would then be read as 0. An
        // id in text form stays a String, so a Uuid has to be requested by name.
        VariantType expected;
    } cases[] = {
        {"null", VariantType::Undefined},
        {"true", VariantType::Bool},
        {"false", VariantType::Bool},
        // Every number is a double, integral or not.
        {"1", VariantType::Double},
        {"-0", VariantType::Double},
        {"1.5", VariantType::Double},
        {"1e300", VariantType::Double},
        {"\"a\"", VariantType::String},
        {"\"\"", VariantType::String},
        {"\"0123-4567-89ab-cdef\"", VariantType::String},
        // Arrays: by the first element only.
        {"[]", VariantType::DoubleArray},
        {"[1,2]", VariantType::DoubleArray},
        {"[\"a\",1]", VariantType::StringArray},
        {"[\"\"]", VariantType::StringArray},
        {"[1,\"a\"]", VariantType::DoubleArray},
        {"[null,\"a\"]", VariantType::DoubleArray},
        {"[true]", VariantType::DoubleArray},
        {"[[\"a\"]]", VariantType::DoubleArray},
        {"[{}]", VariantType::DoubleArray},
        // Colours and timecodes have no shape of their own.
        {"[1,0,0.5,1]", VariantType::DoubleArray},
        {"[100,25,false]", VariantType::DoubleArray},
        {"{}", VariantType::VariantMap},
        {"{\"a\":null}", VariantType::VariantMap},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(guessVariantType(parsed(c.json)), c.expected);
    }
    Json invalid;
    // 9 lies beyond the six JSON types, whose values run from 0 to 5. The guess has to end in
    // Undefined and not in a container type.
    invalid.setType(static_cast<JsonType>(9));
    EXPECT_EQ(guessVariantType(invalid), VariantType::Undefined);
}

// The guessed type is one toVariant accepts for that very value, except where a null sits
// inside a map.
TEST(GuessVariantType, GuessedTypeConverts) {
    const struct {
        const char* json;
        // Whether the conversion succeeds with the guessed type. ["a",null] does, because a string
        // array reads null as "", whereas the null in {"a":null} is itself guessed as Undefined
        // and fails the map.
        bool ok;
    } cases[] = {
        {"true", true},       {"3", true},          {"\"s\"", true},
        {"[]", true},         {"[\"a\",null]", true}, {"[1,[2]]", true},
        {"{\"a\":[1]}", true}, {"{\"a\":null}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Kept in one variable because the guess holds only for the value it was made from.
        const Json json = parsed(c.json);
        Variant out;
        EXPECT_EQ(toVariant(json, out, guessVariantType(json)), c.ok);
        // After a failure out is still the empty Variant, so its type says nothing about the
        // guess.
        if (c.ok)
            EXPECT_EQ(out.type(), guessVariantType(json));
    }
}

} // namespace
} // namespace tessarine

/*
 * Checks which kind a Variant takes on and who owns what it holds: the names of the kinds, the
 * kind each constructor and assignment picks, and what copies, moves and resets do to the payload.
 * Copies of strings arrays, double arrays and timecodes point to the same payload, while vectors
 * and maps of Variants are duplicated, which the tests tell by comparing the addresses the
 * accessors return. The last tests cover size() and the empty values that accessors return for
 * other kinds.
 */
#include "glimvane/core/variant.h"

#include <gtest/gtest.h>

#include <limits>

namespace tessarine {
namespace {

// Checked at compile time, so a member that makes a Variant larger stops the build instead of
// failing a test.
static_assert(sizeof(Variant) == 16, "a Variant is two machine words");

TEST(VariantKindNames, TableBothWays) {
    // The position of a name is the numeric value of its kind. A new or moved kind needs this
    // table, the loop bound of 15 and the first invalid value below changed together.
    const char* names[] = {"Undefined", "Bool",        "Int",         "Double",        "String",
                           "IntArray",  "DoubleArray", "Uuid",        "ByteArray",     "StringArray",
                           "Color",     "Timecode",    "VariantVector", "VariantMap",  "Pointer"};
    for (int value = 0; value < 15; ++value) {
        EXPECT_STREQ(toStr(VariantType(value)), names[value]);
        // 99 lies outside the table, so finding it afterwards shows that a failed lookup leaves
        // the output alone. That is the case for value 0: "Undefined" is printed by toStr() but
        // refused by fromStr().
        VariantType parsed = VariantType(99);
        EXPECT_EQ(fromStr(names[value], parsed), value != 0) << names[value];
        EXPECT_EQ(parsed, value == 0 ? VariantType(99) : VariantType(value));
    }
    EXPECT_STREQ(toStr(VariantType(15)), "<invalid>");
    EXPECT_STREQ(toStr(VariantType(-1)), "<invalid>");
    // Names must match exactly, including case and length: a trailing blank is enough to fail.
    for (const char* unknown : {"int", "BOOL", "", "Pointer ", "Undefined"}) {
        VariantType parsed = VariantType::Color;
        EXPECT_FALSE(fromStr(unknown, parsed)) << unknown;
        EXPECT_EQ(parsed, VariantType::Color);
    }
}

// A string literal must become a String: pointers convert to bool by a standard conversion, which
// C++ prefers to building a std::string, so without a constructor for const char* it would become
// a Bool. The integer types all end as Int.
TEST(VariantConstruction, OneKindPerValueType) {
    const struct {
        Variant value;
        VariantType type;
    } cases[] = {
        {Variant(), VariantType::Undefined},
        {Variant(true), VariantType::Bool},
        {Variant(7), VariantType::Int},
        {Variant(7LL), VariantType::Int},
        {Variant(int64_t(7)), VariantType::Int},
        {Variant(2.5), VariantType::Double},
        {Variant("text"), VariantType::String},
        {Variant(std::string("text")), VariantType::String},
        {Variant(std::vector<long long>{1}), VariantType::IntArray},
        {Variant(std::vector<double>{1.0}), VariantType::DoubleArray},
        {Variant(Uuid(5)), VariantType::Uuid},
        {Variant(std::vector<unsigned char>{1}), VariantType::ByteArray},
        {Variant(std::vector<std::string>{"a"}), VariantType::StringArray},
        {Variant(Color{1, 0, 0, 1}), VariantType::Color},
        {Variant(Timecode{1, 25.0, false}), VariantType::Timecode},
        {Variant(VariantVector{Variant(1)}), VariantType::VariantVector},
        {Variant(VariantMap{{"a", Variant(1)}}), VariantType::VariantMap},
        {Variant::ptr(nullptr), VariantType::Pointer},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.type(), c.type) << toStr(c.type);
    // Widening without the sign would give 4294967291 here.
    EXPECT_EQ(Variant(-5).as<long long>(), -5) << "int is sign-extended";
}

TEST(VariantConstruction, FromPicksTheConstructor) {
    EXPECT_EQ(Variant::from(3).type(), VariantType::Int);
    EXPECT_EQ(Variant::from(3LL).type(), VariantType::Int);
    EXPECT_EQ(Variant::from(3.0).type(), VariantType::Double);
    EXPECT_EQ(Variant::from(false).type(), VariantType::Bool);
    EXPECT_EQ(Variant::from(Timecode{1, 25.0, false}).type(), VariantType::Timecode);
    EXPECT_EQ(Variant::from(std::string("x")).type(), VariantType::String);
}

// One Variant passes through several kinds, so each assignment also has to get rid of the payload
// of the kind before it.
TEST(VariantAssign, SetsKindAndValue) {
    Variant value("old");
    value.assign(Uuid(0x42));
    EXPECT_EQ(value.type(), VariantType::Uuid);
    EXPECT_EQ(value.asUuid(), Uuid(0x42));
    value = VariantVector{Variant(1), Variant("a")};
    EXPECT_EQ(value.asString(), "[1, a]");
    value = VariantMap{{"k", Variant(true)}};
    EXPECT_EQ(value.asString(), "{k: true}");
    // An empty container still has its kind; it is reset() that leads back to Undefined.
    value.assign(VariantVector{});
    EXPECT_EQ(value.type(), VariantType::VariantVector);
    value.assign(VariantMap{});
    EXPECT_EQ(value.type(), VariantType::VariantMap);
    value = "c string";
    EXPECT_EQ(value.type(), VariantType::String);
    value.reset();
    EXPECT_EQ(value.type(), VariantType::Undefined);
}

// Equal addresses mean that copying duplicates nothing, however long the array is. A reference
// taken from one copy thus refers to the same data as the others.
TEST(VariantSharing, SharedKindsShareTheirPayload) {
    const Variant strings(std::vector<std::string>{"a", "b"});
    const Variant copy = strings;
    EXPECT_EQ(&copy.asStringArray(), &strings.asStringArray());
    const Variant doubles(std::vector<double>{1.0});
    const Variant doublesCopy(doubles);
    EXPECT_EQ(&doublesCopy.asDoubleArray(), &doubles.asDoubleArray());
    const Variant timecode(Timecode{1, 25.0, false});
    const Variant timecodeCopy(timecode);
    EXPECT_EQ(&timecodeCopy.asTimecode(), &timecode.asTimecode());
}

// Copying costs time in proportion to the content here. Both the copy constructor and copy
// assignment are checked, the latter on a Variant that starts out Undefined.
TEST(VariantSharing, ContainersAreCopiedDeeply) {
    const Variant vector(VariantVector{Variant("x")});
    const Variant vectorCopy = vector;
    EXPECT_NE(&vectorCopy.asVariantVector(), &vector.asVariantVector());
    EXPECT_EQ(vectorCopy.asString(), "[x]");
    const Variant map(VariantMap{{"k", Variant(1)}});
    Variant mapCopy;
    mapCopy = map;
    EXPECT_NE(&mapCopy.asVariantMap(), &map.asVariantMap());
    EXPECT_EQ(mapCopy.asString(), "{k: 1}");
}

// Resetting one holder must not free what the other still reads. A thousand characters are well
// beyond what common std::string implementations keep inside the object, so the text lies on the
// heap.
TEST(VariantSharing, ACopyOutlivesTheResetOfItsSource) {
    Variant first(std::string(1000, 'x'));
    Variant second = first;
    first.reset();
    EXPECT_EQ(first.type(), VariantType::Undefined);
    EXPECT_EQ(second.asString(), std::string(1000, 'x'));
}

TEST(VariantAssign, SelfAssignmentAndAssignmentFromOwnElement) {
    Variant value(VariantVector{Variant("inner"), Variant(2)});
    const Variant& alias = value;
    // Releasing the old payload before reading the source would destroy the value being assigned,
    // as both are the same object.
    value = alias;
    EXPECT_EQ(value.asString(), "[inner, 2]");
    // The source lives inside the target's own vector.
    value = value.asVariantVector()[0];
    EXPECT_EQ(value.type(), VariantType::String);
    EXPECT_EQ(value.asString(), "inner");

    Variant map(VariantMap{{"a", Variant(VariantVector{Variant(1)})}});
    // The same with a container as the source: the inner vector has to be copied in full before
    // the map that owns it is destroyed.
    map = map.asVariantMap().at("a");
    EXPECT_EQ(map.asString(), "[1]");
}

// Move assignment swaps, so the target's old value lives on in the source: here the Int 5. Code
// that needs it released at once has to reset the source.
TEST(VariantAssign, MoveExchangesWithTheSource) {
    Variant source("moved");
    Variant target(5);
    target = std::move(source);
    EXPECT_EQ(target.asString(), "moved");
    EXPECT_EQ(source.type(), VariantType::Int);
    // A newly constructed Variant has no former value to hand back, so this time the source ends
    // up Undefined.
    Variant constructed(std::move(target));
    EXPECT_EQ(constructed.asString(), "moved");
    EXPECT_EQ(target.type(), VariantType::Undefined);
}

// Text is counted in bytes, not characters: the é takes two in UTF-8, which makes "héllo" 6 long.
// Containers of Variants report 0 even when filled, so size() is no bound for a loop over their
// elements.
TEST(VariantSize, CountsOfTextsAndArraysOnly) {
    const struct {
        Variant value;
        int size;
    } cases[] = {
        {Variant(), 0},
        {Variant(true), 0},
        {Variant(123456), 0},
        {Variant(1.5), 0},
        {Variant("héllo"), 6},
        {Variant(std::vector<long long>{1, 2, 3}), 3},
        {Variant(std::vector<double>{1.0, 2.0}), 2},
        {Variant(Uuid(1)), 0},
        {Variant(std::vector<unsigned char>{1, 2, 3, 4, 5}), 5},
        {Variant(std::vector<std::string>{"a", ""}), 2},
        {Variant(Color{1, 1, 1, 1}), 0},
        {Variant(Timecode{1, 25.0, false}), 0},
        {Variant(VariantVector{Variant(1), Variant(2)}), 0},
        {Variant(VariantMap{{"a", Variant(1)}}), 0},
        {Variant::ptr(nullptr), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.size(), c.size) << toStr(c.value.type());
}

// These accessors return references, so a mismatch needs an object that outlives the call. The
// string array's address shows that it is one shared static member rather than a temporary.
TEST(VariantFallbacks, OtherKindsReadAsSharedEmptyValues) {
    const Variant number(3);
    EXPECT_TRUE(number.asVariantMap().empty());
    EXPECT_TRUE(number.asVariantVector().empty());
    EXPECT_EQ(&number.asStringArray(), &Variant::empty_string_array);
    EXPECT_TRUE(number.asIntArray().empty());
    EXPECT_TRUE(number.asDoubleArray().empty());
    EXPECT_TRUE(number.asByteArray().empty());
    // A Color does not expose its components as bytes.
    EXPECT_TRUE(Variant(Color{1, 1, 1, 1}).asByteArray().empty());
    const Timecode& invalid = number.asTimecode();
    EXPECT_EQ(invalid.frameCount, 0);
    EXPECT_EQ(invalid.frameRate, 0.0);
    EXPECT_FALSE(invalid.dropFrame);
    EXPECT_EQ(number.asPointer(), nullptr);
    int target = 0;
    EXPECT_EQ(Variant::ptr(&target).asPointer(), &target);
}

} // namespace
} // namespace tessarine

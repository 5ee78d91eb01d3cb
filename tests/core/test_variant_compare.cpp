/*
 * Checks when two Variants count as equal. One table compares values of the same kind, a second
 * test crosses every kind with every other, and the last two compare values with copies of
 * themselves. The rules that emerge are that kinds are never converted, containers compare element
 * by element with the same rules, and a value that is unequal to itself, such as NaN or an invalid
 * timecode, stays so inside a container and after copying.
 */
#include "glimvane/core/variant.h"
#include "core/special_doubles.h"

#include <gtest/gtest.h>

#include <limits>

namespace tessarine {
namespace {

using test::kNaN;

// One row of the table below; what is printed when the row fails, so it should identify the row by
// itself.
struct EqualityCase {
    const char* what;
    Variant a;
    Variant b;
    bool equal;
};

TEST(VariantEquals, SameKindByValue) {
    // Both hold 0 but have different addresses, so the "pointer differs" row proves that the
    // address is compared and not what it points to.
    int x = 0;
    int y = 0;
    // Zeros of either sign are equal and NaN equals nothing, also inside arrays and vectors. The
    // embedded NUL strings are built with an explicit length of 3, so a comparison that stopped at
    // the NUL would see "a" twice and wrongly report a match. A timecode matches only if count,
    // rate and flag all agree, and one with a rate of 0 is invalid and equals nothing. Variant(1)
    // and Variant(1.0) differ even as vector elements.
    const EqualityCase cases[] = {
        {"undefined", Variant(), Variant(), true},
        {"bool", Variant(true), Variant(true), true},
        {"bool differs", Variant(true), Variant(false), false},
        {"int", Variant(5), Variant(5LL), true},
        {"int differs", Variant(5), Variant(6), false},
        {"double", Variant(0.5), Variant(0.5), true},
        {"signed zeros", Variant(0.0), Variant(-0.0), true},
        {"double NaN", Variant(kNaN), Variant(kNaN), false},
        {"string", Variant("abc"), Variant(std::string("abc")), true},
        {"string differs", Variant("abc"), Variant("abd"), false},
        {"string prefix", Variant("ab"), Variant("abc"), false},
        {"string embedded NUL", Variant(std::string("a\0b", 3)), Variant(std::string("a\0c", 3)),
         false},
        {"int array", Variant(std::vector<long long>{1, 2}), Variant(std::vector<long long>{1, 2}),
         true},
        {"int array length", Variant(std::vector<long long>{1, 2}),
         Variant(std::vector<long long>{1, 2, 3}), false},
        {"double array", Variant(std::vector<double>{1.0, -0.0}),
         Variant(std::vector<double>{1.0, 0.0}), true},
        {"double array NaN", Variant(std::vector<double>{kNaN}), Variant(std::vector<double>{kNaN}),
         false},
        {"uuid", Variant(Uuid(9)), Variant(Uuid(9)), true},
        {"uuid differs", Variant(Uuid(9)), Variant(Uuid(10)), false},
        {"byte array", Variant(std::vector<unsigned char>{1}), Variant(std::vector<unsigned char>{1}),
         true},
        {"byte array differs", Variant(std::vector<unsigned char>{1}),
         Variant(std::vector<unsigned char>{2}), false},
        {"string array", Variant(std::vector<std::string>{"a", ""}),
         Variant(std::vector<std::string>{"a", ""}), true},
        {"string array differs", Variant(std::vector<std::string>{"a", ""}),
         Variant(std::vector<std::string>{"a"}), false},
        {"color", Variant(Color{1, 0.5f, 0, 1}), Variant(Color{1, 0.5f, 0, 1}), true},
        {"color alpha", Variant(Color{1, 0.5f, 0, 1}), Variant(Color{1, 0.5f, 0, 0.5f}), false},
        {"color signed zeros", Variant(Color{0.0f, 0, 0, 1}), Variant(Color{-0.0f, 0, 0, 1}), true},
        {"timecode", Variant(Timecode{10, 25.0, false}), Variant(Timecode{10, 25.0, false}), true},
        {"timecode count", Variant(Timecode{10, 25.0, false}), Variant(Timecode{11, 25.0, false}),
         false},
        {"timecode rate", Variant(Timecode{10, 25.0, false}), Variant(Timecode{10, 30.0, false}),
         false},
        {"timecode flag", Variant(Timecode{10, 29.97, false}), Variant(Timecode{10, 29.97, true}),
         false},
        {"invalid timecodes", Variant(Timecode{}), Variant(Timecode{}), false},
        {"invalid against valid", Variant(Timecode{0, 0.0, false}),
         Variant(Timecode{0, 25.0, false}), false},
        {"pointer", Variant::ptr(&x), Variant::ptr(&x), true},
        {"pointer differs", Variant::ptr(&x), Variant::ptr(&y), false},
        {"vector", Variant(VariantVector{Variant(1), Variant("a")}),
         Variant(VariantVector{Variant(1), Variant("a")}), true},
        {"empty vectors", Variant(VariantVector{}), Variant(VariantVector{}), true},
        {"vector order", Variant(VariantVector{Variant(1), Variant(2)}),
         Variant(VariantVector{Variant(2), Variant(1)}), false},
        {"vector length", Variant(VariantVector{Variant(1)}),
         Variant(VariantVector{Variant(1), Variant(1)}), false},
        {"vector element kinds", Variant(VariantVector{Variant(1)}),
         Variant(VariantVector{Variant(1.0)}), false},
        {"vector holding NaN", Variant(VariantVector{Variant(kNaN)}),
         Variant(VariantVector{Variant(kNaN)}), false},
        {"map", Variant(VariantMap{{"a", Variant(1)}, {"b", Variant(VariantVector{})}}),
         Variant(VariantMap{{"a", Variant(1)}, {"b", Variant(VariantVector{})}}), true},
        {"empty maps", Variant(VariantMap{}), Variant(VariantMap{}), true},
        {"map key", Variant(VariantMap{{"a", Variant(1)}}), Variant(VariantMap{{"b", Variant(1)}}),
         false},
        {"map value", Variant(VariantMap{{"a", Variant(1)}}), Variant(VariantMap{{"a", Variant(2)}}),
         false},
        {"map extra entry", Variant(VariantMap{{"a", Variant(1)}}),
         Variant(VariantMap{{"a", Variant(1)}, {"b", Variant(1)}}), false},
        {"nested map", Variant(VariantMap{{"m", Variant(VariantMap{{"x", Variant("y")}})}}),
         Variant(VariantMap{{"m", Variant(VariantMap{{"x", Variant("y")}})}}), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.equals(c.b), c.equal) << c.what;
        // Equality must not depend on which side asks. For {a:1} against {a:1, b:1}, a check that
        // only walked the left map would find every key matched and miss b; the reversed call
        // walks the larger map.
        EXPECT_EQ(c.b.equals(c.a), c.equal) << c.what << " (reversed)";
    }
}

// No conversion takes place between kinds, so an int 1, a double 1.0 and the string "1" are three
// different values.
TEST(VariantEquals, DifferentKindsNeverEqual) {
    // Most entries carry a one in some form, so a comparison that converted its operands would
    // find matches here. The pointer made from 1 is only compared, never followed.
    const Variant values[] = {
        Variant(),
        Variant(true),
        Variant(1),
        Variant(1.0),
        Variant("1"),
        Variant(std::vector<long long>{1}),
        Variant(std::vector<double>{1.0}),
        Variant(Uuid(1)),
        Variant(std::vector<unsigned char>{1}),
        Variant(std::vector<std::string>{"1"}),
        Variant(Color{1, 1, 1, 1}),
        Variant(Timecode{1, 25.0, false}),
        Variant(VariantVector{Variant(1)}),
        Variant(VariantMap{{"1", Variant(1)}}),
        Variant::ptr(reinterpret_cast<void*>(1)),
    };
    for (size_t i = 0; i < std::size(values); ++i) {
        // Both loops cover the full range, so each pair is tried in both orders: 15 values give 15
        // * 15 - 15 = 210 comparisons.
        for (size_t j = 0; j < std::size(values); ++j) {
            // A value against itself is the same kind, which the table above covers.
            if (i != j)
                EXPECT_FALSE(values[i].equals(values[j])) << i << " vs " << j;
        }
    }
}

// A vector or map property must not count as changed when it did not change.
TEST(VariantEquals, ContainersEqualTheirOwnCopies) {
    // Nests a map with a double inside a vector, so equality has to recurse through both container
    // kinds.
    const Variant vector(VariantVector{Variant("a"), Variant(VariantMap{{"k", Variant(2.5)}})});
    const Variant vectorCopy = vector;
    EXPECT_TRUE(vector.equals(vectorCopy));
    EXPECT_TRUE(vector.equals(vector));
    // Adds one more level by placing that vector inside a map: map, vector, map, double.
    const Variant map(VariantMap{{"list", vector}, {"n", Variant(1)}});
    const Variant mapCopy = map;
    EXPECT_TRUE(map.equals(mapCopy));
    // The operator has to agree with equals for containers as well.
    EXPECT_TRUE(map == mapCopy);
}

// Finding that both sides share one payload is not enough to call them equal; the contents still
// decide.
TEST(VariantEquals, SharedPayloadsCompareByValue) {
    // The first elements match, so the result hangs on the NaN in second place. A shortcut for
    // identical storage would return true here.
    const Variant nanArray(std::vector<double>{1.0, kNaN});
    const Variant sameArray = nanArray;
    EXPECT_FALSE(nanArray.equals(sameArray));
    // A default Timecode is invalid and so, like NaN, does not equal its own copy.
    const Variant invalid(Timecode{});
    const Variant sameInvalid = invalid;
    EXPECT_FALSE(invalid.equals(sameInvalid));
    // The counterpart: ordinary contents do equal their copy, so the two refusals above come from
    // the values and not from copying.
    const Variant text("shared");
    const Variant sameText = text;
    EXPECT_TRUE(text.equals(sameText));
}

} // namespace
} // namespace tessarine

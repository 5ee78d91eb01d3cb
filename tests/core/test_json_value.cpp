// Value semantics of Json: construction, ownership, type changes, readers, writers, equality.
#include "glimvane/core/json.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace tessarine {
namespace {

// Exercises a Json value through its life: building it, copying and moving it, switching its type,
// reading and editing it, and comparing it. The type-by-type tests loop over kAllTypes and take a
// fresh value from sampleOf, which carries real data for the types other than null, so leftovers
// of an old payload would show. Contents are often checked through toString, where object members
// come out in key order. Whether a value is const matters: a const read leaves it alone, while
// non-const key access or a mutable container getter can change its type.
Json sampleOf(JsonType type) {
    switch (type) {
    case JSON_BOOL: return Json(true);
    case JSON_NUMBER: return Json(2.5);
    case JSON_STRING: return Json("text");
    case JSON_ARRAY: return Json(JsonArray{Json(1), Json("x")});
    case JSON_OBJECT: return Json(JsonObject{{"k", Json(1)}});
    default: return Json();
    }
}

const JsonType kAllTypes[] = {JSON_NULL, JSON_BOOL, JSON_NUMBER, JSON_STRING, JSON_ARRAY, JSON_OBJECT};

TEST(JsonType, Names) {
    struct Case {
        // A plain int, so that the rows can hold 6 and 1000, which name no JsonType and must still
        // give a printable text.
        int value;
        const char* name;
    } const cases[] = {
        {0, "JSON_NULL"},   {1, "JSON_BOOL"},   {2, "JSON_NUMBER"}, {3, "JSON_STRING"},
        {4, "JSON_ARRAY"},  {5, "JSON_OBJECT"}, {6, "<invalid>"},   {1000, "<invalid>"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(toStr(JsonType(c.value)), c.name) << c.value;
}

TEST(JsonValue, ConstructionSetsTypeAndPayload) {
    EXPECT_EQ(Json().type(), JSON_NULL);
    EXPECT_EQ(Json(false).type(), JSON_BOOL);
    EXPECT_TRUE(Json(true).asBool());
    // The character becomes its code, 97, and not a one-letter string. -9000000000 does not fit in
    // 32 bits, so a constructor that narrowed its argument would show here.
    Json fromInt(7), fromChar('a'), fromUnsigned(42u), fromFloat(1.5f), fromLong(-9000000000LL);
    EXPECT_EQ(fromInt.type(), JSON_NUMBER);
    EXPECT_EQ(fromInt.asNumber(), 7.0);
    EXPECT_EQ(fromChar.asNumber(), 97.0);
    EXPECT_EQ(fromUnsigned.asNumber(), 42.0);
    EXPECT_EQ(fromFloat.asNumber(), 1.5);
    EXPECT_EQ(fromLong.asNumber(), -9000000000.0);
    EXPECT_EQ(Json("abc").asString(), "abc");
    EXPECT_EQ(Json(std::string("abc")).asString(), "abc");
    EXPECT_EQ(Json(std::string_view("abc")).asString(), "abc");
    // The cast gives the argument the type const char*. A null pointer makes a null value, which
    // is distinct from the empty string.
    EXPECT_EQ(Json(static_cast<const char*>(nullptr)).type(), JSON_NULL);
    Json array(JsonArray{Json(1), Json(2)});
    EXPECT_EQ(array.type(), JSON_ARRAY);
    EXPECT_EQ(array.size(), 2u);
    // The members are given as b, a but kept sorted by key, so the first one is "a".
    Json object(JsonObject{{"b", Json(1)}, {"a", Json(2)}});
    EXPECT_EQ(object.type(), JSON_OBJECT);
    EXPECT_EQ(object.asObject().begin()->first, "a");

    Json assigned;
    // The same variable passes from null to string, number and array, so an assignment has to
    // replace the type along with the payload.
    assigned = "now text";
    EXPECT_EQ(assigned.asString(), "now text");
    assigned = 3;
    EXPECT_EQ(assigned.type(), JSON_NUMBER);
    assigned = JsonArray{Json(true)};
    EXPECT_EQ(assigned.type(), JSON_ARRAY);
}

TEST(JsonValue, CopyIsDeepMoveEmptiesSourceSwapExchanges) {
    Json original(JsonObject{{"list", Json(JsonArray{Json("a"), Json(JsonObject{{"x", Json(1)}})})}});
    Json copy = original;
    // Changes a value three levels down, inside an object in an array in an object. If the copy
    // shared any of these levels, original would print 2 instead of 1.
    copy["list"].asMutableArray()[1]["x"] = 2;
    copy["list"].append(Json("b"));
    EXPECT_EQ(original.toString(), R"({"list":["a",{"x":1}]})");
    EXPECT_EQ(copy.toString(), R"({"list":["a",{"x":2},"b"]})");

    Json moved = std::move(copy);
    EXPECT_EQ(copy.type(), JSON_NULL); // NOLINT(bugprone-use-after-move): the moved-from state is defined
    EXPECT_EQ(moved.toString(), R"({"list":["a",{"x":2},"b"]})");

    // The target already owns a string, which the move has to replace. The size of 1 afterwards
    // counts the single member "list".
    Json assignedFrom("x");
    assignedFrom = std::move(moved);
    EXPECT_EQ(moved.type(), JSON_NULL); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(assignedFrom.size(), 1u);

    Json left("left"), right(5);
    left.swap(right);
    EXPECT_EQ(left.asNumber(), 5.0);
    EXPECT_EQ(right.asString(), "left");

    Json self("self");
    // Going through a reference makes source and target the same object. An assignment that
    // dropped the old payload before copying would lose the text.
    const Json& alias = self;
    self = alias;
    EXPECT_EQ(self.asString(), "self");
}

TEST(JsonValue, SetTypeGivesEmptyValueOfNewTypeAndKeepsSameType) {
    // Indexed by JsonType below, so the order must follow the enumerator values: empties[3] is the
    // empty string because JSON_STRING is 3.
    const Json empties[] = {Json(), Json(false), Json(0), Json(""), Json(JsonArray{}),
                            Json(JsonObject{})};
    for (JsonType from : kAllTypes) {
        // Covers 36 pairs: the 6 with equal types keep their data, and the other 30 end as the
        // empty value of the new type. For example, 2.5 set to JSON_STRING becomes "" and not
        // "2.5".
        for (JsonType to : kAllTypes) {
            Json value = sampleOf(from);
            value.setType(to);
            EXPECT_EQ(value.type(), to);
            if (from == to)
                EXPECT_EQ(value, sampleOf(from)) << toStr(from) << " kept";
            else
                EXPECT_EQ(value, empties[to]) << toStr(from) << " -> " << toStr(to);
        }
        Json value = sampleOf(from);
        value.reset();
        EXPECT_EQ(value.type(), JSON_NULL);
    }
}

TEST(JsonValue, ReadersOfOtherTypesGiveSharedEmptyValues) {
    for (JsonType type : kAllTypes) {
        // Const, so that the key lookup below picks the reader that inserts nothing. On a
        // non-const value the same lookup would turn it into an object.
        const Json value = sampleOf(type);
        SCOPED_TRACE(toStr(type));
        if (type != JSON_STRING) {
            EXPECT_EQ(value.asString(), "");
            EXPECT_STREQ(value.asCString(), "");
            // Equal addresses from two unrelated values show that the empty string belongs to
            // neither of them, so the reference does not depend on the temporary Json().
            EXPECT_EQ(&value.asString(), &Json().asString());
        }
        if (type != JSON_ARRAY) {
            EXPECT_TRUE(value.asArray().empty());
            // Holds for the object sample too, although it has a member: iteration walks array
            // elements only.
            EXPECT_EQ(value.begin(), value.end());
            // Iterating a non-const value takes the other pair of begin and end, which must also
            // give an empty range for a non-array.
            Json mutableValue = value;
            int visited = 0;
            for (Json& element : mutableValue) {
                (void)element;
                ++visited;
            }
            EXPECT_EQ(visited, 0);
        }
        if (type != JSON_OBJECT) {
            EXPECT_TRUE(value.asObject().empty());
            EXPECT_FALSE(value.hasKey("k"));
            EXPECT_EQ(value["k"].type(), JSON_NULL);
        }
        // Readers do not convert: 2.5 and "text" read as false here, and true reads as 0.0 just
        // below.
        if (type != JSON_BOOL)
            EXPECT_FALSE(value.asBool());
        if (type != JSON_NUMBER)
            EXPECT_EQ(value.asNumber(), 0.0);
    }
    EXPECT_STREQ(Json("c text").asCString(), "c text");
}

TEST(JsonValue, SizeAndEmpty) {
    struct Case {
        Json value;
        // Counts array elements or object members. Null entries count as well, so an array of two
        // nulls has size 2.
        uint32_t size;
        bool empty;
    } const cases[] = {
        {Json(), 0, true},
        {Json(true), 0, true},
        {Json(3), 0, true},
        {Json("x"), 0, true}, // a non-empty string is "empty": it has no entries
        {Json(JsonArray{}), 0, true},
        {Json(JsonArray{Json(), Json()}), 2, false},
        {Json(JsonObject{}), 0, true},
        {Json(JsonObject{{"a", Json()}}), 1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value.size(), c.size) << c.value.toString();
        EXPECT_EQ(c.value.empty(), c.empty) << c.value.toString();
    }
}

TEST(JsonValue, KeyAccess) {
    Json object(JsonObject{{"present", Json(1)}});
    // Refers to the same object but selects the const operator[], so both kinds of access can be
    // compared on one value.
    const Json& constant = object;
    EXPECT_TRUE(constant.hasKey("present"));
    EXPECT_FALSE(constant.hasKey("absent"));
    EXPECT_EQ(constant["absent"].type(), JSON_NULL);
    EXPECT_EQ(constant.size(), 1u); // the const reader inserts nothing

    // The non-const operator[] adds a null member for a missing key, which raises the size from 1
    // to 2. Use hasKey or a const reference to test for a key without adding it.
    Json& inserted = object["absent"];
    EXPECT_EQ(inserted.type(), JSON_NULL);
    EXPECT_EQ(object.size(), 2u);
    EXPECT_TRUE(object.hasKey("absent"));

    // A value that is no object becomes one before the member is added.
    Json fresh;
    // Two conversions happen in one line: fresh turns from null into an object, then its new null
    // member "a" does the same before "b" is stored.
    fresh["a"]["b"] = true;
    EXPECT_EQ(fresh.toString(), R"({"a":{"b":true}})");
}

TEST(JsonValue, IndexAccessAndIteration) {
    Json array(JsonArray{Json(1), Json(2), Json(3)});
    const Json& constant = array;
    EXPECT_EQ(constant[2u].asNumber(), 3.0);
    // Replaces the element in place, including its type. The const reference sees the change, so
    // the sum below is 0 + 2 + 3 = 5, the text reading as 0.
    array[0u] = "first";
    double sum = 0;
    for (const Json& element : constant)
        sum += element.asNumber();
    EXPECT_EQ(sum, 5.0);
    EXPECT_EQ(array.toString(), R"(["first",2,3])");
}

TEST(JsonValue, MutableContainersReplaceOtherTypes) {
    Json value("lost");
    // The string is discarded, not kept as a first element, so the array starts empty and ends as
    // [1].
    value.asMutableArray().push_back(Json(1));
    EXPECT_EQ(value.toString(), "[1]");
    value.asMutableArray().push_back(Json(2)); // already an array: kept
    EXPECT_EQ(value.toString(), "[1,2]");
    // Asking for an object drops both array elements. The second call further down finds an object
    // already and keeps "k".
    value.asMutableObject()["k"] = 1;
    EXPECT_EQ(value.toString(), R"({"k":1})");
    value.asMutableObject()["j"] = 2;
    EXPECT_EQ(value.toString(), R"({"j":2,"k":1})");
}

TEST(JsonValue, AppendAndPrependCopy) {
    Json array(JsonArray{Json(2)});
    Json item("x");
    // Stores a copy, so changing item later leaves "x" in the array.
    array.append(item);
    array.push_back(Json(3));
    array.prepend(Json(1));
    array.push_front(Json(0));
    item = "changed";
    EXPECT_EQ(array.toString(), R"([0,1,2,"x",3])");
    // An element of the array itself, while the array grows.
    for (int i = 0; i < 20; ++i)
        array.append(array[0u]);
    // The argument refers into the array that is being shifted. Element 4 holds 3, and that value
    // must be taken before the elements move, or another one could end up in front. The size is
    // then 5 + 20 + 1 = 26.
    array.prepend(array[4u]);
    EXPECT_EQ(array.size(), 26u);
    EXPECT_EQ(array[0u].asNumber(), 3.0);
    EXPECT_EQ(array[25u].asNumber(), 0.0);
}

TEST(JsonValue, Equality) {
    // NaN differs from itself, and an array holding it inherits that. Zero and minus zero, in
    // contrast, compare equal.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Json left, right;
        // Values of different types are unequal even where their readers agree, as with 0 and
        // null. An object with an extra null member also differs from one lacking it, so a missing
        // key must not be taken for a null one.
        bool equal;
    } const cases[] = {
        {Json(), Json(), true},
        {Json(true), Json(true), true},
        {Json(true), Json(false), false},
        {Json(0.0), Json(-0.0), true},
        {Json(nan), Json(nan), false},
        {Json(1), Json(1.0), true},
        {Json(1), Json(true), false},
        {Json(0), Json(), false},
        {Json(""), Json(), false},
        {Json("1"), Json(1), false},
        {Json("ab"), Json("ab"), true},
        {Json("ab"), Json("abc"), false},
        {Json(JsonArray{}), Json(JsonObject{}), false},
        {Json(JsonArray{Json(1), Json("a")}), Json(JsonArray{Json(1), Json("a")}), true},
        {Json(JsonArray{Json(1), Json("a")}), Json(JsonArray{Json("a"), Json(1)}), false},
        {Json(JsonArray{Json(1)}), Json(JsonArray{Json(1), Json(1)}), false},
        {Json(JsonArray{Json(nan)}), Json(JsonArray{Json(nan)}), false},
        {Json(JsonObject{{"a", Json(1)}, {"b", Json(2)}}),
         Json(JsonObject{{"b", Json(2)}, {"a", Json(1)}}), true},
        {Json(JsonObject{{"a", Json(1)}}), Json(JsonObject{{"b", Json(1)}}), false},
        {Json(JsonObject{{"a", Json(1)}}), Json(JsonObject{{"a", Json(2)}}), false},
        {Json(JsonObject{{"a", Json(1)}}), Json(JsonObject{{"a", Json(1)}, {"b", Json()}}), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.left == c.right, c.equal) << c.left.toString() << " vs " << c.right.toString();
        // Compared in both directions, because a check that walks only the left side's members
        // would miss an extra one on the right.
        EXPECT_EQ(c.right == c.left, c.equal) << c.right.toString() << " vs " << c.left.toString();
        EXPECT_EQ(c.left != c.right, !c.equal);
    }
}

} // namespace
} // namespace tessarine

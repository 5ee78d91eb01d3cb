// JsonArray and JsonObject: the vector and map operations code relies on, checked against
// std::vector and std::map doing the same steps, and trees too deep for recursive walks.
#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"

#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tessarine {
namespace {

// Short keys live inside std::string, long ones on the heap: members must move right in both.
std::string keyFor(int n) {
    // Of the 60 keys the map test draws from, 20 are long and 40 are short.
    return n % 3 == 0 ? "key-with-a-long-text-kept-on-the-heap-" + std::to_string(n)
                      : "k" + std::to_string(n);
}

// Both sides are compared as printed text, so a mismatch shows the two full contents in the
// failure message.
std::string describe(const JsonArray& array) {
    return Json(array).toString();
}

std::string describe(const std::vector<int>& values) {
    JsonArray array;
    for (int value : values)
        array.emplace_back(value);
    return describe(array);
}

TEST(JsonArrayOps, RandomStepsMatchStdVector) {
    // The fixed seed gives the same sequence on each run, so a step number from a failure can be
    // reproduced.
    std::mt19937 random(5);
    JsonArray array;
    std::vector<int> reference;
    for (int step = 0; step < 20000; ++step) {
        int value = int(random() % 1000);
        // Runs from 0 to the size inclusive, as inserting at the end is allowed. The cases that
        // erase have to check the position again for that reason.
        std::size_t at = reference.empty() ? 0 : random() % (reference.size() + 1);
        switch (random() % 8) {
        case 0: array.push_back(Json(value)); reference.push_back(value); break;
        case 1: array.emplace_back(value); reference.push_back(value); break;
        case 2:
            array.insert(array.begin() + at, Json(value));
            reference.insert(reference.begin() + long(at), value);
            break;
        case 3:
            if (at < reference.size()) {
                array.erase(array.begin() + at);
                reference.erase(reference.begin() + long(at));
            }
            break;
        case 4:
            array.insert(array.begin() + at, 2, Json(value));
            reference.insert(reference.begin() + long(at), 2, value);
            break;
        case 5:
            if (!reference.empty()) {
                array.pop_back();
                reference.pop_back();
            }
            break;
        case 6: {
            // A size from 0 to 39 may cut the array or fill it up with value. It also keeps the
            // array short, so that printing it after each step stays cheap.
            std::size_t size = random() % 40;
            array.resize(size, Json(value));
            reference.resize(size, value);
            break;
        }
        default:
            // The range of three has to fit: position 5 needs at least 8 elements.
            if (at + 3 <= reference.size()) {
                array.erase(array.begin() + at, array.begin() + at + 3);
                reference.erase(reference.begin() + long(at), reference.begin() + long(at) + 3);
            }
            break;
        }
        // Checked after each step, so the number printed is that of the first step that went
        // wrong.
        ASSERT_EQ(describe(array), describe(reference)) << "step " << step;
    }
}

TEST(JsonArrayOps, ElementsOfTheSameArrayCanBeAddedToIt) {
    // One element with its text on the heap and one with a nested array, so that a wrongly moved
    // or freed element would show.
    JsonArray array{Json("a long text that lives on the heap"), Json(JsonArray{Json(1)})};
    for (int i = 0; i < 20; ++i) // grows the block several times while reading from it
        array.push_back(array[0]);
    // The argument is a reference into the array that the insertion itself shifts, so its value
    // has to be secured before elements move.
    array.insert(array.begin(), array[1]);
    // The 2 elements, 20 appended ones and 1 inserted make 23. The resize adds seven copies of the
    // last one, which may itself move when the block grows.
    array.resize(30, array.back());
    EXPECT_EQ(array.size(), 30u);
    EXPECT_EQ(array[0], Json(JsonArray{Json(1)}));
    EXPECT_EQ(array[29].asString(), "a long text that lives on the heap");
    Json value(array);
    value.append(value[0u]);
    // Index 1 still holds the text, since append only added at the end. Prepending moves all
    // elements up by one, which puts the appended array at index 31.
    value.prepend(value[1u]);
    EXPECT_EQ(value.size(), 32u);
    EXPECT_EQ(value[0u].asString(), "a long text that lives on the heap");
    EXPECT_EQ(value[31u], Json(JsonArray{Json(1)}));
}

TEST(JsonArrayOps, AccessAndEdges) {
    JsonArray empty;
    EXPECT_EQ(empty.begin(), empty.end());
    EXPECT_THROW(empty.at(0), std::out_of_range);
    // The parentheses give a count: three nulls, not an array that holds the number 3.
    JsonArray array(3);
    EXPECT_EQ(describe(array), "[null,null,null]");
    array.at(1) = "x";
    array.front() = 1;
    array.back() = true;
    EXPECT_EQ(describe(array), R"([1,"x",true])");
    // Walking backwards has to start at the last element, which is true.
    EXPECT_EQ(std::vector<Json>(array.rbegin(), array.rend())[0], Json(true));
    // Growing and shrinking the block both move the elements, and their values have to survive it.
    array.reserve(100);
    EXPECT_GE(array.capacity(), 100u);
    array.shrink_to_fit();
    EXPECT_EQ(describe(array), R"([1,"x",true])");
    array.clear();
    EXPECT_TRUE(array.empty());
    array.assign({Json(1), Json(2)});
    EXPECT_EQ(array, (JsonArray{Json(1), Json(2)}));
    EXPECT_NE(array, (JsonArray{Json(1)}));
}

TEST(JsonObjectOps, RandomStepsMatchStdMap) {
    std::mt19937 random(9);
    JsonObject object;
    std::map<std::string, int> reference;
    for (int step = 0; step < 20000; ++step) {
        // With only 60 keys over 20000 steps, each operation meets present as well as absent keys.
        std::string key = keyFor(int(random() % 60));
        int value = int(random() % 1000);
        switch (random() % 7) {
        case 0: object[key] = value; reference[key] = value; break;
        case 1: {
            // An existing key keeps its value and gives made as false; the iterator then points to
            // the member that was already there.
            auto [it, made] = object.emplace(key, Json(value));
            auto [expectedIt, expectedMade] = reference.emplace(key, value);
            ASSERT_EQ(made, expectedMade);
            ASSERT_EQ(it->first, expectedIt->first);
            break;
        }
        case 2: {
            auto [it, made] = object.try_emplace(key, value);
            ASSERT_EQ(made, reference.try_emplace(key, value).second);
            // The line above has also put the key into the reference, so reference[key] reads a
            // value here and does not add one.
            ASSERT_EQ(it->second.asNumber(), reference[key]);
            break;
        }
        case 3:
            // Replaces the value of an existing key; the flag tells a new member from a replaced
            // one.
            ASSERT_EQ(object.insert_or_assign(key, Json(value)).second,
                      reference.insert_or_assign(key, value).second);
            break;
        // Erasing by key returns the number of members removed, 0 or 1.
        case 4: ASSERT_EQ(object.erase(key), reference.erase(key)); break;
        case 5: {
            auto found = object.find(key);
            if (found != object.end()) {
                object.erase(found);
                reference.erase(key);
            }
            break;
        }
        default:
            ASSERT_EQ(object.insert({key, Json(value)}).second,
                      reference.insert({key, value}).second);
            break;
        }
        // Has to come before the loop: with equal sizes, expected cannot run past the end of the
        // reference.
        ASSERT_EQ(object.size(), reference.size());
        ASSERT_EQ(object.count(key), reference.count(key));
        auto expected = reference.begin();
        // std::map goes through its keys in ascending order, so this also proves that the object
        // keeps its members sorted.
        for (const auto& [name, member] : object) {
            ASSERT_EQ(name, expected->first) << "step " << step;
            ASSERT_EQ(member.asNumber(), expected->second) << name;
            ++expected;
        }
    }
}

TEST(JsonObjectOps, LookupAndEdges) {
    // A key given twice in a list keeps its first value, as a map does.
    JsonObject object{{"b", Json(1)}, {"a", Json(2)}, {"b", Json(3)}, {"B", Json(4)}};
    // Members are sorted by byte, so the capital "B" comes before "a", and "b" has 1 and not 3.
    EXPECT_EQ(Json(object).toString(), R"({"B":4,"a":2,"b":1})");
    EXPECT_TRUE(object.contains("a"));
    EXPECT_EQ(object.at("b").asNumber(), 1);
    // Unlike operator[], at does not add a missing key.
    EXPECT_THROW(object.at("c"), std::out_of_range);
    EXPECT_EQ(object.lower_bound("a")->first, "a");
    // The first key greater than "a", so "b"; lower_bound includes the key itself.
    EXPECT_EQ(object.upper_bound("a")->first, "b");
    EXPECT_EQ(object.lower_bound("c"), object.end());
    EXPECT_EQ(object.rbegin()->first, "b");
    // A hint that is wrong only costs a search.
    object.emplace_hint(object.begin(), "z", Json(5));
    object.insert(object.end(), {"A", Json(6)});
    EXPECT_EQ(Json(object).toString(), R"({"A":6,"B":4,"a":2,"b":1,"z":5})");
    // Positions 1 and 2 go, which are "B" and "a"; the end of the range is not included.
    object.erase(object.begin() + 1, object.begin() + 3);
    EXPECT_EQ(Json(object).toString(), R"({"A":6,"b":1,"z":5})");
    JsonObject copy = object;
    EXPECT_EQ(copy, object);
    // A changed copy must not reach back into the object it was made from.
    copy["b"] = 2;
    EXPECT_NE(copy, object);
    object.clear();
    EXPECT_TRUE(object.empty());
    EXPECT_EQ(object.find("A"), object.end());
}

// Built by the API, without patches: nested arrays and objects alternating.
TEST(JsonTrees, DeepTreesCopyComparePrintAndFree) {
    // Deep enough that one call per level would be likely to exhaust the stack.
    constexpr int kLevels = 200000;
    Json deep("leaf");
    for (int level = 0; level < kLevels; ++level) {
        // Starts as null and becomes an array or an object on first use. Odd levels are arrays and
        // even ones objects, so the outermost of the 200000 is an array.
        Json outer;
        if (level % 2)
            outer.asMutableArray().push_back(std::move(deep));
        else
            outer["k"] = std::move(deep);
        // Moved at each level: copying instead would go through the whole tree built so far each
        // time.
        deep = std::move(outer);
    }
    Json copy(deep);
    EXPECT_TRUE(copy == deep);
    std::string text = deep.toString();
    // Each pair of levels adds 2 characters for [] and 6 for {"k":}, and the quoted leaf has 6:
    // 100000 * 8 + 6 = 800006.
    EXPECT_EQ(text.size(), std::size_t(kLevels / 2 * (2 + 6)) + 6);
    EXPECT_EQ(copy.toString(), text);
    // Goes down in a loop, following the single child of each level, to the string at the bottom.
    // The copies then differ only there, so the comparison has to reach the last level to notice.
    Json* leaf = &copy;
    while (leaf->type() != JSON_STRING)
        leaf = leaf->type() == JSON_ARRAY ? &(*leaf)[0u] : &(*leaf)["k"];
    *leaf = "other";
    EXPECT_FALSE(copy == deep);
    copy = Json(); // frees the whole tree
    // Frees the other tree by another way, and has to leave a null value behind.
    deep.reset();
    EXPECT_EQ(deep.type(), JSON_NULL);
}

} // namespace
} // namespace tessarine

namespace tessarine {
namespace {

// Built the way a peer can build it: patches of short paths only, each level an add beside the
// document and two moves (into the new member, and back under the old name), arrays and
// objects alternating. The library accepts every step, so it must print, copy, compare and
// carry such a document in a patch, whatever its depth.
TEST(JsonTrees, DeepDocumentsBuiltByPatchesPrintAndCopy) {
    constexpr int kLevels = 100000;
    Json document(JsonObject{{"d", Json("leaf")}});
    // One run adds two levels. {"d":"leaf"} becomes {"d":{"d":"leaf"}} after the first three steps
    // and {"d":[{"d":"leaf"}]} after all six. The name "/t" is free again after each half, so the
    // same patch can be applied again and again.
    Patch level;
    ASSERT_TRUE(level.parseString(R"([{"op":"add","path":"/t","value":{}},)"
                                  R"({"op":"move","from":"/d","path":"/t/d"},)"
                                  R"({"op":"move","from":"/t","path":"/d"},)"
                                  R"({"op":"add","path":"/t","value":[]},)"
                                  R"({"op":"move","from":"/d","path":"/t/0"},)"
                                  R"({"op":"move","from":"/t","path":"/d"}])"));
    // Counts levels, not runs: 50000 applications of two levels each.
    for (int at = 0; at < kLevels; at += 2)
        ASSERT_TRUE(level.apply(document)) << "at level " << at;

    const std::string text = document.toString();
    // Each run adds 6 characters for {"d":} and 2 for []. The outermost object and the leaf add 6
    // each, which makes 400012.
    EXPECT_EQ(text.size(), std::size_t(kLevels / 2 * (6 + 2) + 6 + 6));
    Json copy(document);
    EXPECT_TRUE(copy == document);
    EXPECT_EQ(copy.toString(), text);

    // In a patch: copied with it, printed as its line.
    Patch carrying;
    // The patch is only copied and printed, not applied, so no document needs to have a member
    // "deep".
    carrying.append(PatchOp::replace("/deep", document));
    const Patch copied = carrying;
    const std::string line = copied.toString();
    // The document has to appear in the line exactly as it prints alone.
    EXPECT_NE(line.find(text), std::string::npos);
    Patch all;
    for (int n = 0; n < 3; ++n)
        all.append(copied.ops.front());
    // Each line is one operation in brackets. Three in one list save two pairs of brackets and
    // need two commas, so the length is three lines minus 4 plus 2.
    EXPECT_EQ(all.toString().size(), 3 * line.size() - 2 * 2 + 2 * 1);
}

} // namespace
} // namespace tessarine

// Apply: each operation's rules and messages, moves and copies that cannot complete, and a
// failing patch leaving the document exactly as it was, checked on random patches too.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/patch_test_util.h"
#include "glimvane/core/patch.h"

namespace tessarine {
namespace {

using patchtest::Logged;
using patchtest::logged;
using test::LogCapture;
using patchtest::parsed;

// One row of the table that OperationRules runs: a patch is applied to a document, and the return
// value, the resulting document and the messages are compared with the row. A failing row names no
// result, since failure must restore the document.
struct ApplyCase {
    std::string name;
    std::string document;
    std::string patch;
    // A failing row with several operations must fail at its last one, and the ones before it must
    // succeed and change the document, because the test runs that shorter patch as well.
    bool ok;
    std::string result;          // the document afterwards; empty: unchanged
    std::vector<Logged> logged;  // WARNING and above, in order
};

// Fills in the level and category shared by the expected errors, leaving the reporting function
// and its text to the row.
Logged error(const char* function, std::string message) {
    return {LogLevel::ERROR, "patch", function, std::move(message)};
}

// Holds an array, an object, a string and null, so one document offers both places that accept
// children and places that refuse them. It must stay above the table, which copies it during
// static initialization.
const std::string kDoc = R"({"arr":[1,2,3],"obj":{"k":"v"},"s":"text","n":null})";

// Array indices in a move count after the source has been taken out. Moving /a/0 to /a/2 in
// [1,2,3] leaves [2,3] and inserts at its end, giving [2,3,1], while /a/3 is past the end and
// fails. The long undo row depends on the same kind of shift: inserting 9 at the front of m pushes
// {"z":1} from index 2 to 3, so the next step takes /m/3/z. Both "/" and an empty path mean the
// root.
const std::vector<ApplyCase> kApplyCases = {
    // add
    {"add at the array length appends", kDoc, R"([{"op":"add","path":"/arr/3","value":4}])", true,
     R"({"arr":[1,2,3,4],"obj":{"k":"v"},"s":"text","n":null})", {}},
    {"add past the array length fails", kDoc, R"([{"op":"add","path":"/arr/4","value":4}])", false, "", {}},
    {"add with the end marker fails", kDoc, R"([{"op":"add","path":"/arr/-","value":4}])", false, "", {}},
    {"add reads an index up to the first non-digit", kDoc, R"([{"op":"add","path":"/arr/1x","value":9}])",
     true, R"({"arr":[1,9,2,3],"obj":{"k":"v"},"s":"text","n":null})", {}},
    {"add reads leading blanks and a plus sign", kDoc,
     R"([{"op":"add","path":"/arr/ 0","value":8},{"op":"add","path":"/arr/+1","value":9}])", true,
     R"({"arr":[8,9,1,2,3],"obj":{"k":"v"},"s":"text","n":null})", {}},
    {"add at a negative index fails", kDoc, R"([{"op":"add","path":"/arr/-1","value":0}])", false, "", {}},
    {"add at an index beyond 32 bits fails", kDoc,
     R"([{"op":"add","path":"/arr/4294967296","value":0}])", false, "", {}},
    {"add at the root has no parent", kDoc, R"([{"op":"add","path":"","value":0}])", false, "",
     {error("findParent", "Parent not possible for '/'"), error("apply", "no parent")}},
    {"add under a missing parent", kDoc, R"([{"op":"add","path":"/none/k","value":0}])", false, "",
     {error("apply", "no parent")}},
    {"add overwrites an existing member", kDoc, R"([{"op":"add","path":"/obj/k","value":[1]}])", true,
     R"({"arr":[1,2,3],"obj":{"k":[1]},"s":"text","n":null})", {}},
    {"add under a string", kDoc, R"([{"op":"add","path":"/s/0","value":1}])", false, "",
     {error("addChild", "Can't index JSON_STRING")}},
    {"add under null", kDoc, R"([{"op":"add","path":"/n/a","value":1}])", false, "",
     {error("addChild", "Can't index JSON_NULL")}},
    // replace
    {"replace a missing member fails quietly", kDoc,
     R"([{"op":"add","path":"/new","value":1},{"op":"replace","path":"/missing","value":1}])", false, "", {}},
    {"replace the root replaces the document", kDoc, R"([{"op":"replace","path":"/","value":[true]}])",
     true, "[true]", {}},
    {"replace an element", kDoc, R"([{"op":"replace","path":"/arr/2","value":{"x":null}}])", true,
     R"({"arr":[1,2,{"x":null}],"obj":{"k":"v"},"s":"text","n":null})", {}},
    {"replace past the array end", kDoc, R"([{"op":"replace","path":"/arr/3","value":0}])", false, "", {}},
    // remove
    {"remove a member", kDoc, R"([{"op":"remove","path":"/obj/k"}])", true,
     R"({"arr":[1,2,3],"obj":{},"s":"text","n":null})", {}},
    {"remove a missing member", kDoc, R"([{"op":"remove","path":"/obj/q"}])", false, "",
     {{LogLevel::WARNING, "patch", "removeChild", "No such index q"}}},
    {"remove an element", kDoc, R"([{"op":"remove","path":"/arr/0"}])", true,
     R"({"arr":[2,3],"obj":{"k":"v"},"s":"text","n":null})", {}},
    {"remove past the array end", kDoc, R"([{"op":"remove","path":"/arr/3"}])", false, "", {}},
    {"remove from a string", kDoc, R"([{"op":"remove","path":"/s/0"}])", false, "", {}},
    {"remove the root", kDoc, R"([{"op":"remove","path":"/"}])", false, "",
     {error("findParent", "Parent not possible for '/'")}},
    // move
    {"move within one array", R"({"a":[1,2,3]})", R"([{"from":"/a/0","op":"move","path":"/a/2"}])",
     true, R"({"a":[2,3,1]})", {}},
    {"move a member to another object", R"({"x":{"y":1},"z":{}})",
     R"([{"from":"/x/y","op":"move","path":"/z/w"}])", true, R"({"x":{},"z":{"w":1}})", {}},
    {"move onto itself", R"({"x":{"y":1}})", R"([{"from":"/x/y","op":"move","path":"/x/y"}])", true,
     R"({"x":{"y":1}})", {}},
    {"move from a missing member", R"({"x":{}})", R"([{"from":"/x/y","op":"move","path":"/q"}])",
     false, "", {}},
    {"move out of a string", R"({"x":"text"})", R"([{"from":"/x/0","op":"move","path":"/q"}])",
     false, "", {error("getChild", "Can't index JSON_STRING")}},
    {"move into an earlier element of the same array", R"({"a":[{},5]})",
     R"([{"from":"/a/1","op":"move","path":"/a/0/x"}])", true, R"({"a":[{"x":5}]})", {}},
    // copy
    {"copy into an object", R"({"a":[1,{"b":2}],"b":{}})",
     R"([{"from":"/a","op":"copy","path":"/b/c"},{"op":"replace","path":"/a/1/b","value":3}])", true,
     R"({"a":[1,{"b":3}],"b":{"c":[1,{"b":2}]}})", {}},
    {"copy from a missing place", R"({"a":1})", R"([{"from":"/b","op":"copy","path":"/c"}])", false,
     "", {}},
    {"copy of a value into itself", R"({"a":{"b":1}})", R"([{"from":"/a","op":"copy","path":"/a/c"}])",
     true, R"({"a":{"b":1,"c":{"b":1}}})", {}},
    // get and invoke
    {"get and invoke change nothing", kDoc,
     R"([{"op":"get","path":"/"},{"op":"invoke","path":"/nowhere/doIt","value":{"a":1}},{"op":"get","path":"/missing"}])",
     true, kDoc, {}},
    {"empty patch", kDoc, "[]", true, kDoc, {}},

    // A move or copy that cannot complete fails and leaves everything in place.
    {"move to an index past the end keeps the value", R"({"a":[1,2],"b":[7]})",
     R"([{"from":"/a/0","op":"move","path":"/b/5"}])", false, "", {}},
    {"move within an array to its old length", R"({"a":[1,2,3]})",
     R"([{"from":"/a/0","op":"move","path":"/a/3"}])", false, "", {}},
    {"move under a string keeps the value", R"({"a":{"k":1},"s":"x"})",
     R"([{"from":"/a/k","op":"move","path":"/s/k"}])", false, "",
     {error("addChild", "Can't index JSON_STRING")}},
    {"move into the moved value", R"({"a":{"b":{}}})", R"([{"from":"/a","op":"move","path":"/a/b/c"}])",
     false, "", {error("apply", "Can't move '/a' into '/a/b/c'")}},
    {"move into a later element of the same array", R"({"a":[5,{}]})",
     R"([{"from":"/a/0","op":"move","path":"/a/1/x"}])", false, "",
     {error("apply", "Can't move '/a/0' into '/a/1/x'")}},
    {"copy to an impossible index", R"({"a":1,"b":[]})", R"([{"from":"/a","op":"copy","path":"/b/1"}])",
     false, "", {}},
    {"copy under a number", R"({"a":1,"b":2})", R"([{"from":"/a","op":"copy","path":"/b/c"}])", false,
     "", {error("addChild", "Can't index JSON_NUMBER")}},

    // A patch that fails part way takes back every operation before the failure.
    {"every kind of step is taken back",
     R"({"arr":[1,2,3],"obj":{"k":"v","old":0},"deep":{"x":[{"y":1}]}})",
     R"([{"op":"add","path":"/obj/new","value":1},
         {"op":"add","path":"/obj/k","value":"over"},
         {"op":"add","path":"/arr/1","value":"ins"},
         {"op":"remove","path":"/arr/0"},
         {"op":"remove","path":"/obj/old"},
         {"op":"replace","path":"/deep/x/0/y","value":{"big":[1,2,3]}},
         {"op":"replace","path":"/","value":{"arr":[9],"obj":{"k":1},"m":[0,1,{"z":1}]}},
         {"from":"/arr/0","op":"move","path":"/m/0"},
         {"from":"/m/3/z","op":"move","path":"/obj/k"},
         {"from":"/m","op":"copy","path":"/obj/m"},
         {"from":"/obj/m/1","op":"move","path":"/arr/0"},
         {"op":"get","path":"/"},
         {"op":"remove","path":"/arr/7"}])",
     false, "", {}},
    {"a failing last move takes back the earlier ones", R"({"a":[1,2,3],"b":{"c":4}})",
     R"([{"from":"/a/0","op":"move","path":"/b/first"},
         {"from":"/b/c","op":"move","path":"/a/0"},
         {"from":"/b/first","op":"move","path":"/b/c"},
         {"from":"/a/1","op":"move","path":"/a/9"}])",
     false, "", {}},
};

TEST(PatchApply, OperationRules) {
    for (const ApplyCase& test : kApplyCases) {
        SCOPED_TRACE(test.name);
        Patch patch;
        // Stops the test here, because applying a patch that did not parse would say nothing about
        // the operations.
        ASSERT_TRUE(patch.parseString(test.patch));
        Json document = parsed(test.document);
        // Opened after the patch and document are parsed, so their parsing adds nothing to the
        // messages compared below.
        LogCapture log(LogLevel::WARNING);
        EXPECT_EQ(patch.apply(document), test.ok);
        // Both sides are printed by the same code, so spacing in the table's text does not matter.
        // An empty result falls back to the starting document.
        EXPECT_EQ(document.toString(false),
                  parsed(test.result.empty() ? test.document : test.result).toString(false));
        // Compares the whole list, so a row with no messages requires silence and an extra warning
        // is a failure.
        EXPECT_EQ(logged(log), test.logged);
        if (!test.ok && patch.size() > 1) {
            // The failure is the last operation's: all before it were carried out and undone.
            patch.ops.pop_back();
            Json partly = parsed(test.document);
            EXPECT_TRUE(patch.apply(partly));
            // Guards the row itself: if the earlier operations changed nothing, the restored
            // document would prove nothing about undoing them.
            EXPECT_NE(partly, parsed(test.document));
        }
    }
}

TEST(PatchApply, OperationsBeforeAFailureAreNotKept) {
    // Each operation alone succeeds; together the last one fails and all are taken back.
    Json document = parsed(R"({"list":[{"t":"a"},{"t":"b"}],"count":2})");
    // A separate copy to compare with, since apply works on the document in place.
    const Json before = document;
    Patch patch;
    // Index 2 equals the list's length, so c is appended. Removing index 0 afterwards takes a away
    // and leaves b and c.
    patch.append(PatchOp::add("/list/2", parsed(R"({"t":"c"})")));
    patch.append(PatchOp::replace("/count", Json(3)));
    patch.append(PatchOp::remove("/list/0"));
    // Replace needs an existing member, so this one fails after three successful steps.
    patch.append(PatchOp::replace("/missing", Json(0)));
    EXPECT_FALSE(patch.apply(document));
    EXPECT_EQ(document, before);

    // The same patch object is applied again without its last step, so a failed apply must leave
    // the patch itself usable.
    patch.ops.pop_back();
    EXPECT_TRUE(patch.apply(document));
    EXPECT_EQ(document, parsed(R"({"list":[{"t":"b"},{"t":"c"}],"count":3})"));
}

TEST(PatchApply, MergeAppendsInOrder) {
    Patch first;
    first.append(PatchOp::add("/a", Json(1)));
    first.append(PatchOp::add("/b", Json(2)));
    first.append(PatchOp::add("/c", Json(3)));
    Patch second;
    second.append(PatchOp::replace("/a", Json(10)));
    second.append(PatchOp::remove("/b"));
    first.merge(second);
    // Three operations plus two: merge keeps the addition of b as well as its removal.
    ASSERT_EQ(first.size(), 5u);
    // The merged tail is checked against second after the merge, which also shows that second
    // still holds its operations.
    EXPECT_EQ(first.ops[3].toJson(), second.ops[0].toJson());
    EXPECT_EQ(first.ops[4].toJson(), second.ops[1].toJson());
    // Nothing is combined: both changes to /a take effect in order.
    Json document = parsed("{}");
    ASSERT_TRUE(first.apply(document));
    // a goes from 1 to 10, b is added and then removed, and c is untouched.
    EXPECT_EQ(document, parsed(R"({"a":10,"c":3})"));
}

// Random operations on small documents, valid and invalid, with paths that land inside values,
// past array ends and on scalars. A patch either does what its operations do one by one, or
// fails and leaves the document untouched.
class RandomPatches {
public:
    // A seed reproduces its case with the same build. The standard leaves the distribution's
    // algorithm open, so another library may draw different values from it.
    explicit RandomPatches(uint32_t seed) : random(seed) {}

    // Kinds 0 and 1 give a number, 2 a short string, 3 an array, and 4 and 5 an object. From depth
    // 3 on only the first three can be drawn, which ends the recursion.
    Json document(int depth = 0) {
        int kind = depth >= 3 ? pick(0, 2) : pick(0, 5);
        if (kind <= 1)
            return Json(pick(0, 9));
        if (kind == 2)
            return Json(std::string(1, char('a' + pick(0, 3))));
        if (kind == 3) {
            JsonArray elements;
            // The count is drawn once, from 0 to 3, so empty arrays occur and index 3 is the
            // furthest an add can reach in a full one.
            for (int i = pick(0, 3); i > 0; --i)
                elements.push_back(document(depth + 1));
            return Json(std::move(elements));
        }
        JsonObject members;
        // Keys come from a to d and may repeat. A repeat overwrites the earlier member, so the
        // object can end up smaller than the count drawn.
        for (int i = pick(0, 3); i > 0; --i)
            members[std::string(1, char('a' + pick(0, 3)))] = document(depth + 1);
        return Json(std::move(members));
    }

    // Mostly places that exist in the starting document, sometimes one element deeper or a
    // made-up place.
    std::string path() {
        // Six draws in ten return a known place as it is, two extend one by a segment, and two
        // make up a single segment. Odd kinds add a digit and even ones a letter.
        int kind = pick(0, 9);
        // The check for an empty list also keeps the upper bound from becoming -1. Without known
        // places the text starts as the root.
        std::string text = kind < 8 && !known.empty() ? known[size_t(pick(0, int(known.size()) - 1))]
                                                      : std::string();
        if (kind >= 6) {
            text += '/';
            text += kind % 2 ? std::string(1, char('0' + pick(0, 4)))
                             : std::string(1, char('a' + pick(0, 3)));
        }
        return text;
    }

    // Records the node's own path before its children, with the root as an empty string. Call it
    // once, before op, since paths accumulate and are not updated when operations change the
    // document. Keys are joined without escaping, which suffices for the single letters used here.
    void learn(const Json& node, const std::string& at = "") {
        known.push_back(at);
        if (node.type() == JSON_ARRAY)
            for (unsigned i = 0; i < node.size(); ++i)
                learn(node[i], at + "/" + std::to_string(i));
        else if (node.type() == JSON_OBJECT)
            for (const auto& [key, value] : node.asObject())
                learn(value, at + "/" + key);
    }

    // Draws one of six kinds with equal chance. Where a call draws twice, as in move, the order of
    // the two draws is up to the compiler, so a seed can give another patch elsewhere.
    PatchOp op() {
        switch (pick(0, 5)) {
        // Starting at depth 2 allows at most one container level in the new value.
        case 0: return PatchOp::add(path(), document(2));
        case 1: return PatchOp::replace(path(), Json(pick(0, 9)));
        case 2: return PatchOp::remove(path());
        case 3: return PatchOp::move(path(), path());
        case 4: return PatchOp::copy(path(), path());
        default: return PatchOp::get(path());
        }
    }

    // Both ends are included, and low must not exceed high.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

private:
    // Shared by all draws, so adding or removing one changes everything generated after it for
    // that seed.
    std::mt19937 random;
    std::vector<std::string> known;
};

// Uses applying the operations singly as the reference for applying them together. This checks the
// grouping and undoing, while the table above checks what each operation does.
TEST(PatchApply, RandomPatchesAreAllOrNothing) {
    int succeeded = 0, failed = 0, moves = 0;
    for (uint32_t seed = 1; seed <= 20000; ++seed) {
        RandomPatches maker(seed);
        Json original = maker.document();
        // Three of the six kinds are scalars, so about half the seeds end here. A scalar has no
        // places below the root to work on.
        if (original.type() != JSON_OBJECT && original.type() != JSON_ARRAY)
            continue;
        // Must come before the operations are drawn, or no path would be taken from the document.
        maker.learn(original);
        Patch patch;
        // One to six operations. Later ones may name places that earlier ones have moved or
        // removed, which is a source of failures part way.
        for (int i = maker.pick(1, 6); i > 0; --i)
            patch.append(maker.op());

        // One by one, stopping at the first failure.
        Json stepwise = original;
        bool allSteps = true;
        int movesDone = 0;
        for (const PatchOp& op : patch) {
            Patch single;
            single.append(op);
            // A failed operation ends the run, just as the whole patch must stop there.
            if (!single.apply(stepwise)) {
                allSteps = false;
                break;
            }
            // Reached only after success, so a move that was itself the failure is not counted.
            movesDone += op.op == PatchOpType::move;
        }
        Json whole = original;
        bool ok = patch.apply(whole);
        // Stops at the first mismatch and prints the seed and patch needed to repeat it.
        ASSERT_EQ(ok, allSteps) << seed << " " << patch.toString(false);
        // After a failure stepwise still holds the steps that worked, so the whole patch is
        // compared with the original instead.
        ASSERT_EQ(whole, ok ? stepwise : original) << seed << " " << original.toString(false)
                                                   << " " << patch.toString(false);
        ++(ok ? succeeded : failed);
        // Moves carried out and then taken back.
        moves += ok ? 0 : movesDone;
    }
    // Both outcomes were exercised in number.
    EXPECT_GT(succeeded, 1000) << failed << " " << moves;
    EXPECT_GT(failed, 1000);
    // Counts moves that had to be undone, which involve two places in the document at once.
    EXPECT_GT(moves, 200);
}

} // namespace
} // namespace tessarine

namespace tessarine {
namespace {

// Patches may nest a document far deeper than the parser's limit: three ordinary operations
// add one level ({"d":D} becomes {"d":{"d":D}}). Printing, copying, comparing, diffing and
// freeing such a document must not walk it by recursion, which would overflow the stack.
TEST(PatchApply, DocumentsGrownDeepByPatchesStayUsable) {
    constexpr int kLevels = 100000;
    Json document = parsed(R"({"d":{"x":1}})");
    Patch grow;
    // One round, with D as the value under d: {"d":D} gains an empty n, then d moves into it to
    // give {"n":{"d":D}}, then n moves to d to give {"d":{"d":D}}. The 100000 rounds make a patch
    // of 300000 operations.
    for (int level = 0; level < kLevels; ++level) {
        grow.append(PatchOp::add("/n", Json(JsonObject{})));
        grow.append(PatchOp::move("/n/d", "/d")); // path, then from
        grow.append(PatchOp::move("/d", "/n"));
    }
    ASSERT_TRUE(grow.apply(document));

    std::string expected;
    // Writes one opening more than the 100001 d levels, the initial one plus one for each round.
    // The extra opening is for the innermost object.
    for (int level = 0; level <= kLevels + 1; ++level)
        expected += R"({"d":)";
    // The last four characters are the key and colon of that extra opening. Replacing them turns
    // it into {"x":1 and leaves its brace in place.
    expected.replace(expected.size() - 4, 4, R"("x":1)");
    // One closing brace for each of the kLevels + 2 openings.
    expected += std::string(kLevels + 2, '}');
    EXPECT_EQ(document.toString(), expected);

    Json copy = document;
    // Compared inside EXPECT_TRUE, so a failure prints the expression and not two enormous
    // documents.
    EXPECT_TRUE(copy == document);
    Json* leaf = &copy;
    std::string leafPath;
    // Takes kLevels + 1 steps, one for each d, and ends on the object that holds x. The path grows
    // in step so it can be compared with the one diff reports.
    for (int level = 0; level <= kLevels; ++level) {
        leaf = &(*leaf)["d"];
        leafPath += "/d";
    }
    (*leaf)["x"] = 2;
    // The only difference is at the very bottom, so the comparison has to go all the way down to
    // find it.
    EXPECT_FALSE(copy == document);

    Patch difference;
    ASSERT_TRUE(Patch::diff(document, copy, difference));
    // A single operation at the leaf, not a replacement of some enclosing level.
    ASSERT_EQ(difference.size(), 1u);
    EXPECT_EQ(difference.ops[0].path.toString(), leafPath + "/x");
    // Goes on to apply the difference, so an operation whose path has over 100000 segments must
    // also be carried out.
    ASSERT_TRUE(difference.apply(document));
    EXPECT_TRUE(document == copy);
}

} // namespace
} // namespace tessarine

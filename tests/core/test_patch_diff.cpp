// Diff: the exact operations for each kind of change, and the round trip on random
// library-shaped documents, checked against nlohmann::json's own patch as a second applier.
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/patch_test_util.h"
#include "glimvane/core/patch.h"

namespace tessarine {
namespace {

using patchtest::parsed;

struct DiffCase {
    std::string from;
    std::string to;
    std::string patch; // compact text of the expected diff
};

const std::vector<DiffCase> kDiffCases = {
    {"1", R"("x")", R"([{"op":"replace","path":"/","value":"x"}])"},
    {R"({"a":1})", R"({"a":1})", "[]"},
    {"null", "null", "[]"},
    {"true", "false", R"([{"op":"replace","path":"/","value":false}])"},
    {"false", "false", "[]"},
    {R"("abc")", R"("abd")", R"([{"op":"replace","path":"/","value":"abd"}])"},
    {"0", "-0", "[]"},
    {"2", "2.5", R"([{"op":"replace","path":"/","value":2.5}])"},
    {"null", "0", R"([{"op":"replace","path":"/","value":0}])"},
    {"[1,2,3]", "[1,5]",
     R"([{"op":"replace","path":"/1","value":5},{"op":"remove","path":"/2"}])"},
    {"[1,2,3,4]", "[1]",
     R"([{"op":"remove","path":"/3"},{"op":"remove","path":"/2"},{"op":"remove","path":"/1"}])"},
    {"[1]", "[1,2,3]",
     R"([{"op":"add","path":"/1","value":2},{"op":"add","path":"/2","value":3}])"},
    {"[]", "[[]]", R"([{"op":"add","path":"/0","value":[]}])"},
    // An insertion at the front is seen position by position, not as one add.
    {"[1,2]", "[0,1,2]",
     R"([{"op":"replace","path":"/0","value":0},{"op":"replace","path":"/1","value":1},{"op":"add","path":"/2","value":2}])"},
    {R"({"a":1,"c":{"x":1}})", R"({"b":2,"c":{"x":2}})",
     R"([{"op":"remove","path":"/a"},{"op":"add","path":"/b","value":2},{"op":"replace","path":"/c/x","value":2}])"},
    {"[1,2]", R"({"0":1,"1":2})", R"([{"op":"replace","path":"/","value":{"0":1,"1":2}}])"},
    {R"({"a":[1]})", R"({"a":{}})", R"([{"op":"replace","path":"/a","value":{}}])"},
    // Removes of a whole object come before its adds and nested changes, each group in key order.
    {R"({"z":1,"m":{"k":[1,{"q":true}]},"b":0,"d":4})",
     R"({"a":1,"m":{"k":[1,{"q":false}],"n":null},"c":3,"d":4})",
     R"([{"op":"remove","path":"/b"},{"op":"remove","path":"/z"},{"op":"add","path":"/a","value":1},{"op":"add","path":"/c","value":3},{"op":"replace","path":"/m/k/1/q","value":false},{"op":"add","path":"/m/n","value":null}])"},
    {R"({"list":[{"a":1},{"a":2},{"a":3}]})", R"({"list":[{"a":1},{"b":2}]})",
     R"([{"op":"remove","path":"/list/1/a"},{"op":"add","path":"/list/1/b","value":2},{"op":"remove","path":"/list/2"}])"},
};

TEST(PatchDiff, OperationsForEachKindOfChange) {
    for (const DiffCase& test : kDiffCases) {
        SCOPED_TRACE(test.from + " -> " + test.to);
        Patch out;
        out.append(PatchOp::get("/stale")); // diff starts from an empty patch
        Patch::diff(parsed(test.from), parsed(test.to), out);
        EXPECT_EQ(out.toString(false), test.patch);
        Json document = parsed(test.from);
        ASSERT_TRUE(out.apply(document));
        EXPECT_EQ(document, parsed(test.to));
    }
}

TEST(PatchDiff, NaNAlwaysDiffers) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Patch out;
    Patch::diff(Json(nan), Json(nan), out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.ops[0].op, PatchOpType::replace);
    EXPECT_TRUE(out.ops[0].path == Path());
    EXPECT_TRUE(std::isnan(out.ops[0].value.asNumber()));
}

TEST(PatchDiff, RecursionAppendsUnderAGivenPath) {
    Path at("/media/4");
    Patch out;
    out.append(PatchOp::get("/kept"));
    Patch::diffRecurse(Json(1), Json(2), at, out);
    Patch::handleDiffRecurseArray(parsed("[1,2]"), parsed("[1]"), at, out);
    Patch::handleDiffRecurseObject(parsed(R"({"a":1})"), parsed(R"({"b":1})"), at, out);
    EXPECT_EQ(out.toString(true),
              "[\n"
              R"({"op":"get","path":"/kept"},)" "\n"
              R"({"op":"replace","path":"/media/4","value":2},)" "\n"
              R"({"op":"remove","path":"/media/4/1"},)" "\n"
              R"({"op":"remove","path":"/media/4/a"},)" "\n"
              R"({"op":"add","path":"/media/4/b","value":1})" "\n"
              "]\n");
}

// The text form of a path cannot carry an empty key or one holding '/': {"":"b"} would give
// an add of "/", the root. A diff that would have to name such a key is refused whole.
TEST(PatchDiff, KeysThatAPathCannotNameAreRefused) {
    struct Case {
        std::string from;
        std::string to;
        std::string patch; // empty: refused
    } const cases[] = {
        {"{}", R"({"":"b"})", ""},
        {R"({"":1})", "{}", ""},
        {R"({"":1})", R"({"":2})", ""},
        {R"({"a/b":1})", R"({"a/b":2})", ""},
        {R"({"x":[{"/":1}]})", R"({"x":[{"/":2}]})", ""},
        // Such keys may stay where nothing changes, and travel inside values.
        {R"({"a/b":1,"c":1})", R"({"a/b":1,"c":2})", R"([{"op":"replace","path":"/c","value":2}])"},
        {"{}", R"({"v":{"":1}})", R"([{"op":"add","path":"/v","value":{"":1}}])"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.from + " -> " + test.to);
        test::LogCapture log(LogLevel::ERROR);
        Patch out;
        out.append(PatchOp::get("/stale"));
        bool made = Patch::diff(parsed(test.from), parsed(test.to), out);
        if (test.patch.empty()) {
            EXPECT_FALSE(made);
            EXPECT_TRUE(out.empty());
            EXPECT_EQ(log.entriesAt(LogLevel::ERROR).size(), 1u);
        } else {
            EXPECT_TRUE(made);
            EXPECT_EQ(out.toString(false), test.patch);
            EXPECT_TRUE(log.entries().empty());
        }
    }
    // Appending under a path: a refusal leaves what was there before.
    Patch out;
    out.append(PatchOp::get("/kept"));
    EXPECT_FALSE(Patch::diffRecurse(parsed(R"({"a":1,"":1})"), parsed(R"({"a":2,"":2})"),
                                    Path("/m"), out));
    EXPECT_EQ(out.toString(false), R"([{"op":"get","path":"/kept"}])");
    EXPECT_FALSE(Patch::handleDiffRecurseObject(parsed("{}"), parsed(R"({"a/b":1})"), Path("/m"), out));
    EXPECT_EQ(out.size(), 1u);
}

// Library-shaped documents: objects of arrays of objects holding strings and numbers, with
// keys free of '/', '~' and emptiness so that the text form of paths carries them.
class LibraryMaker {
public:
    explicit LibraryMaker(uint32_t seed) : random(seed) {}

    Json library(int entries) {
        JsonObject root;
        for (const char* name : {"media", "collections", "playlists"}) {
            JsonArray list;
            int count = pick(0, entries);
            for (int i = 0; i < count; ++i)
                list.push_back(entry());
            root[name] = Json(std::move(list));
        }
        root["version"] = Json(pick(1, 9));
        return Json(std::move(root));
    }

    // A copy with a few edits of every kind a library sees.
    Json edited(Json document) {
        int edits = pick(0, 6);
        for (int i = 0; i < edits; ++i) {
            JsonObject& root = document.asMutableObject();
            auto it = root.begin();
            std::advance(it, pick(0, int(root.size()) - 1));
            Json& node = it->second;
            if (node.type() != JSON_ARRAY) {
                node = Json(pick(0, 1000));
                continue;
            }
            JsonArray& list = node.asMutableArray();
            int what = pick(0, 4);
            if (what == 0 || list.empty()) {
                list.insert(list.begin() + pick(0, int(list.size())), entry());
            } else if (what == 1) {
                list.erase(list.begin() + pick(0, int(list.size()) - 1));
            } else {
                JsonObject& fields = list[size_t(pick(0, int(list.size()) - 1))].asMutableObject();
                if (what == 2)
                    fields[key()] = value();
                else if (what == 3 && !fields.empty())
                    fields.erase(std::next(fields.begin(), pick(0, int(fields.size()) - 1)));
                else
                    fields["title"] = Json(word());
            }
        }
        return document;
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    std::string word() {
        static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGH0123456789 _-.";
        std::string text;
        int length = pick(1, 12);
        for (int i = 0; i < length; ++i)
            text += letters[pick(0, int(sizeof letters) - 2)];
        return text;
    }
    std::string key() {
        static const std::vector<std::string> keys = {"title", "duration", "path", "rating",
                                                      "id",    "tags",     "w",    "h"};
        return keys[size_t(pick(0, int(keys.size()) - 1))];
    }
    Json value() {
        switch (pick(0, 3)) {
        case 0: return Json(word());
        case 1: return Json(pick(-100000, 100000));
        case 2: return Json(pick(0, 100000) / 64.0);
        default: {
            JsonArray tags;
            for (int i = pick(0, 3); i > 0; --i)
                tags.push_back(Json(word()));
            return Json(std::move(tags));
        }
        }
    }
    Json entry() {
        JsonObject fields;
        for (int i = pick(1, 5); i > 0; --i)
            fields[key()] = value();
        return Json(std::move(fields));
    }

    std::mt19937 random;
};

TEST(PatchDiff, RoundTripOnLibraryDocuments) {
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        LibraryMaker maker(seed);
        Json a = maker.library(8);
        Json b = seed % 3 == 0 ? maker.library(8) : maker.edited(a);

        Patch patch;
        Patch::diff(a, b, patch);
        Json applied = a;
        ASSERT_TRUE(patch.apply(applied));
        EXPECT_EQ(applied, b);

        // The printed patch, read back, does the same.
        Patch reread;
        ASSERT_TRUE(reread.parseString(patch.toString(false)));
        Json again = a;
        ASSERT_TRUE(reread.apply(again));
        EXPECT_EQ(again, b);

        // A standard JSON Patch implementation reads our wire text the same way.
        nlohmann::json theirs = nlohmann::json::parse(a.toString(false));
        nlohmann::json patched = theirs.patch(nlohmann::json::parse(patch.toString(false)));
        EXPECT_EQ(patched, nlohmann::json::parse(b.toString(false)));

        if (a == b)
            EXPECT_TRUE(patch.empty());
    }
}

} // namespace
} // namespace tessarine

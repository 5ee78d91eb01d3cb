// The public JSON Patch (RFC 6902) cases, run through our reader and applier. Our operations
// differ from JSON Patch on purpose in a few ways; each case those differences touch is named
// below with what our rules give there. Every other case must behave as the suite says.
#include <filesystem>
#include <map>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"

namespace tessarine {
namespace {

enum class Outcome { Unread, Fails, Gives };

struct ConformanceDifference {
    const char* why;
    Outcome outcome;
    const char* result = ""; // the document afterwards, for Outcome::Gives
};

// Keyed by file and case index.
const std::map<std::pair<std::string, int>, ConformanceDifference> kDifferences = {
    // No "test" operation: patches holding one are not read at all.
    {{"tests.json", 29}, {"no test op", Outcome::Unread}},
    {{"tests.json", 45}, {"no test op", Outcome::Unread}},
    {{"tests.json", 46}, {"no test op", Outcome::Unread}},
    {{"tests.json", 52}, {"no test op", Outcome::Unread}},
    {{"tests.json", 53}, {"no test op", Outcome::Unread}},
    {{"tests.json", 54}, {"no test op", Outcome::Unread}},
    {{"tests.json", 57}, {"no test op", Outcome::Unread}},
    {{"tests.json", 58}, {"no test op", Outcome::Unread}},
    {{"rfc6902_examples.json", 8}, {"no test op", Outcome::Unread}},
    {{"rfc6902_examples.json", 14}, {"no test op", Outcome::Unread}},
    // No "-" end marker for arrays.
    {{"tests.json", 13}, {"no - index", Outcome::Fails}},
    {{"tests.json", 64}, {"no - index", Outcome::Fails}},
    {{"tests.json", 65}, {"no - index", Outcome::Fails}},
    {{"rfc6902_examples.json", 16}, {"no - index", Outcome::Fails}},
    // add needs a parent, and the root has none: the whole document is only replaced.
    {{"tests.json", 11}, {"no add at the root", Outcome::Fails}},
    {{"tests.json", 12}, {"no add at the root", Outcome::Fails}},
    {{"tests.json", 63}, {"no add at the root", Outcome::Fails}},
    // Empty path segments are dropped, so "/" is the root and "/foo/" is "/foo".
    {{"tests.json", 14}, {"empty segments dropped: add at the root", Outcome::Fails}},
    {{"tests.json", 15}, {"empty segments dropped", Outcome::Gives, R"({"foo":1})"}},
    // Array indices are read leniently: "1e0" is 1.
    {{"tests.json", 69}, {"lenient index", Outcome::Gives, "[1,3,4]"}},
    {{"tests.json", 71}, {"lenient index", Outcome::Gives, R"({"bar":1,"baz":[1,2,3],"boo":2})"}},
    {{"tests.json", 72}, {"lenient index", Outcome::Gives, R"({"baz":[1,3,4],"foo":2})"}},
    {{"tests.json", 73}, {"lenient index", Outcome::Gives, R"(["foo","bar","sil"])"}},
};

Json member(const Json& object, const char* key) {
    return object.asObject().count(key) ? object[key] : Json();
}

TEST(PatchConformance, PublicJsonPatchCases) {
    int run = 0, differing = 0, skipped = 0;
    for (const char* file : {"tests.json", "rfc6902_examples.json"}) {
        Json cases;
        ASSERT_TRUE(Json::parseFile(
            (std::filesystem::path(GLIM_TESTDATA_DIR) / "json-patch" / file).string(), cases));
        ASSERT_EQ(cases.type(), JSON_ARRAY);
        for (unsigned i = 0; i < cases.size(); ++i) {
            const Json& test = cases[i];
            bool expectsResult = test.hasKey("expected");
            // Disabled cases hold duplicate keys no JSON reader keeps, or have no outcome.
            if (member(test, "disabled").asBool() || (!expectsResult && !test.hasKey("error"))) {
                ++skipped;
                continue;
            }
            ++run;
            SCOPED_TRACE(std::string(file) + " #" + std::to_string(i) + " " +
                         member(test, "comment").asString() + member(test, "error").asString());
            const Json original = member(test, "doc");
            Outcome outcome = expectsResult ? Outcome::Gives : Outcome::Fails;
            Json expected = member(test, "expected");
            auto difference = kDifferences.find({file, int(i)});
            if (difference != kDifferences.end()) {
                ++differing;
                outcome = difference->second.outcome;
                if (outcome == Outcome::Gives)
                    ASSERT_TRUE(Json::parseString(difference->second.result, expected));
            }

            Patch patch;
            bool read = patch.parseJson(member(test, "patch"));
            if (outcome == Outcome::Unread) {
                EXPECT_FALSE(read);
                continue;
            }
            // A case the suite expects to fail may fail while reading or while applying.
            if (!read) {
                EXPECT_EQ(outcome, Outcome::Fails) << "not read";
                continue;
            }
            Json document = original;
            bool applied = patch.apply(document);
            if (outcome == Outcome::Gives) {
                EXPECT_TRUE(applied);
                EXPECT_EQ(document, expected) << document.toString(false);
            } else {
                EXPECT_FALSE(applied);
                EXPECT_EQ(document, original) << "a failed patch must leave the document alone";
            }
        }
    }
    EXPECT_EQ(differing, int(kDifferences.size()));
    EXPECT_GT(run, 100);
    EXPECT_EQ(skipped, 4);
}

} // namespace
} // namespace tessarine

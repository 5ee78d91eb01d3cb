/*
 * Checks what MediaLibraryPatcher does to a library, which code it returns and what it logs. The
 * table tests build a fresh library from baseLibrary for each case, apply a patch written as JSON
 * text, and compare the code, the log and the library's JSON form. Three outcomes run through
 * them: an operation can be applied, skipped with code 0, or refused with code 1 or 2, and a
 * refusal ends the patch but keeps what was applied before it. Two further tests feed bare texts
 * and paths to the number and path readers, a random run looks for states that no longer read
 * back, and the last test compares a patch with the slot events made from it.
 */
#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_events.h"
#include "glimvane/media/media_library_patcher.h"
#include "glimvane/media/media_library_utils.h"
#include "hostile_texts.h"
#include "support/json_text.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace tessarine {
namespace {

using test::parsed;
using test::patchOf;
using Utils = MediaLibraryUtils;

// Collection 1 holds slot 2; collection 3 slots 5 and 7 (7's media is missing); playlist 1
// entries 1.0 and 3.0, playlist 2 entry 1.0; cue group 1 cue 2.
constexpr const char* baseLibrary =
    R"({"collections":{)"
    R"("1":{"name":"One","slots":{"2":{"contentUrl":"file://two.mov","name":"two"}}},)"
    R"("3":{"name":"Three","slots":{"5":{"contentUrl":"file://five.mov","name":"five"},)"
    R"("7":{"contentUrl":"file://seven.mov","isPlayable":false,"mediaExists":false}}}},)"
    R"("cuegroups":{"1":{"active":true,"name":"Cues","cues":{"2":{"label":"two","state":"waiting"}}}},)"
    R"("playlists":{"1":{"name":"First","entries":{"1.0":{"mediaUrl":"core://collections/3/slots/5"},)"
    R"("3.0":{"mediaUrl":"core://collections/3/slots/7"}}},)"
    R"("2":{"name":"Second","entries":{"1.0":{"mediaUrl":"file://direct.mov"}}}}})";

// Every call parses the text anew, so a test may change its library without touching another's.
// EXPECT_TRUE is used because the ASSERT macros return without a value and so do not compile in a
// function that returns one.
Ref<MediaLibrary> makeLibrary() {
    Ref<MediaLibrary> library(new MediaLibrary);
    EXPECT_TRUE(library->parseJson(parsed(baseLibrary)));
    return library;
}

// True when one captured line begins with the text. The start is enough because the patcher
// appends the operation itself to many lines: "INVALID PATCH OP" matches a line that goes on with
// the whole operation as JSON.
bool loggedStartingWith(const test::LogCapture& capture, const std::string& start) {
    // rfind with position 0 can match only at the very beginning, so it is a prefix test that does
    // not search the rest of a long line.
    for (const std::string& message : capture.messages())
        if (message.rfind(start, 0) == 0)
            return true;
    return false;
}

// Null when the slot is absent, which the removal cases compare against. Cases that read a name or
// URL through the result rely on the slot being there.
const MediaSlot* slotOf(const MediaLibrary& library, int collection, int slot) {
    return Utils::findSlot(library.collections, collection, slot);
}

// The address is a pair: {2, 5} is the entry that a path writes as 2.5. As with slotOf, null
// stands for an absent entry.
const PlaylistEntry* entryOf(const MediaLibrary& library, int playlist, EntryAddress address) {
    return Utils::findPlaylistEntry(library.playlists, playlist, address);
}

// One row of a table for runCases. The rows are filled by position, so a new field in the middle
// would shift the values of every row.
struct ResultCase {
    const char* name;
    const char* patch;
    // 0 when the whole patch went through, skipped operations included. In the tables below 1
    // goes, for example, with a missing playlist or a taken entry address, and 2 with an
    // unsupported kind or a value that does not read.
    int32_t code;
    // A log line starting with this text; null for no expectation.
    const char* message;
    // What changed; null: the library is as it was.
    std::function<void(const MediaLibrary&)> check;
};

// Runs each row on a library and a patcher of its own, so the rows do not depend on their order.
// The checks are EXPECTs, so one failing row does not keep the later ones from running.
void runCases(const std::vector<ResultCase>& cases) {
    for (const ResultCase& c : cases) {
        // All rows fail at the same source lines, so the name of the row has to be added to the
        // message.
        SCOPED_TRACE(c.name);
        Ref<MediaLibrary> library = makeLibrary();
        // Taken before the patch: a row without a check compares the whole library with this,
        // which also catches a change at a place the row does not mention.
        const Json before = library->toJson();
        // Created after the library, so that lines logged while the base text is read cannot
        // satisfy the row's expected message.
        test::LogCapture capture;
        MediaLibraryPatcher patcher;
        EXPECT_EQ(patcher.patch(*library, patchOf(c.patch)), c.code);
        if (c.message)
            EXPECT_TRUE(loggedStartingWith(capture, c.message)) << ::testing::PrintToString(capture.messages());
        // The check does not depend on the code: a refused patch may still have changed the
        // library through its earlier operations, as "stops at the first failure" shows with code
        // 1.
        if (c.check)
            c.check(*library);
        else
            EXPECT_EQ(library->toJson(), before);
    }
}

// A path that leads to no item is passed over with code 0 and the next operation still runs, as
// the last row shows: the replace of /playlists is skipped, then playlist 2 is removed. The path
// is judged before the kind, so a get on /collections is skipped here, while a get on
// /collections/1 is refused with 2 in ResultCodes.
TEST(MediaLibraryPatcher, OperationsThatNameNoItemAreSkipped) {
    // In the raw strings two backslashes reach the JSON parser, which reads them as one. The
    // expected log text is an ordinary literal, where two backslashes are also one, so both sides
    // mean a single backslash.
    runCases({
        {"empty patch", "[]", 0, nullptr, nullptr},
        {"one element", R"([{"op":"replace","path":"/playlists","value":{}}])", 0,
         "Skipped patch op, its path names no library item: ", nullptr},
        {"a get before its kind is looked at", R"([{"op":"get","path":"/collections"}])", 0,
         "Skipped patch op", nullptr},
        {"root", R"([{"op":"replace","path":"","value":{}}])", 0, "Skipped patch op", nullptr},
        {"no number", R"([{"op":"replace","path":"/collections/abc/name","value":"x"}])", 0,
         "Invalid path index: abc", nullptr},
        {"beyond 32 bits", R"([{"op":"replace","path":"/collections/99999999999/name","value":"x"}])", 0,
         "Path index out of range: 99999999999", nullptr},
        {"slot index no number", R"([{"op":"remove","path":"/collections/3/slots/five"}])", 0,
         "Invalid path index: five", nullptr},
        {"entry address no address", R"([{"op":"remove","path":"/playlists/1/entries/x"}])", 0,
         "Skipped patch op", nullptr},
        {"trailing backslash in an address", R"([{"op":"remove","path":"/playlists/1/entries/1.0\\"}])",
         0, "Skipped patch op", nullptr},
        {"lone backslash", R"([{"op":"remove","path":"/collections/\\"}])", 0, "Invalid path index: \\",
         nullptr},
        {"skipped, then applied",
         R"([{"op":"replace","path":"/playlists","value":{}},{"op":"remove","path":"/playlists/2"}])", 0,
         "Skipped patch op", [](const MediaLibrary& l) { EXPECT_FALSE(l.playlists.has(2)); }},
    });
}

// The kinds of item do not behave alike. An add replaces a collection, slot or playlist that is
// already there, but is refused with 1 on a taken entry address, cue group or cue. Removing a
// missing collection, playlist or cue group gives 1, while removing a missing slot, entry or cue
// from a parent that exists gives 0 and changes nothing.
TEST(MediaLibraryPatcher, ResultCodes) {
    // Moves work only for whole entries within one playlist: between two existing playlists, for
    // slots or for a member of an entry they give 2. Successive changes to one slot form a unit.
    // In the last row the rename of slot 5 is valid, but the removal after it is not, so neither
    // takes effect and the logged text starts with an array of operations.
    runCases({
        // Kinds
        {"get", R"([{"op":"get","path":"/collections/1"}])", 2, "Non supported patch op", nullptr},
        {"copy", R"([{"op":"copy","path":"/collections/3/name","from":"/collections/1/name"}])", 2,
         "Non supported patch op", nullptr},
        {"invoke", R"([{"op":"invoke","path":"/collections/3","value":{}}])", 2, "Non supported patch op",
         nullptr},
        {"no library", R"([{"op":"replace","path":"/scenes/1","value":{}}])", 2,
         R"(INVALID PATCH OP: {"op":"replace","path":"/scenes/1","value":{}})", nullptr},
        // Numbers
        {"collection 0 exists never", R"([{"op":"replace","path":"/collections/0/name","value":"x"}])", 1,
         "Patch op names a missing library item or was refused: ", nullptr},
        {"a number that only begins with digits names nothing",
         R"([{"op":"replace","path":"/collections/3x/name","value":"Renamed"}])", 0, "Invalid path index: 3x",
         [](const MediaLibrary& l) { EXPECT_EQ(l.collections.find(3)->getName(), "Three"); }},
        // Collections
        {"add a collection", R"([{"op":"add","path":"/collections/4","value":{"name":"Four"}}])", 0, nullptr,
         [](const MediaLibrary& l) { EXPECT_EQ(l.collections.find(4)->getName(), "Four"); }},
        {"add replaces a collection", R"([{"op":"add","path":"/collections/3","value":{"name":"New"}}])", 0,
         nullptr, [](const MediaLibrary& l) { EXPECT_TRUE(l.collections.find(3)->slots.empty()); }},
        {"collection out of range", R"([{"op":"add","path":"/collections/300","value":{}}])", 1,
         "Invalid collection index", nullptr},
        {"collection value no object", R"([{"op":"add","path":"/collections/4","value":"x"}])", 2,
         "INVALID PATCH OP", nullptr},
        {"add below a collection", R"([{"op":"add","path":"/collections/3/extra","value":{}}])", 2,
         "INVALID PATCH OP", nullptr},
        {"remove a collection", R"([{"op":"remove","path":"/collections/3"}])", 0, nullptr,
         [](const MediaLibrary& l) { EXPECT_EQ(l.collections.find(3), nullptr); }},
        {"remove a missing collection", R"([{"op":"remove","path":"/collections/9"}])", 1, nullptr, nullptr},
        {"rename a collection", R"([{"op":"replace","path":"/collections/1/name","value":"Uno"}])", 0,
         nullptr, [](const MediaLibrary& l) { EXPECT_EQ(l.collections.find(1)->getName(), "Uno"); }},
        // Slots
        {"add replaces a slot",
         R"([{"op":"add","path":"/collections/3/slots/5","value":{"contentUrl":"file://new.mov","name":"new"}}])",
         0, nullptr, [](const MediaLibrary& l) { EXPECT_EQ(slotOf(l, 3, 5)->getName(), "new"); }},
        {"slot out of range",
         R"([{"op":"add","path":"/collections/3/slots/300","value":{"contentUrl":"file://x.mov"}}])", 1,
         "Invalid slot index", nullptr},
        {"slot of a missing collection",
         R"([{"op":"add","path":"/collections/9/slots/1","value":{"contentUrl":"file://x.mov"}}])", 1,
         nullptr, nullptr},
        {"slot value no object", R"([{"op":"add","path":"/collections/3/slots/6","value":5}])", 2,
         "INVALID PATCH OP", nullptr},
        {"remove a missing slot", R"([{"op":"remove","path":"/collections/3/slots/9"}])", 0, nullptr, nullptr},
        {"remove a slot", R"([{"op":"remove","path":"/collections/3/slots/5"}])", 0, nullptr,
         [](const MediaLibrary& l) { EXPECT_EQ(slotOf(l, 3, 5), nullptr); }},
        {"replace a whole slot",
         R"([{"op":"replace","path":"/collections/3/slots/5","value":{"contentUrl":"file://r.mov"}}])", 0,
         nullptr, [](const MediaLibrary& l) { EXPECT_EQ(slotOf(l, 3, 5)->getUrl(), "file://r.mov"); }},
        {"rename a slot", R"([{"op":"replace","path":"/collections/3/slots/5/name","value":"x"}])", 0,
         nullptr, [](const MediaLibrary& l) { EXPECT_EQ(slotOf(l, 3, 5)->getName(), "x"); }},
        {"change a missing slot", R"([{"op":"replace","path":"/collections/3/slots/9/name","value":"x"}])", 1,
         nullptr, nullptr},
        {"three-element slot path", R"([{"op":"replace","path":"/collections/3/slots","value":{}}])", 1,
         nullptr, nullptr},
        {"a slot member that is not there", R"([{"op":"remove","path":"/collections/3/slots/5/nothing"}])",
         2, "INVALID PATCH OP", nullptr},
        // Playlists and entries
        {"add a playlist", R"([{"op":"add","path":"/playlists/3","value":{"name":"Third"}}])", 0, nullptr,
         [](const MediaLibrary& l) { EXPECT_EQ(l.playlists.find(3)->getName(), "Third"); }},
        {"add replaces a playlist", R"([{"op":"add","path":"/playlists/1","value":{"name":"New"}}])", 0,
         nullptr, [](const MediaLibrary& l) { EXPECT_TRUE(l.playlists.find(1)->getEntries().empty()); }},
        {"add below a playlist", R"([{"op":"add","path":"/playlists/2/name","value":"x"}])", 2,
         R"(INVALID PATCH OP: {"op":"add","path":"/playlists/2/name","value":"x"})", nullptr},
        {"remove a playlist", R"([{"op":"remove","path":"/playlists/1"}])", 0, nullptr,
         [](const MediaLibrary& l) { EXPECT_FALSE(l.playlists.has(1)); }},
        {"remove a missing playlist", R"([{"op":"remove","path":"/playlists/9"}])", 1, nullptr, nullptr},
        {"add an entry", R"([{"op":"add","path":"/playlists/2/entries/2.5","value":{"mediaUrl":"file://e"}}])",
         0, nullptr, [](const MediaLibrary& l) { EXPECT_EQ(entryOf(l, 2, {2, 5})->getMediaUrl(), "file://e"); }},
        {"add on a taken address", R"([{"op":"add","path":"/playlists/2/entries/1.0","value":{"mediaUrl":"file://e"}}])",
         1, "Entry with address '1.0' already exists", nullptr},
        {"entry of a missing playlist", R"([{"op":"add","path":"/playlists/9/entries/1.0","value":{}}])", 1,
         nullptr, nullptr},
        {"remove an entry", R"([{"op":"remove","path":"/playlists/1/entries/3.0"}])", 0, nullptr,
         [](const MediaLibrary& l) { EXPECT_EQ(entryOf(l, 1, {3, 0}), nullptr); }},
        {"remove a missing entry", R"([{"op":"remove","path":"/playlists/1/entries/4.0"}])", 0, nullptr, nullptr},
        {"change an entry", R"([{"op":"replace","path":"/playlists/1/entries/1.0/endAction","value":"stop"}])",
         0, nullptr,
         [](const MediaLibrary& l) { EXPECT_EQ(entryOf(l, 1, {1, 0})->getEndAction(), EndAction::stop); }},
        {"entry value that does not read",
         R"([{"op":"replace","path":"/playlists/1/entries/1.0/transitionType","value":"wipe"}])", 2,
         "INVALID PATCH OP", nullptr},
        {"three-element entry path, replace", R"([{"op":"replace","path":"/playlists/1/entries","value":{}}])",
         2, "INVALID PATCH OP", nullptr},
        {"three-element entry path, add", R"([{"op":"add","path":"/playlists/1/entries","value":{}}])", 2,
         "INVALID PATCH OP", nullptr},
        {"three-element entry path, remove", R"([{"op":"remove","path":"/playlists/1/entries"}])", 2,
         "INVALID PATCH OP", nullptr},
        // Moves
        {"move within a playlist",
         R"([{"op":"move","path":"/playlists/1/entries/5.0","from":"/playlists/1/entries/1.0"}])", 0, nullptr,
         [](const MediaLibrary& l) {
             // Both halves matter: a copy would leave 1.0 in place, and a newly made entry at 5.0
             // would not have the URL that 1.0 has in the base library.
             EXPECT_EQ(entryOf(l, 1, {1, 0}), nullptr);
             EXPECT_EQ(entryOf(l, 1, {5, 0})->getMediaUrl(), "core://collections/3/slots/5");
         }},
        {"move between playlists",
         R"([{"op":"move","path":"/playlists/2/entries/1","from":"/playlists/1/entries/3"}])", 2, nullptr,
         nullptr},
        {"move into a missing playlist",
         R"([{"op":"move","path":"/playlists/4/entries/1","from":"/playlists/1/entries/3"}])", 1, nullptr,
         nullptr},
        {"move of a missing entry",
         R"([{"op":"move","path":"/playlists/1/entries/5.0","from":"/playlists/1/entries/2.0"}])", 1,
         "Couldn't find entry address '2.0'", nullptr},
        {"move onto a taken address",
         R"([{"op":"move","path":"/playlists/1/entries/3.0","from":"/playlists/1/entries/1.0"}])", 1,
         "Entry with address '3.0' already exists", nullptr},
        {"move to a three-element path",
         R"([{"op":"move","path":"/playlists/1/entries","from":"/playlists/1/entries/1.0"}])", 2,
         "INVALID PATCH OP", nullptr},
        {"move from a three-element path",
         R"([{"op":"move","path":"/playlists/1/entries/5.0","from":"/playlists/1/entries"}])", 2,
         "INVALID PATCH OP", nullptr},
        {"move of an entry member",
         R"([{"op":"move","path":"/playlists/1/entries/3.0/mediaUrl","from":"/playlists/1/entries/1.0/mediaUrl"}])",
         2, "INVALID PATCH OP", nullptr},
        {"move of a bad source address",
         R"([{"op":"move","path":"/playlists/1/entries/5.0","from":"/playlists/1/entries/x"}])", 2,
         "INVALID PATCH OP", nullptr},
        {"move of slots", R"([{"op":"move","path":"/collections/3/slots/8","from":"/collections/3/slots/5"}])",
         2, "INVALID PATCH OP", nullptr},
        // Cue groups and cues
        {"add a cue group", R"([{"op":"add","path":"/cuegroups/2","value":{"name":"More"}}])", 0, nullptr,
         [](const MediaLibrary& l) { EXPECT_EQ(l.cueGroups.find(2)->getName(), "More"); }},
        {"add on a taken cue group", R"([{"op":"add","path":"/cuegroups/1","value":{}}])", 1, nullptr, nullptr},
        {"add below a cue group", R"([{"op":"add","path":"/cuegroups/1/spare","value":{"name":"x"}}])", 2,
         "INVALID PATCH OP", nullptr},
        {"remove a cue group", R"([{"op":"remove","path":"/cuegroups/1"}])", 0, nullptr,
         [](const MediaLibrary& l) { EXPECT_EQ(l.cueGroups.find(1), nullptr); }},
        {"remove a missing cue group", R"([{"op":"remove","path":"/cuegroups/5"}])", 1, nullptr, nullptr},
        {"add a cue", R"([{"op":"add","path":"/cuegroups/1/cues/4","value":{"label":"four"}}])", 0, nullptr,
         [](const MediaLibrary& l) { EXPECT_EQ(Utils::findCue(l.cueGroups, 1, 4)->getLabel(), "four"); }},
        {"add on a taken cue", R"([{"op":"add","path":"/cuegroups/1/cues/2","value":{}}])", 1,
         "Cue with id 2 already exists", nullptr},
        {"cue id 0", R"([{"op":"add","path":"/cuegroups/1/cues/0","value":{}}])", 1, nullptr, nullptr},
        {"cue of a missing group", R"([{"op":"add","path":"/cuegroups/2/cues/3","value":{}}])", 1, nullptr,
         nullptr},
        {"cue state", R"([{"op":"replace","path":"/cuegroups/1/cues/2/state","value":"triggered"}])", 0,
         nullptr,
         [](const MediaLibrary& l) {
             // The cue is "waiting" in the base library, so this holds only if the text
             // "triggered" was read into the state.
             EXPECT_EQ(Utils::findCue(l.cueGroups, 1, 2)->getState(), CueTriggerState::triggered);
         }},
        {"remove a missing cue", R"([{"op":"remove","path":"/cuegroups/1/cues/9"}])", 0, nullptr, nullptr},
        // Several operations
        {"stops at the first failure",
         R"([{"op":"add","path":"/collections/4","value":{"name":"Four"}},)"
         R"({"op":"remove","path":"/collections/9"},)"
         R"({"op":"add","path":"/collections/5","value":{"name":"Five"}}])",
         1, nullptr,
         [](const MediaLibrary& l) {
             // Nothing is rolled back: collection 4 was added before the removal of the missing
             // collection 9 was refused, and it stays.
             EXPECT_NE(l.collections.find(4), nullptr);
             // The third operation is valid by itself, but is not reached after the refusal.
             EXPECT_EQ(l.collections.find(5), nullptr);
         }},
        {"changes of one slot are read together",
         R"([{"op":"replace","path":"/collections/3/slots/7/isPlayable","value":true},)"
         R"({"op":"replace","path":"/collections/3/slots/7/mediaExists","value":true}])",
         0, nullptr, [](const MediaLibrary& l) { EXPECT_TRUE(slotOf(l, 3, 7)->getIsPlayable()); }},
        {"changes of one slot fail together",
         R"([{"op":"replace","path":"/collections/3/slots/5/name","value":"x"},)"
         R"({"op":"remove","path":"/collections/3/slots/5/nothing"}])",
         2, R"(INVALID PATCH OP: [{"op":"replace")", nullptr},
    });
}

// appliedCount is the length of the leading part of the patch that took effect. Whoever passes
// changes on can send just that part and end with the same library, even when the rest was
// refused.
TEST(MediaLibraryPatcher, AppliedOperationsOfARefusedPatchMakeTheSameLibraryElsewhere) {
    const struct {
        const char* name;
        const char* patch;
        // Skipped operations count too. In the last row the cue group rename counts, but the valid
        // slot rename after it shares the fate of the bad removal in the same slot, so the number
        // is 1 and not 2.
        size_t applied;
    } cases[] = {
        {"empty", "[]", 0},
        {"all applied",
         R"([{"op":"replace","path":"/collections/1/name","value":"x"},{"op":"remove","path":"/playlists/2"}])",
         2},
        {"refused at the second",
         R"([{"op":"add","path":"/collections/4","value":{"name":"Four"}},)"
         R"({"op":"remove","path":"/collections/9"},)"
         R"({"op":"add","path":"/collections/5","value":{"name":"Five"}}])",
         1},
        {"refused at the first",
         R"([{"op":"remove","path":"/collections/9"},{"op":"remove","path":"/playlists/2"}])", 0},
        {"a skipped operation counts as applied",
         R"([{"op":"replace","path":"/playlists","value":{}},{"op":"copy","path":"/collections/3/name",)"
         R"("from":"/collections/1/name"}])",
         1},
        {"changes of one slot go together",
         R"([{"op":"replace","path":"/cuegroups/1/name","value":"x"},)"
         R"({"op":"replace","path":"/collections/3/slots/5/name","value":"x"},)"
         R"({"op":"remove","path":"/collections/3/slots/5/nothing"}])",
         1},
    };
    // One patcher serves all rows, so the count has to start over with each patch: "refused at the
    // second" leaves 1, and the row after it expects 0.
    MediaLibraryPatcher patcher;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Patch patch = patchOf(c.patch);
        Ref<MediaLibrary> library = makeLibrary();
        // The code is not looked at, since some rows are refused on purpose; ResultCodes covers
        // the codes.
        patcher.patch(*library, patch);
        // Stops the test on a wrong count, because the comparison below would then be made with a
        // part of the patch that does not match what the library received.
        ASSERT_EQ(patcher.appliedCount(), c.applied);
        // A replica told only the applied operations reads as the library.
        Patch applied;
        // Copies the operations from the first up to, but not including, number c.applied; 0 gives
        // an empty patch. The number must not exceed the length of the patch. The cast is there
        // because iterator offsets are signed.
        applied.ops.assign(patch.ops.begin(),
                           patch.ops.begin() + static_cast<std::ptrdiff_t>(c.applied));
        // The replica starts from the same base text, since the operations only make sense against
        // the state they were written for.
        Ref<MediaLibrary> replica = makeLibrary();
        MediaLibraryPatcher replicaPatcher;
        // The leading part must go through on its own, including a skipped operation in it, which
        // gives no error here either.
        EXPECT_EQ(replicaPatcher.patch(*replica, applied), MediaLibraryPatcher::applied);
        EXPECT_EQ(replica->toJson(), library->toJson());
    }
}

// Item numbers are digits with an optional minus (library files may number playlists below
// zero) and nothing else: a path whose number only begins with digits, or carries a plus or
// blanks, names no item (whoever else reads the path would read another).
TEST(MediaLibraryPatcher, ItemNumbersAreDigitsWithAnOptionalMinus) {
    // Holds no library: getIndex works on the text alone, so one patcher can serve all the texts.
    MediaLibraryPatcher patcher;
    // The limits are tried from both sides: 2147483647 and -2147483648 are read, and one step
    // further is reported as out of range instead of invalid. The literal -2147483648 is a negated
    // constant of a wider type, which the braces accept because its value fits int32_t.
    const struct {
        const char* text;
        // What getIndex returns. It gives 0 for a text it cannot read, so "0" and "x7" look the
        // same to its caller; only readItemNumber tells them apart.
        int32_t index;
        // Null marks a text that is a number. It decides two things below: whether readItemNumber
        // must give a value, and whether the log must stay empty.
        const char* message;
    } cases[] = {
        {"7", 7, nullptr},
        {"0", 0, nullptr},
        {"007", 7, nullptr},
        {"2147483647", 2147483647, nullptr},
        {"2147483648", 0, "Path index out of range: 2147483648"},
        {"99999999999999999999999999999999", 0, "Path index out of range: 99999999999999999999999999999999"},
        {"-7", -7, nullptr},
        {"-2147483648", -2147483648, nullptr},
        {"-2147483649", 0, "Path index out of range: -2147483649"},
        {"--7", 0, "Invalid path index: --7"},
        {"-+7", 0, "Invalid path index: -+7"},
        {"+7", 0, "Invalid path index: +7"},
        {" \t7", 0, "Invalid path index:  \t7"},
        {"7 ", 0, "Invalid path index: 7 "},
        {"7x", 0, "Invalid path index: 7x"},
        {"7.", 0, "Invalid path index: 7."},
        {"x7", 0, "Invalid path index: x7"},
        {"", 0, "Invalid path index: "},
        {"-", 0, "Invalid path index: -"},
        {"\\", 0, "Invalid path index: \\"},
    };
    for (const auto& c : cases) {
        // A new capture for every text, so that the message of an earlier one cannot pass for this
        // one's.
        test::LogCapture capture;
        EXPECT_EQ(patcher.getIndex(c.text), c.index) << c.text;
        // The expected result follows from the row: "007" has no message and gives 7, while "7x"
        // has one and gives nullopt.
        const std::optional<int32_t> number =
            c.message ? std::nullopt : std::optional<int32_t>(c.index);
        // Called before the log is looked at, so for a good text the empty log holds for both
        // readers.
        EXPECT_EQ(MediaLibraryPatcher::readItemNumber(c.text), number) << c.text;
        if (c.message)
            EXPECT_TRUE(capture.contains(LogLevel::ERROR, c.message)) << c.text;
        else
            EXPECT_TRUE(capture.messages().empty()) << c.text;
    }
    test::LogCapture capture;
    // For these texts no particular number or message is expected, only that reading them throws
    // nothing.
    for (const std::string& text : test::hostileTexts())
        EXPECT_NO_THROW(patcher.getIndex(text));
}

// parsePath looks at the form of a path and at its numbers, not at whether the item exists. A path
// needs at least two elements: /collections fails, /collections/3 passes.
TEST(MediaLibraryPatcher, PathsOfEveryLength) {
    MediaLibraryPatcher patcher;
    // The fourth element is read by the word before it. After slots and cues it must be a number,
    // and after entries an address, so 2.1 passes there and -2 does not, although -2 passes as a
    // cue number. After an unknown word even x passes. Zero takes no minus: 0 passes and -0 fails.
    const struct {
        const char* path;
        bool parses;
    } cases[] = {
        {"/", false},
        {"/collections", false},
        {"/collections/3", true},
        {"/collections/3/slots", true},
        {"/collections/3/slots/5", true},
        {"/collections/3/slots/0", true},
        {"/collections/3/slots/-0", false},
        {"/collections/3/slots/x/name", false},
        {"/collections/0", true},
        {"/collections/-0", false},
        {"/playlists/4/entries", true},
        {"/playlists/4/entries/2.1", true},
        {"/playlists/4/entries/2", true},
        {"/playlists/4/entries/2.x", false},
        {"/playlists/4/entries/-2", false},
        {"/cuegroups/1/cues/-2", true},
        {"/cuegroups/1/cues/+2", false},
        {"/cuegroups/1/cues/02", true},
        {"/cuegroups/1/cues/x", false},
        {"/anything/1/else/x", true},
    };
    for (const auto& c : cases) {
        test::LogCapture capture;
        EXPECT_EQ(patcher.parsePath(Path(c.path)), c.parses) << c.path;
    }
}

// Random paths of library words, numbers and hostile texts: every operation gets one of the
// three codes, and the library stays one that reads back from its JSON.
TEST(MediaLibraryPatcher, AnyPathGetsACode) {
    // The first three words must stay the library names, because randomPath picks a path's first
    // element from them by position. The numbers 1, 3 and 5 and the two addresses occur in the
    // base library, so a good part of the paths meets real items.
    std::vector<std::string> words = {"collections", "playlists", "cuegroups", "slots", "entries",
                                      "cues", "name", "1", "3", "5", "0", "-1", "1.0", "3.0", "x"};
    // The long hostile texts only slow the logging down; getIndex reads them on its own.
    for (const std::string& text : test::hostileTexts())
        if (!text.empty() && text.size() < 100 && text.find('/') == std::string::npos &&
            text.find('\0') == std::string::npos)
            words.push_back(text);
    // A mix that some targets accept and others do not: null, an empty object, a string, a number,
    // and an object with members of a slot and of a cue.
    const Json values[] = {Json(), parsed("{}"), Json("x"), Json(5.0),
                           parsed(R"({"contentUrl":"file://v.mov","name":"v","label":"l"})")};
    const PatchOpType kinds[] = {PatchOpType::add, PatchOpType::replace, PatchOpType::remove,
                                 PatchOpType::move};
    // The fixed seed gives the same operations on every run with the same standard library;
    // another library's distribution may draw differently from the same engine.
    std::mt19937 random(7);
    // Gives an index from 0 to count - 1. The count must not be 0, as the unsigned subtraction
    // would wrap round to the largest size_t.
    const auto pick = [&](size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); };
    const auto randomPath = [&] {
        // pick(7) gives 0 to 6 elements, which covers the empty path and paths longer than the
        // five elements that name a member of a slot.
        std::vector<PathElement> elements;
        for (size_t length = pick(7); length > 0; --length)
            elements.emplace_back(words[pick(words.size())]);
        // Mostly paths that start like library paths, so that the handlers are reached.
        if (!elements.empty() && pick(4) != 0)
            elements[0] = PathElement(words[pick(3)]);
        return Path(std::move(elements));
    };
    // One library takes all 20000 operations, so later ones also meet states that earlier ones
    // have left behind.
    Ref<MediaLibrary> library = makeLibrary();
    test::LogCapture capture(LogLevel::FATAL);
    for (int i = 0; i < 20000; ++i) {
        // Each patch holds a single operation, so the code and the text printed on failure belong
        // to that operation. The source path is filled in for every kind, not only for moves.
        PatchOp op;
        op.op = kinds[pick(std::size(kinds))];
        op.path = randomPath();
        op.from = randomPath();
        op.value = values[pick(std::size(values))];
        Patch patch;
        patch.append(op);
        MediaLibraryPatcher patcher;
        const int32_t code = patcher.patch(*library, patch);
        ASSERT_TRUE(code >= 0 && code <= 2) << patch.toString();
    }
    Ref<MediaLibrary> reread(new MediaLibrary);
    // Asserted, because comparing with a library that was only partly read would say nothing.
    ASSERT_TRUE(reread->parseJson(library->toJson()));
    // Equal JSON on both sides shows that no operation left a value that is written but read back
    // differently.
    EXPECT_EQ(reread->toJson(), library->toJson());
}

// The slot events of a patch describe what the patcher did with it.
TEST(MediaLibraryPatcher, SlotEventsOfAnAppliedPatch) {
    // Slot 6 is not in the base library, so the second operation finds it only because the first
    // has added it.
    Ref<MediaLibrary> library = makeLibrary();
    const Patch patch = patchOf(
        R"([{"op":"add","path":"/collections/3/slots/6","value":{"contentUrl":"file://six.mov"}},)"
        R"({"op":"replace","path":"/collections/3/slots/6/name","value":"six"},)"
        R"({"op":"remove","path":"/collections/1/slots/2"}])");
    MediaLibraryPatcher patcher;
    ASSERT_EQ(patcher.patch(*library, patch), MediaLibraryPatcher::applied);
    EXPECT_EQ(slotOf(*library, 3, 6)->getName(), "six");
    EXPECT_EQ(slotOf(*library, 1, 2), nullptr);

    // The events are made from the patch alone, without a look at the library, so the asserted
    // result above is what ties them to real changes.
    const auto events = Utils::createEventsFromPatch(patch);
    // Asserted because the next lines index the first three events.
    ASSERT_EQ(events.size(), 3u);
    // The cast gives null for an event of another class. All three are tested together before the
    // first one is used, and the fixed positions also check that events come in the order of the
    // operations.
    const auto* populated = dynamic_cast<const SlotPopulatedEvent*>(events[0].get());
    const auto* changed = dynamic_cast<const SlotChangedEvent*>(events[1].get());
    const auto* cleared = dynamic_cast<const SlotClearedEvent*>(events[2].get());
    ASSERT_TRUE(populated && changed && cleared);
    // The address is {collection, slot}. The outer parentheses are needed because the macro would
    // otherwise take the comma inside the braces as the start of a new argument.
    EXPECT_EQ(populated->getAddress(), (MediaAddress{3, 6}));
    EXPECT_EQ(changed->getAddress(), (MediaAddress{3, 6}));
    EXPECT_EQ(cleared->getAddress(), (MediaAddress{1, 2}));
}

} // namespace
} // namespace tessarine

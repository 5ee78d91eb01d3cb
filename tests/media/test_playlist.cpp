/*
 * Covers playlists whose entries sit at addresses of two integers, major and minor, written with a
 * dot between them. The first half checks numbering plans: given a place and a count, a picker
 * returns a first address and a step, and advance() walks from there through addresses that must
 * be free. Worked tables, values near the top of int and thousands of random playlists check the
 * same promise. The second half checks entries and whole playlists: JSON in and out, stepping,
 * moving and patches, where a refused operation has to leave the object unchanged.
 */
#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/core/variant.h"
#include "glimvane/media/playlist.h"
#include "media/entry_addresses.h"
#include "support/json_text.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

namespace tessarine {
namespace {

using test::parsed;
using test::patchOf;

// Builds a playlist whose entries differ only in address. A repeated address is refused by
// addEntry, so the playlist may hold fewer entries than the list.
Playlist playlistOf(const std::vector<EntryAddress>& addresses) {
    Playlist playlist;
    for (const EntryAddress& address : addresses)
        playlist.addEntry(address, PlaylistEntry("core://collections/1/slots/1", EndAction::next,
                                                 TransitionType::crossfade, 0));
    return playlist;
}

using test::addressesOf;

TEST(PlaylistNumbering, WorkedExamples) {
    // "append" calls the overload without place or count. There the row's count only says how many
    // addresses to draw from the plan and compare.
    enum Request { after, append, before };
    const struct {
        std::vector<EntryAddress> playlist;
        Request request;
        EntryAddress at;
        int count;
        std::vector<EntryAddress> plan; // empty: invalid
        int increment;
        // The first address that the plan must not reach, or -1 if there is none. The value 2000
        // marks a row whose boundary isn't compared.
        int boundary;
    } cases[] = {
        {{{1, 0}, {2, 0}, {5, 0}}, after, {2, 0}, 2, {{3, 0}, {4, 0}}, 1, 5},
        {{{1, 0}, {2, 0}, {5, 0}}, after, {2, 0}, 3, {{3, 0}, {3, 100}, {3, 200}}, 100, -1},
        {{{1, 0}, {2, 0}}, after, {1, 0}, 2, {{1, 100}, {1, 200}}, 100, 2000},
        {{{1, 0}, {1, 100}, {1, 200}}, after, {1, 100}, 2, {{1, 133}, {1, 166}}, 33, 200},
        {{{2, 10}, {2, 12}}, after, {2, 10}, 3, {}, 0, 0},
        {{}, append, {}, 3, {{1, 0}, {1, 100}, {1, 200}}, 100, -1},
        {{{1, 0}, {2, 0}, {3, 0}}, append, {}, 2, {{3, 100}, {3, 200}}, 100, -1},
        {{{3, 150}}, append, {}, 2, {{3, 200}, {3, 300}}, 100, -1},
        {{{5, 0}, {6, 0}}, before, {5, 0}, 2, {{3, 0}, {4, 0}}, 1, 5},
        {{{1, 0}}, before, {1, 0}, 1, {{0, 0}}, 100, -1},
        {{{0, 5}}, before, {0, 5}, 1, {{0, 2}}, 2, 5},
        {{{0, 1}}, before, {0, 1}, 1, {}, 0, 0},
    };
    // After 2.0 with 5.0 next, two entries fit as majors 3 and 4. Three don't, so they become 3.0,
    // 3.100 and 3.200. Between 1.100 and 1.200 two entries divide the gap by three, 100 / 3 = 33,
    // giving 1.133 and 1.166. Before 0.5 one entry halves it, 5 / 2 = 2, giving 0.2. Three entries
    // between 2.10 and 2.12 can't fit, as 2.11 is the only free minor there.
    for (const auto& c : cases) {
        const Playlist playlist = playlistOf(c.playlist);
        const EntryNumberingPlan plan = c.request == after    ? playlist.pickAppendingNumberingPlan(c.at, c.count)
                                        : c.request == append ? playlist.pickAppendingNumberingPlan()
                                                              : playlist.pickPrependingNumberingPlan(c.at, c.count);
        const std::string what = std::to_string(c.request) + " " + c.at.toString(true);
        ASSERT_EQ(plan.isValid(), !c.plan.empty()) << what;
        // An invalid plan has no addresses worth comparing, so the zeros in those rows are
        // placeholders.
        if (c.plan.empty())
            continue;
        EXPECT_EQ(addressesOf(plan, c.count), c.plan) << what;
        EXPECT_EQ(plan.getAdvanceIncrement(), c.increment) << what;
        if (c.boundary != 2000)
            EXPECT_EQ(plan.getAdvanceBoundary(), c.boundary) << what;
    }
}

TEST(PlaylistNumbering, InvalidPlanDescriptions) {
    // The text is compared whole, spacing included, so a change to its wording has to be made here
    // too. The minor space of 1 is the single free address 2.11, against the three required.
    EXPECT_EQ(playlistOf({{2, 10}, {2, 12}}).pickAppendingNumberingPlan({2, 10}, 3).getDescription(),
              "pickNumberingPlan, No space before existing entry, no valid plan possible 1. requiredSpace: 3 "
              "minorSpace:1 previousAddress: 2.10address: 2.12");
    EXPECT_EQ(playlistOf({{0, 1}}).pickPrependingNumberingPlan({0, 1}, 1).getDescription(),
              "pickNumberingPlan, No space before existing entry, no valid plan possible 2");
}

// Before an address beyond the last entry, the plan fits after that entry: {5, 9} with three
// entries before 10 used to give 7.0, 8.0 and 9.0, and 9.0 exists.
TEST(PlaylistNumbering, PrependingBeyondTheLastEntryDoesNotCollide) {
    // Below 10 and above 9 there is no free major, so three entries go to the minors after 9.0.
    // Before 20 the majors 10, 11 and 12 are free and are used instead.
    const Playlist playlist = playlistOf({{5, 0}, {9, 0}});
    const auto plan = playlist.pickPrependingNumberingPlan({10, 0}, 3);
    ASSERT_TRUE(plan.isValid());
    EXPECT_EQ(addressesOf(plan, 3), (std::vector<EntryAddress>{{9, 100}, {9, 200}, {9, 300}}));
    const auto wider = playlist.pickPrependingNumberingPlan({20, 0}, 3);
    EXPECT_EQ(addressesOf(wider, 3), (std::vector<EntryAddress>{{10, 0}, {11, 0}, {12, 0}}));
}

// Near the top of the minor range a plan gives count distinct addresses above the entry, or is
// invalid; it never hands out one address twice. After 3.2147483600 the continuing plan used
// to give 3.2147483601 for every entry.
TEST(PlaylistNumbering, PlansNearTheTopOfTheMinorsGiveDistinctAddressesOrNone) {
    // INT_MAX - 47 is 2147483600, which leaves 47 minors above it: a count of 47 must work and 48
    // must not. INT_MAX - 150 and INT_MAX - 250 leave room for three entries, but not in steps of
    // a hundred, so a smaller step is needed.
    const struct {
        EntryAddress last;
        int count;
    } cases[] = {
        {{3, INT_MAX - 47}, 1}, {{3, INT_MAX - 47}, 3}, {{3, INT_MAX - 47}, 47},
        {{3, INT_MAX - 47}, 48}, {{3, INT_MAX - 150}, 3}, {{3, INT_MAX - 250}, 3},
        {{3, INT_MAX - 1}, 1}, {{3, INT_MAX - 1}, 2}, {{3, INT_MAX}, 1}, {{3, 2147483600}, 3},
    };
    for (const auto& c : cases) {
        const Playlist playlist = playlistOf({{3, 0}, c.last});
        const std::string what = c.last.toString(true) + " x" + std::to_string(c.count);
        // The number of minors left above the last entry. The subtraction can't overflow, because
        // the minors in the table are positive.
        const int room = INT_MAX - c.last.minor;
        const EntryNumberingPlan after = playlist.pickAppendingNumberingPlan(c.last, c.count);
        EXPECT_EQ(after.isValid(), c.count <= room) << what;
        const EntryNumberingPlan appended = playlist.pickAppendingNumberingPlan();
        // Without a count, one free address is enough for a valid plan. For the entry at INT_MAX
        // there is none.
        EXPECT_EQ(appended.isValid(), room > 0) << what;
        for (const EntryNumberingPlan* plan : {&after, &appended}) {
            if (!plan->isValid())
                continue;
            // The plan without a count gives as many as the range holds.
            const int count = plan == &after ? c.count : std::min(room, 60);
            const std::vector<EntryAddress> addresses = addressesOf(*plan, count);
            // The first address is compared with the last entry and each later one with its
            // predecessor. Strictly rising addresses can't repeat, and a fixed major shows that
            // the plan neither wraps nor moves on to major 4.
            for (size_t at = 0; at < addresses.size(); ++at) {
                EXPECT_EQ(addresses[at].major, 3) << what;
                EXPECT_GT(addresses[at], at ? addresses[at - 1] : c.last) << what << " #" << at;
            }
        }
        if (!after.isValid())
            EXPECT_NE(after.getDescription(), "") << what;
    }
    // Away from the top the plans keep their grid of hundreds.
    EXPECT_EQ(addressesOf(playlistOf({{3, 150}}).pickAppendingNumberingPlan({3, 150}, 3), 3),
              (std::vector<EntryAddress>{{3, 200}, {3, 300}, {3, 400}}));
}

// Both static pickers get the same pair of neighbours, with the arguments swapped, and must return
// identical plans. All pairs are tried, including equal addresses and pairs in the wrong order, so
// invalid results and their descriptions have to agree too.
TEST(PlaylistNumbering, NextIsValidMirrorsPreviousIsValid) {
    const EntryAddress addresses[] = {{0, 0}, {0, 5}, {1, 0}, {1, 99}, {1, 100}, {2, 0}, {4, 7}, {9, 0}};
    for (const EntryAddress& a : addresses) {
        for (const EntryAddress& b : addresses) {
            for (int count : {1, 2, 3, 5}) {
                const auto next = Playlist::pickPlanNextIsValid(a, b, count);
                const auto previous = Playlist::pickPlanPreviousIsValid(b, a, count);
                EXPECT_EQ(next.getFirstAddress(), previous.getFirstAddress());
                EXPECT_EQ(next.getAdvanceIncrement(), previous.getAdvanceIncrement());
                EXPECT_EQ(next.getAdvanceBoundary(), previous.getAdvanceBoundary());
                EXPECT_EQ(next.isAdvanceMajor(), previous.isAdvanceMajor());
                EXPECT_EQ(next.getDescription(), previous.getDescription());
            }
        }
    }
}

// Over random playlists, no plan of the playlist's pickers names an entry that exists, and every
// address it gives lies where it was asked for.
TEST(PlaylistNumbering, RandomPlaylistsNeverCollide) {
    // The fixed seed repeats the same engine output on each run, so a failure can be reproduced
    // with the same standard library. The distributions may map that output differently in another
    // one.
    std::mt19937 random(20240301);
    std::uniform_int_distribution<int> majors(0, 12);
    std::uniform_int_distribution<int> minorKinds(0, 3);
    std::uniform_int_distribution<int> smallMinors(0, 250);
    std::uniform_int_distribution<int> counts(1, 6);
    const auto randomAddress = [&] {
        const int kind = minorKinds(random);
        // Kind 0 gives minor 0, kind 1 a minor from 0 to 250, kind 2 gives 100 and kind 3 gives
        // 200. Favouring 0, 100 and 200 puts many entries on the addresses that plans like to hand
        // out, which is where collisions would show.
        return EntryAddress(majors(random), kind == 0 ? 0 : kind == 1 ? smallMinors(random) : 100 * (kind - 1));
    };
    int validPlans = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<EntryAddress> addresses;
        const int size = std::uniform_int_distribution<int>(0, 10)(random);
        for (int i = 0; i < size; ++i)
            addresses.push_back(randomAddress());
        test::LogCapture quiet; // repeated addresses are refused with a warning
        const Playlist playlist = playlistOf(addresses);
        // The place need not be an existing entry, so gaps and addresses past the end are asked
        // for as well.
        const EntryAddress at = randomAddress();
        const int count = counts(random);
        const struct {
            EntryNumberingPlan plan;
            bool below; // the addresses must lie below at, else above it
        } plans[] = {
            {playlist.pickAppendingNumberingPlan(at, count), false},
            {playlist.pickPrependingNumberingPlan(at, count), true},
        };
        for (const auto& [plan, below] : plans) {
            if (!plan.isValid())
                continue;
            ++validPlans;
            EntryAddress address = plan.getFirstAddress();
            for (int i = 0; i < count; ++i) {
                EXPECT_FALSE(playlist.hasEntry(address))
                    << address.toString(true) << (below ? " before " : " after ") << at.toString(true);
                EXPECT_TRUE(address.isValid());
                // If no entry lies beyond the requested place, the address isn't compared with it,
                // since a plan may then continue from the last entry, which can lie below that
                // place. The checks for a free and valid address still apply.
                if (below)
                    EXPECT_LT(address, at);
                else if (playlist.getEntries().upper_bound(at) != playlist.getEntries().end())
                    EXPECT_GT(address, at);
                address = plan.advance(address);
            }
        }
        // Appending has no requested place, so the check here is that the addresses are free.
        const auto appended = playlist.pickAppendingNumberingPlan();
        EntryAddress address = appended.getFirstAddress();
        for (int i = 0; i < count; ++i, address = appended.advance(address))
            EXPECT_FALSE(playlist.hasEntry(address)) << address.toString(true);
    }
    // Each of the 3000 rounds asks for two plans. More than half of the 6000 have to be valid, or
    // the checks above would pass by skipping nearly everything.
    EXPECT_GT(validPlans, 3000);
}

TEST(PlaylistEntry, Json) {
    const PlaylistEntry entry("core://collections/1/slots/2", EndAction::goTo, TransitionType::dipToColor, 1.5);
    // Compared as text, which fixes the names of the keys and their alphabetical order as well as
    // the values.
    EXPECT_EQ(entry.toJson().toString(),
              R"({"endAction":"goTo","mediaUrl":"core://collections/1/slots/2","transitionDuration":1.5,)"
              R"("transitionType":"dipToColor"})");
    PlaylistEntry read;
    ASSERT_TRUE(read.parseJson(entry.toJson()));
    EXPECT_EQ(read, entry);

    // "media" wins over "mediaUrl" when both are present. A duration given as a string reads as 0,
    // not 2. The absent endAction keeps the goTo read before, because parsing works on top of the
    // entry's current values.
    ASSERT_TRUE(read.parseJson(parsed(R"({"media":"core://a","mediaUrl":"core://b","transitionDuration":"2"})")));
    EXPECT_EQ(read.getMediaUrl(), "core://a");
    EXPECT_EQ(read.getTransitionDuration(), 0.0);
    EXPECT_EQ(read.getEndAction(), EndAction::goTo);
    // parseJson stores a negative duration as it stands, while the setter turns both negative
    // values and NaN into 0. Code that uses the duration may therefore still meet a negative one.
    ASSERT_TRUE(read.parseJson(parsed(R"({"transitionDuration":-1})")));
    EXPECT_EQ(read.getTransitionDuration(), -1.0);
    read.setTransitionDuration(-1);
    EXPECT_EQ(read.getTransitionDuration(), 0.0);
    read.setTransitionDuration(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(read.getTransitionDuration(), 0.0);

    // An unknown transition name fails the whole parse, and the new mediaUrl from the same object
    // must not stick. Names are matched by case, and digits are not taken as an enumerator's
    // value.
    for (const char* type : {"fade", "Crossfade", "5"}) {
        test::LogCapture capture;
        PlaylistEntry kept = entry;
        EXPECT_FALSE(kept.parseJson(parsed(std::string(R"({"mediaUrl":"x","transitionType":")") + type + "\"}")));
        EXPECT_EQ(kept, entry);
        EXPECT_EQ(capture.messagesAt(LogLevel::ERROR),
                  std::vector<std::string>{std::string("Invalid value for transition type: '") + type + "'"});
    }
    test::LogCapture capture;
    // An unknown end action is milder than an unknown transition: the parse succeeds with a
    // warning and the action becomes next, even though the entry held goTo.
    ASSERT_TRUE(read.parseJson(parsed(R"({"endAction":"jump"})")));
    EXPECT_EQ(read.getEndAction(), EndAction::next);
    EXPECT_EQ(capture.messagesAt(LogLevel::WARNING), std::vector<std::string>{"Invalid end action: jump"});
}

TEST(PlaylistEntry, EndActionNames) {
    test::LogCapture capture;
    EXPECT_EQ(endActionFromString("repeat"), EndAction::repeat);
    EXPECT_EQ(Variant("pause").as<EndAction>(), EndAction::pause);
    EXPECT_EQ(Variant::from(EndAction::goTo).asString(), "goTo");
    EXPECT_TRUE(capture.messages().empty());
    // 7 has no name, and the fallback here is "next", not the "unknown" of the media enumerations.
    // "Stop" below falls back in the same way because of its capital letter.
    EXPECT_STREQ(toStr(EndAction(7)), "next");
    EXPECT_EQ(Variant("Stop").as<EndAction>(), EndAction::next);
    EXPECT_EQ(capture.messagesAt(LogLevel::WARNING),
              (std::vector<std::string>{"Missing enum mapping. Defaulting to 'next'", "Invalid end action: Stop"}));
}

TEST(Playlist, JsonRoundTripAndRules) {
    Playlist playlist = playlistOf({{1, 0}, {1, 250}, {3, 0}});
    playlist.setName("Show");
    const Json json = playlist.toJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : json["entries"].asObject())
        keys.push_back(key);
    // The minor is an integer after the dot, not a decimal fraction: 1.250 is major 1, minor 250.
    EXPECT_EQ(keys, (std::vector<std::string>{"1.0", "1.250", "3.0"}));
    Playlist read;
    ASSERT_TRUE(read.parseJson(parsed(json.toString())));
    EXPECT_EQ(read, playlist);

    test::LogCapture capture;
    // A key that isn't an address is logged and skipped without failing the parse. "2" and "2.0"
    // are the same address, and here the second one stays, where the numbered libraries keep the
    // first. The missing name clears the old "Show", so a playlist is replaced, not merged.
    ASSERT_TRUE(read.parseJson(parsed(R"({"entries":{"x":{},"2":{"mediaUrl":"a"},"2.0":{"mediaUrl":"b"}}})")));
    EXPECT_EQ(read.getName(), "");
    ASSERT_EQ(read.getEntries().size(), 1u);
    EXPECT_EQ(read.findEntry({2, 0})->getMediaUrl(), "b");
    EXPECT_EQ(capture.messagesAt(LogLevel::ERROR), std::vector<std::string>{"Invalid entry address: x"});

    Playlist kept = playlist;
    // The new name would be valid by itself. It must not be taken over when an entry fails, so
    // that a failed parse changes nothing at all.
    EXPECT_FALSE(kept.parseJson(parsed(R"({"name":"New","entries":{"1":{"transitionType":"fade"}}})")));
    EXPECT_EQ(kept, playlist);
    EXPECT_FALSE(kept.parseJson(parsed(R"({"name":"New","entries":{"1":[]}})")));
    EXPECT_EQ(kept, playlist);
    EXPECT_FALSE(kept.parseJson(parsed("7")));
    EXPECT_EQ(kept, playlist);
}

TEST(Playlist, SteppingAndMoving) {
    Playlist playlist = playlistOf({{1, 0}, {2, 0}, {2, 50}, {4, 0}});
    // The offset counts entries, not numbers: one step from 2.0 is 2.50. An offset of 0 returns
    // the address itself if it exists. A missing start such as 3.0, or a step past either end,
    // gives a default EntryAddress.
    EXPECT_EQ(playlist.findAddressWithOffset({2, 0}, 1), EntryAddress(2, 50));
    EXPECT_EQ(playlist.findAddressWithOffset({2, 0}, -1), EntryAddress(1, 0));
    EXPECT_EQ(playlist.findAddressWithOffset({2, 0}, 0), EntryAddress(2, 0));
    EXPECT_EQ(playlist.findAddressWithOffset({4, 0}, 1), EntryAddress());
    EXPECT_EQ(playlist.findAddressWithOffset({1, 0}, -1), EntryAddress());
    EXPECT_EQ(playlist.findAddressWithOffset({3, 0}, 0), EntryAddress());
    EXPECT_EQ(playlist.findAddressWithOffset({1, 0}, 2147483647), EntryAddress());
    // The lowest int is written as a subtraction because the literal 2147483648 doesn't fit an
    // int. Both extremes must run off the end without overflowing.
    EXPECT_EQ(playlist.findAddressWithOffset({4, 0}, -2147483647 - 1), EntryAddress());
    EntryAddress out;
    // The given address need not exist: from 2.10 the next entry is 2.50, and 3.0 in its gap has a
    // previous one. An address beyond the last entry, such as 5.0, has none. The return value has
    // to be checked before using the output.
    EXPECT_TRUE(playlist.getNextAddress({2, 10}, out));
    EXPECT_EQ(out, EntryAddress(2, 50));
    EXPECT_FALSE(playlist.getNextAddress({4, 0}, out));
    EXPECT_TRUE(playlist.getPreviousAddress({3, 0}, out));
    EXPECT_EQ(out, EntryAddress(2, 50));
    EXPECT_FALSE(playlist.getPreviousAddress({1, 0}, out));
    EXPECT_FALSE(playlist.getPreviousAddress({5, 0}, out));

    // The rows run in order on one playlist. The last move needs 1.0 still in place and 7.0 still
    // free, so the refused ones before it must not have changed anything. Moving an entry onto
    // itself is refused because the target is taken.
    const struct {
        EntryAddress from, to;
        const char* warning;
    } moves[] = {
        {{-1, 0}, {7, 0}, "Cannot move from invalid address '-1.0'"},
        {{1, 0}, {7, -1}, "Cannot move to invalid address '7.-1'"},
        {{1, 0}, {1, 0}, "Entry with address '1.0' already exists"},
        {{3, 0}, {7, 0}, "Couldn't find entry address '3.0'"},
        {{1, 0}, {7, 0}, nullptr},
    };
    for (const auto& move : moves) {
        test::LogCapture capture;
        EXPECT_EQ(playlist.moveEntry(move.from, move.to), move.warning == nullptr);
        // An accepted move has to be silent, and a refused one logs a single warning.
        EXPECT_EQ(capture.messagesAt(LogLevel::WARNING),
                  move.warning ? std::vector<std::string>{move.warning} : std::vector<std::string>{});
    }
    EXPECT_TRUE(playlist.hasEntry({7, 0}));
    EXPECT_FALSE(playlist.hasEntry({1, 0}));
    test::LogCapture capture;
    EXPECT_FALSE(playlist.addEntry({7, 0}, PlaylistEntry()));
    EXPECT_EQ(capture.messagesAt(LogLevel::WARNING), std::vector<std::string>{"Entry with address '7.0' already exists"});
    EXPECT_FALSE(playlist.removeEntry({9, 9}));
    EXPECT_TRUE(playlist.removeEntry({7, 0}));
    EXPECT_EQ(Playlist().first(), nullptr);
}

TEST(Playlist, Patches) {
    Playlist playlist = playlistOf({{1, 0}});
    Patch patch;
    // The entry's address in a path is written like the keys of the playlist's JSON. Entries and
    // end actions are given in their JSON form too, so a patch can add an entry that names just
    // its mediaUrl.
    ASSERT_TRUE(patch.parseJson(parsed(R"([{"op":"add","path":"/entries/2.0","value":{"mediaUrl":"core://x"}},)"
                                       R"({"op":"replace","path":"/entries/1.0/endAction","value":"stop"}])")));
    EXPECT_TRUE(playlist.patch(patch));
    EXPECT_EQ(playlist.findEntry({2, 0})->getMediaUrl(), "core://x");
    EXPECT_EQ(playlist.findEntry({1, 0})->getEndAction(), EndAction::stop);
    PlaylistEntry entry;
    Patch entryPatch;
    // Paths are relative to the object being patched, so an entry's own patch starts at its field,
    // without the "/entries/1.0" part.
    ASSERT_TRUE(entryPatch.parseJson(parsed(R"([{"op":"replace","path":"/transitionDuration","value":3}])")));
    EXPECT_TRUE(entry.patch(entryPatch));
    EXPECT_EQ(entry.getTransitionDuration(), 3.0);
}

} // namespace
} // namespace tessarine

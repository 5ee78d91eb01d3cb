/*
 * Checks how MediaLibraryUtils finds things in a media library: slots, playlist entries and cues
 * by number or identifier, slots by URL, whether a URL leads to playable media, and which playlist
 * entry comes next. Two fixtures supply the data. The first parses a small JSON library, and its
 * tests mainly compare the addresses of the objects found through const and mutable access. The
 * second builds slots and playlists in code, with gaps left in them, and its tests check results
 * together with the warnings logged. Several tests run a table in which a row states the whole
 * expected outcome.
 */
#include "glimvane/core/json.h"
#include "glimvane/media/cue.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_utils.h"
#include "glimvane/media/media_slot.h"
#include "glimvane/media/playlist_entry.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tessarine {
namespace {

using Utils = MediaLibraryUtils;

// Slots 1/3 and 2/7 show the same clip; entry 5:2.0 names slot 2/7, 5:3.0 a missing slot and
// 5:4.0 no slot at all.
constexpr const char* libraryText =
    R"({"collections":{)"
    R"("1":{"name":"A","slots":{"3":{"contentUrl":"file://clip.mov","name":"x"},)"
    R"("4":{"contentUrl":"file://Clip.mov","name":"case"}}},)"
    R"("2":{"name":"B","slots":{"7":{"contentUrl":"file://clip.mov","name":"y"}}}},)"
    R"("cuegroups":{"2":{"active":true,"cues":{"1":{"action":"play","mediaUrl":"core://collections/1/slots/3",)"
    R"("timecode":36000}},"name":"Opening"}},)"
    R"("playlists":{"5":{"entries":{"2.0":{"mediaUrl":"core://collections/2/slots/7"},)"
    R"("3.0":{"mediaUrl":"core://collections/9/slots/1"},)"
    R"("4.0":{"mediaUrl":"file://elsewhere.mov"}},"name":"Show"}}})";

// googletest builds a new fixture object for each test, so the collection and slot that
// FindOrCreateSlot adds are not seen by the other tests.
class MediaLibraryLookups : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no lookup starts on a library that
    // did not parse.
    void SetUp() override {
        Json json;
        ASSERT_TRUE(Json::parseString(libraryText, json));
        ASSERT_TRUE(library->parseJson(json));
    }
    // The same library seen as const, so that a call picks the const overload. Comparing its
    // result with the mutable one shows that both lead to the same object and not to a copy.
    const MediaLibrary& constLibrary() const { return *library; }

    Ref<MediaLibrary> library{new MediaLibrary};
};

TEST_F(MediaLibraryLookups, SlotsByNumbersAndIdentifier) {
    MediaSlot* slot = Utils::findSlot(library->collections, 2, 7);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->getUrl(), "file://clip.mov");
    EXPECT_EQ(Utils::findSlot(constLibrary().collections, 2, 7), slot);
    // First a missing slot in a collection that exists, then a missing collection; both give null.
    EXPECT_EQ(Utils::findSlot(library->collections, 2, 8), nullptr);
    EXPECT_EQ(Utils::findSlot(library->collections, 3, 7), nullptr);

    EXPECT_EQ(Utils::findSlot(library->collections, SlotIdentifier{2, 7}), slot);
    EXPECT_EQ(Utils::findSlot(constLibrary().collections, SlotIdentifier{2, 7}), slot);
    EXPECT_EQ(Utils::findSlot(library->collections, SlotIdentifier{2, 0}), nullptr);
    EXPECT_EQ(Utils::findSlot(library->collections, CollectionIdentifier{2}), nullptr);
    // Entry 5:2.0 plays slot 2/7, yet findSlot does not follow an entry to its slot;
    // findEntryAndSlot does that.
    EXPECT_EQ(Utils::findSlot(library->collections, EntryIdentifier(5, 2, 0)), nullptr);
}

TEST_F(MediaLibraryLookups, FindOrCreateSlot) {
    // The library text has no collection 4, so this call has to make the collection as well as
    // slot 9 in it.
    MediaSlot* created = Utils::findOrCreateSlot(library->collections, 4, 9);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(Utils::findSlot(library->collections, 4, 9), created);
    EXPECT_EQ(Utils::findOrCreateSlot(library->collections, 2, 7),
              Utils::findSlot(library->collections, 2, 7));
    // Collection number 0 and slot number 256 are refused with null, so a caller has to check the
    // result even of a creating lookup. Collection 1 exists, so in the second call it is the slot
    // number alone that is refused.
    EXPECT_EQ(Utils::findOrCreateSlot(library->collections, 0, 1), nullptr);
    EXPECT_EQ(Utils::findOrCreateSlot(library->collections, 1, 256), nullptr);
}

TEST_F(MediaLibraryLookups, EntriesAndCues) {
    const PlaylistEntry* entry = Utils::findPlaylistEntry(library->playlists, 5, EntryAddress(2, 0));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getMediaUrl(), "core://collections/2/slots/7");
    EXPECT_EQ(Utils::findPlaylistEntry(constLibrary().playlists, EntryIdentifier(5, 2, 0)), entry);
    EXPECT_EQ(Utils::findPlaylistEntry(library->playlists, EntryIdentifier(5, 2, 0)), entry);
    // Both parts of an address must match: playlist 5 has 2.0, and asking for 2.1 does not fall
    // back to it.
    EXPECT_EQ(Utils::findPlaylistEntry(library->playlists, 5, EntryAddress(2, 1)), nullptr);
    EXPECT_EQ(Utils::findPlaylistEntry(library->playlists, 6, EntryAddress(2, 0)), nullptr);
    EXPECT_EQ(Utils::findPlaylistEntry(library->playlists, PlaylistIdentifier{5}), nullptr);

    const Cue* cue = Utils::findCue(constLibrary().cueGroups, 2, 1);
    ASSERT_NE(cue, nullptr);
    EXPECT_EQ(Utils::findCue(library->cueGroups, 2, 1), cue);
    EXPECT_EQ(Utils::findCue(constLibrary().cueGroups, 2, 2), nullptr);
    EXPECT_EQ(Utils::findCue(library->cueGroups, 3, 1), nullptr);
}

TEST_F(MediaLibraryLookups, EntryAndSlotOfAnIdentifier) {
    const MediaSlot* slot27 = Utils::findSlot(library->collections, 2, 7);
    const PlaylistEntry* entry2 = Utils::findPlaylistEntry(library->playlists, 5, EntryAddress(2, 0));
    const PlaylistEntry* entry3 = Utils::findPlaylistEntry(library->playlists, 5, EntryAddress(3, 0));
    const PlaylistEntry* entry4 = Utils::findPlaylistEntry(library->playlists, 5, EntryAddress(4, 0));
    // Entry and slot are reported independently. Identifier 5:3.0 gives its entry with a null
    // slot, while slot 2/7 gives the slot with a null entry although entry 5:2.0 plays it. Code
    // that uses the pair must therefore check each pointer by itself.
    const struct {
        MediaItemIdentifier id;
        const PlaylistEntry* entry;
        const MediaSlot* slot;
    } cases[] = {
        {EntryIdentifier(5, 2, 0), entry2, slot27},
        {EntryIdentifier(5, 3, 0), entry3, nullptr}, // names a missing slot
        {EntryIdentifier(5, 4, 0), entry4, nullptr}, // names no slot
        {EntryIdentifier(5, 9, 0), nullptr, nullptr},
        {EntryIdentifier(8, 2, 0), nullptr, nullptr},
        {SlotIdentifier{2, 7}, nullptr, slot27},
        {SlotIdentifier{2, 8}, nullptr, nullptr},
        {PlaylistIdentifier{5}, nullptr, nullptr},
        {CollectionIdentifier{2}, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const auto [entry, slot] = Utils::findEntryAndSlot(constLibrary(), c.id);
        EXPECT_EQ(entry, c.entry) << idToUrl(c.id).value_or("?");
        EXPECT_EQ(slot, c.slot) << idToUrl(c.id).value_or("?");
        const auto [mutableEntry, mutableSlot] = Utils::findEntryAndSlot(*library, c.id);
        EXPECT_EQ(mutableEntry, c.entry);
        EXPECT_EQ(mutableSlot, c.slot);
    }
}

TEST_F(MediaLibraryLookups, SlotsUsingUrlInAddressOrder) {
    // URLs are compared whole and with their case: slot 1/4 differs from the other two only by its
    // capital C, and a text that is one letter short matches nothing. Results run by collection
    // number, then slot number.
    EXPECT_EQ(Utils::findSlotsUsingUrl(library->collections, "file://clip.mov"),
              (std::vector<MediaAddress>{{1, 3}, {2, 7}}));
    EXPECT_EQ(Utils::findSlotsUsingUrl(library->collections, "file://Clip.mov"),
              (std::vector<MediaAddress>{{1, 4}}));
    EXPECT_TRUE(Utils::findSlotsUsingUrl(library->collections, "FILE://CLIP.MOV").empty());
    EXPECT_TRUE(Utils::findSlotsUsingUrl(library->collections, "file://clip.mo").empty());
}

// Playlist 1 plays slot 1/1 (playable) then 1/2 (media gone); playlist 2 starts with an entry
// whose slot is missing; playlist 3 is empty.
class MediaLibraryPlayback : public ::testing::Test {
protected:
    void SetUp() override {
        MediaCollection& collection = *library->collections.findOrCreate(1);
        collection.insertMediaSlot(1, MediaSlot("on", "file://on.mov").setIsPlayable(true), false);
        // This slot is flagged playable but its media does not exist, so the test can tell that
        // the flag alone is not enough.
        collection.insertMediaSlot(
            2, MediaSlot("gone", "file://gone.mov").setIsPlayable(true).setMediaExists(false), false);
        Playlist show;
        show.addEntry({1, 0}, entryOf("core://collections/1/slots/1"));
        show.addEntry({2, 0}, entryOf("core://collections/1/slots/2"));
        // Collection 1 has no slot 9. The address 2.5 also puts an entry between 2.0 and 3.0,
        // which the stepping test relies on.
        show.addEntry({2, 5}, entryOf("core://collections/1/slots/9"));
        show.addEntry({3, 0}, entryOf("file://on.mov"));
        library->playlists.insert(1, show);
        Playlist broken;
        // The first entry leads nowhere and the second to a playable slot, which shows whether a
        // playlist is judged by its first entry alone.
        broken.addEntry({4, 0}, entryOf("core://collections/7/slots/1"));
        broken.addEntry({5, 0}, entryOf("core://collections/1/slots/1"));
        library->playlists.insert(2, broken);
        library->playlists.insert(3, Playlist());
        Playlist single;
        single.addEntry({8, 1}, entryOf("core://collections/1/slots/1"));
        library->playlists.insert(4, single);
    }
    // Entries differ only in their URL here; end action, transition and the closing number are the
    // same throughout.
    static PlaylistEntry entryOf(std::string url) {
        return PlaylistEntry(std::move(url), EndAction::next, TransitionType::crossfade, 0.0);
    }

    Ref<MediaLibrary> library{new MediaLibrary};
};

TEST_F(MediaLibraryPlayback, PlayableFollowsEntriesAndPlaylistsToTheirSlot) {
    const struct {
        const char* url;
        bool playable;
        bool slotMissing; // logged with the URL asked about
    } cases[] = {
        {"core://collections/1/slots/1", true, false},
        {"core://collections/1/slots/2", false, false}, // its media is gone
        {"core://collections/1/slots/3", false, true},
        {"core://playlists/1/entries/1.0", true, false},
        {"core://playlists/1/entries/2.0", false, false},
        {"core://playlists/1/entries/2.5", false, true},  // names a missing slot
        {"core://playlists/1/entries/3.0", false, true},  // names no slot at all
        {"core://playlists/1/entries/9.0", false, false}, // no such entry
        {"core://playlists/9/entries/1.0", false, false}, // no such playlist
        {"core://playlists/1", true, false},              // by its first entry
        {"core://playlists/2", false, true},
        {"core://playlists/3", false, false}, // empty
        {"core://playlists/9", false, false},
        {"core://collections/1", false, false},
        {"file://on.mov", false, false},
        {"", false, false},
        {"core://playlists/1/entries/1.0\\", false, false},
    };
    for (const auto& c : cases) {
        // Made anew for each row, so that the count below covers the messages of one call only.
        test::LogCapture capture;
        EXPECT_EQ(MediaLibraryUtils::isMediaPlayable(*library, c.url), c.playable) << c.url;
        const std::string warning = std::string("Could not find slot for ") + c.url;
        EXPECT_EQ(capture.contains(LogLevel::WARNING, warning), c.slotMissing) << c.url;
        // Exactly one message for a missing slot and none otherwise; an unknown playlist or entry
        // therefore stays silent.
        EXPECT_EQ(capture.entries().size(), c.slotMissing ? 1u : 0u) << c.url;
    }
}

// The order in playlist 1 is 1.0, 2.0, 2.5, 3.0. Stepping does not skip entries that cannot play:
// from 1.0 it goes to 2.0, whose media is gone, and then to 2.5, whose slot is missing. An address
// that is not in the playlist does not go to its nearest neighbour either: 2.7 forwards gives 1.0,
// not 3.0.
TEST_F(MediaLibraryPlayback, NextEntryWrapsRoundTheEnds) {
    const struct {
        EntryIdentifier from;
        bool backwards;
        EntryIdentifier next;
    } cases[] = {
        {{1, 1, 0}, false, {1, 2, 0}},
        {{1, 2, 0}, false, {1, 2, 5}},
        {{1, 3, 0}, false, {1, 1, 0}}, // last, forwards: the first
        {{1, 1, 0}, true, {1, 3, 0}},  // first, backwards: the last
        {{1, 2, 5}, true, {1, 2, 0}},
        {{1, 2, 7}, false, {1, 1, 0}}, // not in the playlist: the first
        {{1, 2, 7}, true, {1, 3, 0}},  // ... or the last
        {{4, 8, 1}, false, {4, 8, 1}}, // a single entry both ways
        {{4, 8, 1}, true, {4, 8, 1}},
    };
    for (const auto& c : cases) {
        const std::optional<EntryIdentifier> next =
            MediaLibraryUtils::findNextPlaylistEntryId(*library, c.from, c.backwards);
        ASSERT_TRUE(next.has_value()) << c.from.url().value_or("?");
        EXPECT_EQ(*next, c.next) << c.from.url().value_or("?") << (c.backwards ? " backwards" : "");
    }
    // The library's mutex is taken and given back.
    ASSERT_TRUE(library->getMutex().try_lock());
    // The successful try_lock left the mutex held by this test, so the test must release it
    // itself.
    library->getMutex().unlock();
}

// The identifier is judged before the library is searched: other kinds of item, playlist number 0
// and a negative entry number count as no playlist entry. Only a usable identifier gets as far as
// the missing playlist 9 or the empty playlist 3. The result has no value in any of these cases,
// and the warning tells them apart.
TEST_F(MediaLibraryPlayback, NoNextEntryOutsideAFilledPlaylist) {
    const struct {
        MediaItemIdentifier id;
        const char* warning;
    } cases[] = {
        {SlotIdentifier{1, 1}, "Not a playlist entry"},
        {PlaylistIdentifier{1}, "Not a playlist entry"},
        {EntryIdentifier(0, 1, 0), "Not a playlist entry"},
        {EntryIdentifier(1, -1, 0), "Not a playlist entry"},
        {EntryIdentifier(9, 1, 0), "Couldn't find playlist 9"},
        {EntryIdentifier(3, 1, 0), "Playlist is empty"},
    };
    for (const auto& c : cases) {
        test::LogCapture capture;
        EXPECT_FALSE(MediaLibraryUtils::findNextPlaylistEntryId(*library, c.id, false)) << c.warning;
        EXPECT_TRUE(capture.contains(LogLevel::WARNING, c.warning)) << c.warning;
    }
}

} // namespace
} // namespace tessarine

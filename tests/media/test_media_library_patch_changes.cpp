/*
 * Checks how MediaLibraryUtils turns a JSON patch into sets of touched playlists, entries,
 * collections and slots, and how it makes slot events from a patch. Single operations go through a
 * table, with the resulting sets flattened to one line of text; a longer patch shows merging and
 * ordering. Paths made of hostile texts must not raise an exception. The last tests turn events
 * into plain values and compare their type, address and order.
 */
#include "glimvane/core/patch.h"
#include "glimvane/media/media_library_events.h"
#include "glimvane/media/media_library_utils.h"
#include "hostile_texts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace tessarine {
namespace {

using Utils = MediaLibraryUtils;
using Changes = Utils::DiffChanges;

// parseChangesFromPatchOp adds to the record it is given, so each call here starts from an empty
// one to show the effect of a single operation.
Changes changesOf(const PatchOp& op) {
    Changes changes;
    Utils::parseChangesFromPatchOp(changes, op);
    return changes;
}

// Every set in one line, so that a table row states the whole outcome.
std::string describe(const Changes& c) {
    // The sets are printed in a fixed order and each set in its own sorted order, so equal records
    // give equal text. Empty sets add nothing: an expected text of "" means that no item was
    // recorded. A new table row must follow the order used below, in which changed slots come
    // before added and removed ones.
    std::string text;
    auto numbers = [&](const char* name, const std::set<uint32_t>& set) {
        for (uint32_t n : set)
            text += std::string(name) + " " + std::to_string(n) + "; ";
    };
    auto entries = [&](const char* name, const std::set<EntryIdentifier>& set) {
        // The address is printed with both parts, so the path element 3 appears as 3.0 in the
        // expected texts.
        for (const auto& e : set)
            text += std::string(name) + " " + std::to_string(e.playlist) + ":" +
                    e.address.toString(true) + "; ";
    };
    auto slots = [&](const char* name, const std::set<MediaAddress>& set) {
        for (const auto& s : set)
            text += std::string(name) + " " + s.toString() + "; ";
    };
    numbers("playlistAdded", c.playlistsAdded);
    numbers("playlistChanged", c.playlistsChanged);
    numbers("playlistRemoved", c.playlistsRemoved);
    entries("entryAdded", c.entriesAdded);
    entries("entryChanged", c.entriesChanged);
    entries("entryRemoved", c.entriesRemoved);
    numbers("collectionChanged", c.collectionsChanged);
    slots("slotChanged", c.slotsChanged);
    slots("slotAdded", c.slotsAdded);
    slots("slotRemoved", c.slotsRemoved);
    return text;
}

// Entries and slots follow different rules. Adding a field inside an entry counts as adding the
// entry, while adding or removing a field inside a slot only changes that slot. Replacing
// something in an entry or slot also marks the playlist or collection around it as changed; adding
// or removing an entry or slot does not.
TEST(MediaLibraryPatchChanges, OneOperation) {
    const Json value;
    const struct {
        PatchOp op;
        std::string touched;
    } cases[] = {
        // Playlists and their entries; the path length does not matter.
        {PatchOp::add("/playlists/2", value), "playlistAdded 2; "},
        {PatchOp::add("/playlists/2/name", value), "playlistAdded 2; "},
        {PatchOp::remove("/playlists/2"), "playlistRemoved 2; "},
        {PatchOp::replace("/playlists/2/name", value), "playlistChanged 2; "},
        {PatchOp::add("/playlists/2/entries/1.0/mediaUrl", value), "entryAdded 2:1.0; "},
        {PatchOp::add("/playlists/2/entries/3", value), "entryAdded 2:3.0; "},
        {PatchOp::remove("/playlists/2/entries/3.5"), "entryRemoved 2:3.5; "},
        {PatchOp::replace("/playlists/2/entries/3.5/name", value),
         "playlistChanged 2; entryChanged 2:3.5; "},
        {PatchOp::move("/playlists/2/entries/3.0", "/playlists/2/entries/1.0"), ""},
        {PatchOp::get("/playlists/2"), ""},
        // An entry address that does not read is no entry: the playlist itself.
        {PatchOp::add("/playlists/2/entries/x", value), "playlistAdded 2; "},
        {PatchOp::add("/playlists/2/entries/3\\", value), "playlistAdded 2; "},
        {PatchOp::add("/playlists/2/entries", value), "playlistAdded 2; "},
        // Slots: the slot itself, or something inside it.
        {PatchOp::add("/collections/3/slots/5", value), "slotAdded 3/5; "},
        {PatchOp::remove("/collections/3/slots/5"), "slotRemoved 3/5; "},
        {PatchOp::replace("/collections/3/slots/5", value),
         "collectionChanged 3; slotChanged 3/5; "},
        {PatchOp::replace("/collections/3/slots/5/name", value),
         "collectionChanged 3; slotChanged 3/5; "},
        {PatchOp::add("/collections/3/slots/5/name", value), "slotChanged 3/5; "},
        {PatchOp::remove("/collections/3/slots/5/name"), "slotChanged 3/5; "},
        {PatchOp::move("/collections/3/slots/5", "/collections/3/slots/6"), ""},
        // Collections, cue groups and other paths.
        {PatchOp::replace("/collections/3/name", value), "collectionChanged 3; "},
        {PatchOp::add("/collections/3", value), ""},
        {PatchOp::remove("/collections/3"), ""},
        {PatchOp::replace("/cuegroups/1/cues/2/state", value), ""},
        {PatchOp::replace("/collections/3/slots", value), "collectionChanged 3; "},
        {PatchOp::replace("/collections", value), ""},
        {PatchOp::replace("/", value), ""},
        // Negative numbers keep their low 32 bits, ordered as unsigned.
        {PatchOp::replace("/playlists/-1", value), "playlistChanged 4294967295; "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(changesOf(c.op)), c.touched) << toStr(c.op.op) << " " << c.op.path.toString();
}

// The two replacements inside entry 2:1.0 become one changed entry and one changed playlist 2.
// Numbers are sorted as numbers and not as text or by their place in the patch: playlist 2 comes
// before 9, slot 2/4 before 2/30, and collection 2 before 10.
TEST(MediaLibraryPatchChanges, WholePatchCollectsEachItemOnceInOrder) {
    Patch patch;
    patch.append(PatchOp::replace("/playlists/9/name", Json()));
    patch.append(PatchOp::replace("/playlists/2/entries/1.0/name", Json()));
    patch.append(PatchOp::replace("/playlists/2/entries/1.0/mediaUrl", Json()));
    patch.append(PatchOp::remove("/collections/10/slots/1"));
    patch.append(PatchOp::remove("/collections/2/slots/30"));
    patch.append(PatchOp::remove("/collections/2/slots/4"));
    EXPECT_EQ(describe(Utils::parseChangesFromPatch(patch)),
              "playlistChanged 2; playlistChanged 9; entryChanged 2:1.0; "
              "slotRemoved 2/4; slotRemoved 2/30; slotRemoved 10/1; ");
}

TEST(MediaLibraryPatchChanges, HostilePathsNeverThrow) {
    for (const std::string& text : test::hostileTexts()) {
        // The paths are built from elements instead of parsed text, so a hostile text arrives
        // whole as one element. It takes the place of an entry address, a playlist number, a
        // collection and slot number, and the leading names.
        for (const Path& path : {Path{"playlists", "1", "entries", PathElement(text)},
                                 Path{"playlists", PathElement(text)},
                                 Path{"collections", PathElement(text), "slots", PathElement(text)},
                                 Path{PathElement(text), PathElement(text)}}) {
            // The operation is made with a plain path first, and the prepared path then replaces
            // it.
            PatchOp op = PatchOp::add("/", Json());
            op.path = path;
            EXPECT_NO_THROW(changesOf(op)) << text;
        }
    }
}

// The comparable part of a slot event. The timestamp is left out because it differs from run to
// run.
struct EventSeen {
    std::string type;
    MediaAddress address;
    bool operator==(const EventSeen&) const = default;
};

// Copies type and address out of the events, so the result does not depend on the events, which
// end with the loop. An event that is not a slot event fails the test and is left out. EXPECT is
// used because the fatal ASSERT macros only work in functions that return void.
std::vector<EventSeen> eventsOf(const Patch& patch) {
    std::vector<EventSeen> seen;
    for (const auto& event : Utils::createEventsFromPatch(patch)) {
        const auto* slotEvent = dynamic_cast<const MediaSlotEvent*>(event.get());
        EXPECT_NE(slotEvent, nullptr);
        if (slotEvent)
            seen.push_back({event->getInstanceType(), slotEvent->getAddress()});
    }
    return seen;
}

// Events are grouped by kind and do not follow the patch: the removal comes first in the patch but
// its event comes last. Slot 3/5 is both added and changed, so it gets two events. The playlist
// change makes none, which leaves three.
TEST(MediaLibraryPatchChanges, SlotEventsPopulatedThenChangedThenCleared) {
    Patch patch;
    patch.append(PatchOp::remove("/collections/1/slots/2"));
    patch.append(PatchOp::replace("/collections/3/slots/5/name", Json()));
    patch.append(PatchOp::add("/collections/3/slots/5", Json()));
    patch.append(PatchOp::replace("/playlists/1/name", Json()));
    const auto before = std::chrono::system_clock::now();
    const auto events = Utils::createEventsFromPatch(patch);
    ASSERT_EQ(events.size(), 3u);
    // Timestamps are seconds since the epoch as a floating-point number. One that lies up to a
    // second before the noted start still passes.
    for (const auto& event : events)
        EXPECT_GE(event->getTimestamp() + 1.0,
                  std::chrono::duration<double>(before.time_since_epoch()).count());
    EXPECT_EQ(eventsOf(patch), (std::vector<EventSeen>{{"slot-populated", {3, 5}},
                                                       {"slot-changed", {3, 5}},
                                                       {"slot-cleared", {1, 2}}}));
}

// The slots inside the added collection's value are not looked at: only paths that reach a slot
// lead to slot events. Code that listens for them hears nothing of slots 4/1 and 4/2 here.
TEST(MediaLibraryPatchChanges, WholeCollectionMakesNoEvents) {
    Patch patch;
    Json collection;
    ASSERT_TRUE(Json::parseString(R"({"slots": {"1": {"name": "a"}, "2": {}}})", collection));
    patch.append(PatchOp::add("/collections/4", collection));
    patch.append(PatchOp::remove("/collections/5"));
    EXPECT_TRUE(eventsOf(patch).empty());
}

} // namespace
} // namespace tessarine

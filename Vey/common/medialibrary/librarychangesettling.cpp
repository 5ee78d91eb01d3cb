/*
 * Works out the net effect of a library change by comparing two records of which touched items
 * existed. LibraryPresence::of() is called with the same touched set just before and just after
 * the patch, and settleLibraryChanges() then sorts each named item by those two answers. Both
 * records have to come from that one set, because an item absent from a record may be either not
 * held or simply not asked about. Playlists, entries, collections, slots, cue groups and cues all
 * go through the same two templates, keepHeld() and settle().
 */
#include "common/medialibrary/librarychangesettling.h"

// The SDK's media collection has a member named "slots", which Qt's keyword macro would eat.
#undef slots
#include "glimvane/media/media_library.h"

#include <climits>

namespace tessarine {

namespace {

using Changes = MediaLibraryApi::LibraryChanges;

// Looked up in the maps themselves: the libraries' finders warn about numbers out of their
// range, which a change may name before the patcher refuses it. Every number was read as a
// 32-bit item number and travels unsigned in the change sets, so converting it back gives the
// item itself, a playlist numbered below zero included.
template <class Map, class Key>
const typename Map::mapped_type* lookUp(const Map& map, Key key) {
    // Equal widths make the cast a mere change of sign, with no bits lost: 4294967295 finds the
    // item numbered -1 where the map's keys are signed 32-bit numbers.
    static_assert(sizeof(Key) == sizeof(typename Map::key_type));
    const auto found = map.find(static_cast<typename Map::key_type>(key));
    return found == map.end() ? nullptr : &found->second;
}

// The items of the added, changed and removed sets of one kind that the library holds.
template <class Key, class Holds>
void keepHeld(std::set<Key>& out, const std::set<Key>& added, const std::set<Key>& changed,
              const std::set<Key>& removed, Holds holds) {
    // An item named in several of the sets is tested each time, but out is a set and keeps it
    // once.
    for (const std::set<Key>* touched : {&added, &changed, &removed})
        for (const Key& key : *touched)
            if (holds(key))
                out.insert(key);
}

template <class Key>
std::set<Key> joined(const std::set<Key>& a, const std::set<Key>& b) {
    std::set<Key> all = a;
    all.insert(b.begin(), b.end());
    return all;
}

// With structural {3, 5}, changed {3, 7}, before {3, 7} and after {3, 5, 7}: 3 goes to removed and
// added, 5 to added, and 7 to changedOut.
template <class Key>
void settle(const std::set<Key>& structural, const std::set<Key>& changed,
            const std::set<Key>& before, const std::set<Key>& after, std::set<Key>& added,
            std::set<Key>& changedOut, std::set<Key>& removed) {
    for (const Key& key : joined(structural, changed)) {
        const bool held = before.contains(key);
        const bool holds = after.contains(key);
        // Being touched as a whole outweighs being changed. MediaLibraryApi::changesOf() enters an
        // added slot as added and as changed, and without this test a slot held both times would
        // be reported as changed too.
        const bool whole = structural.contains(key);
        if (held && (!holds || whole))
            removed.insert(key);
        if (holds && (!held || whole))
            added.insert(key);
        if (held && holds && !whole)
            changedOut.insert(key);
    }
}

} // namespace

// Takes no lock itself: applyMediaLibraryPatch() holds the library's mutex over both calls and the
// patch between them, so nothing else can slip into the comparison.
LibraryPresence LibraryPresence::of(const MediaLibrary& library, const Changes& touched) {
    LibraryPresence presence;
    const auto& playlists = library.playlists.getPlaylists();
    const auto& collections = library.collections.getCollections();
    const auto& groups = library.cueGroups.getCueGroups();

    const auto playlistHeld = [&](uint32_t number) {
        return lookUp(playlists, number) != nullptr;
    };
    keepHeld(presence.playlists, touched.addedPlaylists, touched.changedPlaylists,
             touched.removedPlaylists, playlistHeld);

    const auto entryHeld = [&](const std::tuple<uint32_t, EntryAddress>& entry) {
        const Playlist* playlist = lookUp(playlists, std::get<0>(entry));
        return playlist && playlist->hasEntry(std::get<1>(entry));
    };
    keepHeld(presence.entries, touched.addedEntries, touched.changedEntries, touched.removedEntries,
             entryHeld);
    // A move on its own puts its two ends into no other set, so they are looked up here; otherwise
    // both would count as not held and the move would vanish from the settled changes.
    for (const auto& [playlist, target, sourcePlaylist, source] : touched.movedEntries) {
        if (entryHeld({playlist, target}))
            presence.entries.emplace(playlist, target);
        if (entryHeld({sourcePlaylist, source}))
            presence.entries.emplace(sourcePlaylist, source);
    }

    const auto collectionHeld = [&](uint32_t index) {
        return lookUp(collections, index) != nullptr;
    };
    keepHeld(presence.collections, touched.addedCollections, touched.changedCollections,
             touched.removedCollections, collectionHeld);

    const auto slotHeld = [&](const std::tuple<int32_t, int32_t>& slot) {
        const auto [index, number] = slot;
        // changesOf() starts the collection at -1 and leaves it there when the path names none, so
        // a negative number here is no slot to look up.
        if (index < 0 || number < 0)
            return false;
        const MediaCollection* collection = lookUp(collections, static_cast<uint32_t>(index));
        return collection && collection->hasMediaSlot(number);
    };
    keepHeld(presence.media, touched.addedMedia, touched.changedMedia, touched.removedMedia,
             slotHeld);

    const auto groupHeld = [&](uint32_t number) {
        return lookUp(groups, number) != nullptr;
    };
    keepHeld(presence.cueGroups, touched.addedCueGroups, touched.changedCueGroups,
             touched.removedCueGroups, groupHeld);

    const auto cueHeld = [&](const std::tuple<uint32_t, uint32_t>& cue) {
        const CueGroup* group = lookUp(groups, std::get<0>(cue));
        // hasCue() is asked with an int, and a cue number above INT32_MAX would turn negative in
        // the cast: 2147483648 would become -2147483648.
        return group && std::get<1>(cue) <= static_cast<uint32_t>(INT32_MAX) &&
               group->hasCue(static_cast<int>(std::get<1>(cue)));
    };
    keepHeld(presence.cues, touched.addedCues, touched.changedCues, touched.removedCues, cueHeld);
    return presence;
}

// Works on the sets alone and never reads the library, which lets applyMediaLibraryPatch() call it
// after releasing the mutex.
Changes settleLibraryChanges(const Changes& touched, const LibraryPresence& before,
                             const LibraryPresence& after) {
    Changes settled;
    settle(joined(touched.addedPlaylists, touched.removedPlaylists), touched.changedPlaylists,
           before.playlists, after.playlists, settled.addedPlaylists, settled.changedPlaylists,
           settled.removedPlaylists);

    // Both ends of a move count as touched whole. An entry moved from playlist 1 to a new address
    // in playlist 2 was held at its source only before and at its target only after, so it settles
    // as one removal and one addition, and settled.movedEntries stays empty.
    std::set<std::tuple<uint32_t, EntryAddress>> wholeEntries =
        joined(touched.addedEntries, touched.removedEntries);
    for (const auto& [playlist, target, sourcePlaylist, source] : touched.movedEntries) {
        wholeEntries.emplace(playlist, target);
        wholeEntries.emplace(sourcePlaylist, source);
    }
    settle(wholeEntries, touched.changedEntries, before.entries, after.entries,
           settled.addedEntries, settled.changedEntries, settled.removedEntries);

    settle(joined(touched.addedCollections, touched.removedCollections), touched.changedCollections,
           before.collections, after.collections, settled.addedCollections,
           settled.changedCollections, settled.removedCollections);
    settle(joined(touched.addedMedia, touched.removedMedia), touched.changedMedia, before.media,
           after.media, settled.addedMedia, settled.changedMedia, settled.removedMedia);
    // Only items named in touched are settled: a removed cue group is reported as itself, without
    // the cues that went with it unless the patch named them.
    settle(joined(touched.addedCueGroups, touched.removedCueGroups), touched.changedCueGroups,
           before.cueGroups, after.cueGroups, settled.addedCueGroups, settled.changedCueGroups,
           settled.removedCueGroups);
    settle(joined(touched.addedCues, touched.removedCues), touched.changedCues, before.cues,
           after.cues, settled.addedCues, settled.changedCues, settled.removedCues);
    return settled;
}

} // namespace tessarine

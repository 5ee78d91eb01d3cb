/*
 * Finds slots, playlist entries and cues by number, address or identifier, and builds the
 * playability and next-entry answers on those lookups. The templates in the unnamed namespace hold
 * each search once, and the public const and mutable overloads forward to them. A playlist entry
 * leads to its slot through its media URL, which urlToId turns into an identifier for a second
 * lookup. A miss comes back as a null pointer or an empty optional. Only findNextPlaylistEntryId
 * takes the library's mutex here; the other functions lock nothing themselves.
 */
#include "glimvane/media/media_library_utils.h"

#include "glimvane/media/media_library.h"
#include "glimvane/util/log.h"

#include <mutex>
#include <type_traits>
#include <variant>

namespace tessarine {

namespace {

// One body for the const and the mutable lookups: Collections is CollectionLibrary, const or not.
template <class Collections>
auto slotIn(Collections& collections, int collection, int slot) -> decltype(collections.find(0)->findMediaSlot(0)) {
    // The declared return type follows findMediaSlot, so a const library yields a pointer to a
    // const slot. A missing collection ends the search before a slot is asked for.
    auto* found = collections.find(collection);
    return found ? found->findMediaSlot(slot) : nullptr;
}

// The return type is spelled out because plain auto would deduce one type from "return nullptr"
// and another from the last return, which does not compile.
template <class Collections>
auto slotIn(Collections& collections, const MediaItemIdentifier& id)
    -> decltype(slotIn(collections, 0, 0)) {
    // get_if yields null when the identifier holds another kind of item, so an entry identifier
    // finds no slot here; resolving entries is left to entryAndSlotIn.
    const auto* slot = std::get_if<SlotIdentifier>(&id);
    if (!slot || !isValid(id))
        return nullptr;
    return slotIn(collections, slot->collection, slot->slot);
}

template <class Playlists>
auto entryIn(Playlists& playlists, int playlist, const EntryAddress& address)
    -> decltype(playlists.find(0)->findEntry(address)) {
    auto* found = playlists.find(playlist);
    return found ? found->findEntry(address) : nullptr;
}

template <class Playlists>
auto entryIn(Playlists& playlists, const MediaItemIdentifier& id)
    -> decltype(entryIn(playlists, 0, EntryAddress())) {
    // Same rule as for slots: another kind of identifier, or an invalid one, is a miss and not an
    // error.
    const auto* entry = std::get_if<EntryIdentifier>(&id);
    if (!entry || !isValid(id))
        return nullptr;
    return entryIn(playlists, entry->playlist, entry->address);
}

// Possible results: a slot identifier fills only the second pointer; an entry identifier fills the
// first, and the second too when the entry's media URL names an existing slot. A missing entry
// leaves both null.
template <class Library>
auto entryAndSlotIn(Library& library, const MediaItemIdentifier& id) {
    using EntryPointer = decltype(entryIn(library.playlists, id));
    using SlotPointer = decltype(slotIn(library.collections, id));
    std::pair<EntryPointer, SlotPointer> result{nullptr, nullptr};
    // An invalid entry identifier falls to the other branch, where slotIn refuses it, so both
    // pointers stay null.
    if (std::holds_alternative<EntryIdentifier>(id) && isValid(id)) {
        result.first = entryIn(library.playlists, id);
        // The URL is followed one step only: an entry whose media URL names something other than a
        // slot gets a null slot.
        if (result.first)
            result.second = slotIn(library.collections, urlToId(result.first->getMediaUrl()));
    } else {
        result.second = slotIn(library.collections, id);
    }
    return result;
}

} // namespace

MediaSlot* MediaLibraryUtils::findSlot(CollectionLibrary& collections, int collection, int slot) {
    return slotIn(collections, collection, slot);
}

const MediaSlot* MediaLibraryUtils::findSlot(const CollectionLibrary& collections, int collection,
                                             int slot) {
    return slotIn(collections, collection, slot);
}

MediaSlot* MediaLibraryUtils::findSlot(CollectionLibrary& collections,
                                       const MediaItemIdentifier& id) {
    return slotIn(collections, id);
}

const MediaSlot* MediaLibraryUtils::findSlot(const CollectionLibrary& collections,
                                             const MediaItemIdentifier& id) {
    return slotIn(collections, id);
}

MediaSlot* MediaLibraryUtils::findOrCreateSlot(CollectionLibrary& collections, int collection,
                                               int slot) {
    // The collection step comes first, so a slot number refused afterwards can still leave a newly
    // created collection behind.
    MediaCollection* found = collections.findOrCreate(collection);
    return found ? found->findOrCreateMediaSlot(slot) : nullptr;
}

PlaylistEntry* MediaLibraryUtils::findPlaylistEntry(PlaylistLibrary& playlists, int playlist,
                                                    const EntryAddress& address) {
    return entryIn(playlists, playlist, address);
}

const PlaylistEntry* MediaLibraryUtils::findPlaylistEntry(const PlaylistLibrary& playlists,
                                                          int playlist,
                                                          const EntryAddress& address) {
    return entryIn(playlists, playlist, address);
}

PlaylistEntry* MediaLibraryUtils::findPlaylistEntry(PlaylistLibrary& playlists,
                                                    const MediaItemIdentifier& id) {
    return entryIn(playlists, id);
}

const PlaylistEntry* MediaLibraryUtils::findPlaylistEntry(const PlaylistLibrary& playlists,
                                                          const MediaItemIdentifier& id) {
    return entryIn(playlists, id);
}

Cue* MediaLibraryUtils::findCue(CueLibrary& cueGroups, int cueGroup, int cue) {
    CueGroup* group = cueGroups.find(cueGroup);
    return group ? group->findCue(cue) : nullptr;
}

const Cue* MediaLibraryUtils::findCue(const CueLibrary& cueGroups, int cueGroup, int cue) {
    const CueGroup* group = cueGroups.find(cueGroup);
    if (!group)
        return nullptr;
    // Searches the cue map directly and turns its end iterator into null, so that callers test for
    // a miss as in the other lookups.
    const auto found = group->getCues().find(cue);
    return found == group->getCues().end() ? nullptr : &found->second;
}

std::pair<PlaylistEntry*, MediaSlot*>
MediaLibraryUtils::findEntryAndSlot(MediaLibrary& library, const MediaItemIdentifier& id) {
    return entryAndSlotIn(library, id);
}

std::pair<const PlaylistEntry*, const MediaSlot*>
MediaLibraryUtils::findEntryAndSlot(const MediaLibrary& library, const MediaItemIdentifier& id) {
    return entryAndSlotIn(library, id);
}

std::vector<MediaAddress> MediaLibraryUtils::findSlotsUsingUrl(const CollectionLibrary& collections,
                                                              std::string_view url) {
    // Both maps are ordered by number, so the addresses come out in the promised order.
    std::vector<MediaAddress> found;
    // Visits every slot of every collection and compares the URL text exactly, so another spelling
    // of the same address is not found. No match gives an empty vector.
    for (const auto& [collectionIndex, collection] : collections.getCollections())
        for (const auto& [slotIndex, slot] : collection.slots)
            if (slot.getUrl() == url)
                found.push_back(MediaAddress{collectionIndex, slotIndex});
    return found;
}

// Reduces the URL to one slot and asks that slot. A slot URL is looked up directly, an entry URL
// goes through the entry's media URL, and a playlist URL is judged by its first entry alone.
bool MediaLibraryUtils::isMediaPlayable(const MediaLibrary& library, const std::string& url) {
    const MediaItemIdentifier id = urlToId(url);
    if (!isValid(id))
        return false;
    // Stays null only for a slot identifier; the other branches return when they find no entry.
    // The slot lookup below relies on this to choose between the entry's media URL and the
    // identifier itself.
    const PlaylistEntry* leadingEntry = nullptr;
    if (std::holds_alternative<EntryIdentifier>(id)) {
        leadingEntry = findPlaylistEntry(library.playlists, id);
        if (!leadingEntry)
            return false;
    } else if (const auto* playlistId = std::get_if<PlaylistIdentifier>(&id)) {
        const Playlist* playlist = library.playlists.find(playlistId->playlist);
        leadingEntry = playlist ? playlist->first() : nullptr;
        if (!leadingEntry)
            return false;
    } else if (!std::holds_alternative<SlotIdentifier>(id)) {
        return false;
    }
    const MediaSlot* slot =
        findSlot(library.collections, leadingEntry ? urlToId(leadingEntry->getMediaUrl()) : id);
    // Also reached when an entry exists but its media URL names no slot. The log shows the URL
    // that was asked for, not the entry's.
    if (!slot) {
        TLOG_WARNING("Could not find slot for {}", url);
        return false;
    }
    return slot->getIsPlayable();
}

std::optional<EntryIdentifier>
MediaLibraryUtils::findNextPlaylistEntryId(const MediaLibrary& library,
                                           const MediaItemIdentifier& id, bool backwards) {
    const auto* entry = std::get_if<EntryIdentifier>(&id);
    if (!entry || !isValid(id)) {
        TLOG_WARNING("Not a playlist entry");
        return std::nullopt;
    }
    // Held until the return, because playlist and entries refer into the library while they are
    // read. The identifier check above needs no library data and runs before it.
    std::lock_guard lock(library.getMutex());
    const Playlist* playlist = library.playlists.find(entry->playlist);
    if (!playlist) {
        TLOG_WARNING("Couldn't find playlist {}", entry->playlist);
        return std::nullopt;
    }
    const Playlist::Entries& entries = playlist->getEntries();
    // Must come before the wrap-around below, which dereferences begin() or rbegin().
    if (entries.empty()) {
        TLOG_WARNING("Playlist is empty");
        return std::nullopt;
    }
    // An invalid address from the offset search means a wrap-around: forwards to the first entry,
    // backwards to the last. With entries 1.0, 2.0 and 3.0, a forward step from 3.0 that comes
    // back invalid gives 1.0, and a backward one from 1.0 gives 3.0.
    EntryAddress next = playlist->findAddressWithOffset(entry->address, backwards ? -1 : 1);
    if (!next.isValid())
        next = backwards ? entries.rbegin()->first : entries.begin()->first;
    return EntryIdentifier(entry->playlist, next);
}

} // namespace tessarine

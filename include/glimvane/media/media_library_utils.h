#pragma once
// Lookups and derived figures over the media library: slots, entries and cues by numbers or
// identifier, the slots showing a URL, and what a library patch touched (which playlists,
// entries, collections and slots, read from the operation paths alone) and the slot events
// that follow from it.
#include "glimvane/media/media_address.h"
#include "glimvane/media/media_identifiers.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace tessarine {

class CollectionLibrary;
class Cue;
class CueLibrary;
class Event;
class MediaLibrary;
class MediaSlot;
class Patch;
class PatchOp;
class PlaylistEntry;
class PlaylistLibrary;

class GLIM_EXPORT MediaLibraryUtils {
public:
    struct DiffChanges {
        std::set<uint32_t> playlistsAdded;
        std::set<uint32_t> playlistsChanged;
        std::set<uint32_t> playlistsRemoved;
        std::set<EntryIdentifier> entriesAdded;
        std::set<EntryIdentifier> entriesChanged;
        std::set<EntryIdentifier> entriesRemoved;
        std::set<uint32_t> collectionsChanged;
        std::set<MediaAddress> slotsChanged;
        std::set<MediaAddress> slotsAdded;
        std::set<MediaAddress> slotsRemoved;
    };

    // The lookups give null when the item does not exist; what they give points into the
    // library and stays valid while the library is not changed. No lock is taken.
    static MediaSlot* findSlot(CollectionLibrary& collections, int collection, int slot);
    static const MediaSlot* findSlot(const CollectionLibrary& collections, int collection, int slot);
    // Only a valid slot identifier names a slot.
    static MediaSlot* findSlot(CollectionLibrary& collections, const MediaItemIdentifier& id);
    static const MediaSlot* findSlot(const CollectionLibrary& collections,
                                     const MediaItemIdentifier& id);
    // Null when the collection or slot number is out of range.
    static MediaSlot* findOrCreateSlot(CollectionLibrary& collections, int collection, int slot);
    static PlaylistEntry* findPlaylistEntry(PlaylistLibrary& playlists, int playlist,
                                            const EntryAddress& address);
    static const PlaylistEntry* findPlaylistEntry(const PlaylistLibrary& playlists, int playlist,
                                                  const EntryAddress& address);
    // Only a valid entry identifier names an entry.
    static PlaylistEntry* findPlaylistEntry(PlaylistLibrary& playlists,
                                            const MediaItemIdentifier& id);
    static const PlaylistEntry* findPlaylistEntry(const PlaylistLibrary& playlists,
                                                  const MediaItemIdentifier& id);
    static Cue* findCue(CueLibrary& cueGroups, int cueGroup, int cue);
    static const Cue* findCue(const CueLibrary& cueGroups, int cueGroup, int cue);
    // An entry identifier gives the entry and the slot its media URL names; a slot identifier
    // gives no entry and the slot.
    static std::pair<PlaylistEntry*, MediaSlot*> findEntryAndSlot(MediaLibrary& library,
                                                                  const MediaItemIdentifier& id);
    static std::pair<const PlaylistEntry*, const MediaSlot*>
    findEntryAndSlot(const MediaLibrary& library, const MediaItemIdentifier& id);
    // Every slot whose URL equals the text byte for byte, by collection, then slot.
    static std::vector<MediaAddress> findSlotsUsingUrl(const CollectionLibrary& collections,
                                                       std::string_view url);

    static DiffChanges parseChangesFromPatch(const Patch& patch);
    static void parseChangesFromPatchOp(DiffChanges& changes, const PatchOp& op);
    // Slot populated, changed and cleared events, in that order, stamped now. Playlist, entry
    // and collection changes make no events.
    static std::vector<std::shared_ptr<Event>> createEventsFromPatch(const Patch& patch);
};

} // namespace tessarine

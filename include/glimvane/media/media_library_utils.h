#pragma once
// Lookups and derived figures over the media library: slots, entries and cues by numbers or
// identifier, the slots showing a URL, whether an item can be played, the next or previous
// entry of a playlist, a playlist's running times, and what a library patch touched (which playlists,
// entries, collections and slots, read from the operation paths alone) and the slot events
// that follow from it.
#include "glimvane/media/media_address.h"
#include "glimvane/media/media_identifiers.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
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

    // When one entry of a playlist plays, in seconds from the start of the playlist.
    struct EntryRuntime {
        EntryAddress address;
        double runtimeBefore = 0.0; // it starts
        double runtimeAfter = 0.0;  // it ends
    };
    struct RuntimeInfo {
        // The end of the last entry that has a duration; 0 when none has.
        double totalRuntime = 0.0;
        // Some entry's slot has no duration of its own (it plays until stopped).
        bool hasInfiniteEntries = false;
        // Entries whose slot has a duration, in entry order.
        std::vector<EntryRuntime> entryRuntimes;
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

    // Whether the slot that a slot, entry or playlist URL leads to (a playlist by its first
    // entry) can be played. A URL of a missing playlist or entry, or of a collection, or no
    // library URL at all gives false silently; one that leads to no slot gives false with a
    // WARNING.
    static bool isMediaPlayable(const MediaLibrary& library, const std::string& url);
    // The entry after (or before) an entry of its playlist, wrapping round at the ends; an
    // address the playlist does not hold leads to the first (or last) entry. Takes the
    // library's mutex, which the caller must not hold.
    static std::optional<EntryIdentifier> findNextPlaylistEntryId(const MediaLibrary& library,
                                                                  const MediaItemIdentifier& id,
                                                                  bool backwards);
    // Start and end of every entry whose media URL names an existing slot, with crossfades
    // into the next entry taken off the running time.
    static RuntimeInfo calculateRuntimeInfo(const MediaLibrary& library, uint32_t playlist);

    static DiffChanges parseChangesFromPatch(const Patch& patch);
    static void parseChangesFromPatchOp(DiffChanges& changes, const PatchOp& op);
    // Slot populated, changed and cleared events, in that order, stamped now. Playlist, entry
    // and collection changes make no events.
    static std::vector<std::shared_ptr<Event>> createEventsFromPatch(const Patch& patch);
};

} // namespace tessarine

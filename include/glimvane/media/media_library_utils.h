#pragma once
// Derived figures over the media library: what a library patch touched (which playlists,
// entries, collections and slots, read from the operation paths alone) and the slot events
// that follow from it.
#include "glimvane/media/media_address.h"
#include "glimvane/media/media_identifiers.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace tessarine {

class Event;
class Patch;
class PatchOp;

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

    static DiffChanges parseChangesFromPatch(const Patch& patch);
    static void parseChangesFromPatchOp(DiffChanges& changes, const PatchOp& op);
    // Slot populated, changed and cleared events, in that order, stamped now. Playlist, entry
    // and collection changes make no events.
    static std::vector<std::shared_ptr<Event>> createEventsFromPatch(const Patch& patch);
};

} // namespace tessarine

#pragma once
// Reads a media library patch without applying it and collects the playlist entry moves it
// holds, so that a feed following an entry can follow it when the entry is renumbered.
#include "glimvane/media/entry_address.h"
#include "glimvane/media/media_address.h"
#include "glimvane/media/media_identifiers.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <set>
#include <tuple>

namespace tessarine {

class Patch;
class PatchOp;

class GLIM_EXPORT MediaLibraryPatchParser {
public:
    // Playlist number, target address, source address.
    using EntryMove = std::tuple<uint32_t, EntryAddress, EntryAddress>;

    // What one patch changes. Only the entry moves are filled by the parser; the other sets
    // are kept, in this order, for callers that summarise a patch further.
    struct LibraryChanges {
        std::set<int32_t> collectionsAdded;
        std::set<int32_t> collectionsChanged;
        std::set<int32_t> collectionsRemoved;
        std::set<EntryIdentifier> entriesAdded;
        std::set<EntryIdentifier> entriesChanged;
        std::set<EntryMove> entriesMoved;
        std::set<EntryIdentifier> entriesRemoved;
        std::set<int32_t> playlistsAdded;
        std::set<int32_t> playlistsChanged;
        std::set<int32_t> playlistsRemoved;
        std::set<MediaAddress> slotsAdded;
        std::set<MediaAddress> slotsChanged;
        std::set<MediaAddress> slotsRemoved;
    };

    static LibraryChanges parsePatch(const Patch& patch);
    // Adds the move of one playlist entry within its playlist; a move that does not read as
    // one is logged and left out.
    static void handleMoveOperation(const PatchOp& op, LibraryChanges& changes);
};

} // namespace tessarine

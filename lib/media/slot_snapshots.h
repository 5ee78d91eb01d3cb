#pragma once
// The JSON of some slots taken before a change, and the patch of that change made from them
// alone: the same operations as Patch::diff of the whole library's JSON before and after,
// when nothing but those slots changed, without printing the whole library twice.
#include "glimvane/core/json.h"
#include "glimvane/media/collection_library.h"
#include "glimvane/media/media_address.h"
#include "glimvane/media/media_slot.h"

#include <optional>
#include <string>
#include <vector>

namespace tessarine {

class Patch;

class SlotSnapshots {
public:
    // Around the change of one slot: before() keeps a copy of the slot at the address, when
    // there is one that the library's JSON shows (one with a URL); after() keeps its JSON when
    // the change made it differ. Unchanged slots cost a copy, not two printings.
    void before(const CollectionLibrary& collections, const MediaAddress& address);
    void after(const CollectionLibrary& collections);
    // Appends the operations of every kept slot that changed, in the order of the library's
    // JSON. Like Patch::diff, a key that a path cannot carry is logged and gives false with
    // out left without operations.
    bool diff(const CollectionLibrary& collections, Patch& out);

private:
    struct Snapshot {
        std::string collectionKey;
        std::string slotKey;
        MediaAddress address;
        Json before;
    };
    std::vector<Snapshot> snapshots_;
    std::optional<MediaSlot> pending_;
    MediaAddress pendingAddress_;
};

} // namespace tessarine

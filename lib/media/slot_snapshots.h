#pragma once
// The JSON of some slots taken before a change, and the patch of that change made from them
// alone: the same operations as Patch::diff of the whole library's JSON before and after,
// when nothing but those slots changed, without printing the whole library twice.
#include "glimvane/core/json.h"
#include "glimvane/media/collection_library.h"
#include "glimvane/media/media_address.h"

#include <string>
#include <vector>

namespace tessarine {

class Patch;

class SlotSnapshots {
public:
    // Keeps the JSON of the slots at these addresses that there are and that the library's
    // JSON shows (those with a URL); an address kept already keeps its first snapshot.
    void take(const CollectionLibrary& collections, const std::vector<MediaAddress>& addresses);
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
};

} // namespace tessarine

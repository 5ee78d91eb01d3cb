/*
 * Turns slot changes into patch operations in two stages. Each change is bracketed by before() and
 * after(), and there is a single pending copy, so one bracket must close before the next opens. A
 * copy that no longer equals its slot joins the list as JSON. Later diff() compares the oldest
 * JSON of each slot with the slot as it stands then, and a successful run empties the list for the
 * next round.
 */
#include "media/slot_snapshots.h"

#include "glimvane/core/patch.h"
#include "glimvane/core/path.h"

#include <algorithm>

namespace tessarine {

namespace {

// Looked up without the range checks (and their warnings) of the library's finders.
const MediaSlot* slotAt(const CollectionLibrary& collections, const MediaAddress& address) {
    const auto collection = collections.getCollections().find(address.collection);
    if (collection == collections.getCollections().end())
        return nullptr;
    const auto slot = collection->second.slots.find(address.slot);
    return slot == collection->second.slots.end() ? nullptr : &slot->second;
}

} // namespace

void SlotSnapshots::before(const CollectionLibrary& collections, const MediaAddress& address) {
    // Cleared before the early return, or after() would compare a slot left over from an earlier
    // bracket.
    pending_.reset();
    const MediaSlot* slot = slotAt(collections, address);
    if (slot == nullptr || slot->getUrl().empty())
        return;
    pending_ = *slot;
    pendingAddress_ = address;
}

void SlotSnapshots::after(const CollectionLibrary& collections) {
    if (!pending_)
        return;
    // Looked up afresh, because the change may have removed the slot; a missing one counts as
    // changed.
    const MediaSlot* slot = slotAt(collections, pendingAddress_);
    // Equal slots print equal JSON; a slot that differs may still print the same.
    if (slot == nullptr || !(*slot == *pending_))
        snapshots_.push_back({std::to_string(pendingAddress_.collection), std::to_string(pendingAddress_.slot),
                              pendingAddress_, pending_->toJson()});
    pending_.reset();
}

bool SlotSnapshots::diff(const CollectionLibrary& collections, Patch& out) {
    // The library's JSON sorts collections and slots by their keys as text.
    std::stable_sort(snapshots_.begin(), snapshots_.end(), [](const Snapshot& a, const Snapshot& b) {
        // Compared as text, "10" comes before "2".
        return a.collectionKey != b.collectionKey ? a.collectionKey < b.collectionKey : a.slotKey < b.slotKey;
    });
    const std::size_t start = out.ops.size();
    for (std::size_t i = 0; i < snapshots_.size(); ++i) {
        const Snapshot& snapshot = snapshots_[i];
        // A slot changed twice has two snapshots, and the stable sort keeps the older one first.
        // For A to B to C the list holds A and B: A is compared with C, and B is skipped, as it
        // would tell part of the change again.
        if (i > 0 && snapshots_[i - 1].collectionKey == snapshot.collectionKey &&
            snapshots_[i - 1].slotKey == snapshot.slotKey)
            continue;
        const MediaSlot* slot = slotAt(collections, snapshot.address);
        if (slot == nullptr || slot->getUrl().empty())
            continue;
        const Path at("/collections/" + snapshot.collectionKey + "/slots/" + snapshot.slotKey);
        if (!Patch::diffRecurse(snapshot.before, slot->toJson(), at, out)) {
            // Takes back only what this call appended; operations that were in out before it stay.
            out.ops.erase(out.ops.begin() + static_cast<std::ptrdiff_t>(start), out.ops.end());
            return false;
        }
    }
    snapshots_.clear();
    return true;
}

} // namespace tessarine

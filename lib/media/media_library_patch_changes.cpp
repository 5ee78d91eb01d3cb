/*
 * Sums up a patch as the library items it adds, removes or changes, and makes slot events from
 * that summary. Each operation's path is reduced to the numbers and the entry address it names,
 * and the operation is then filed by its kind. Only the patch is read; no library is consulted, so
 * an item recorded here need not exist.
 */
#include "glimvane/media/media_library_utils.h"

#include "glimvane/core/patch.h"
#include "glimvane/media/media_library_events.h"

#include <optional>
#include <string_view>

namespace tessarine {

namespace {

// The numbers an operation path names, each from the element after its keyword; a later
// keyword of the same kind overwrites an earlier one.
struct NamedItems {
    // Empty means that the path named none; 0 is a valid number and could not mark that. For the
    // entry, isValid() plays this part.
    std::optional<int32_t> playlist;
    std::optional<int32_t> collection;
    std::optional<int32_t> slot;
    EntryAddress entry;
};

NamedItems readNamedItems(const Path& path) {
    NamedItems items;
    std::string_view previous;
    // In /collections/3/slots/5/name, 3 follows "collections" and 5 follows "slots", so both are
    // kept; "name" follows "5", which is no keyword, and is ignored.
    for (const PathElement& element : path) {
        long long number = 0;
        if (previous == "entries") {
            // A text that does not read keeps the address found so far.
            items.entry.parseString(element.text);
        } else if (element.parseIndex(&number)) {
            // Keeps the low 32 bits, so 4294967299 is read as 3.
            const auto low = static_cast<int32_t>(static_cast<uint32_t>(number));
            if (previous == "collections")
                items.collection = low;
            else if (previous == "slots")
                items.slot = low;
            else if (previous == "playlists")
                items.playlist = low;
        }
        previous = element.text;
    }
    return items;
}

void recordPlaylistOperation(MediaLibraryUtils::DiffChanges& changes, PatchOpType op,
                             int32_t playlist, const EntryAddress& entry) {
    // The playlist sets take unsigned numbers, so playlist -1 is filed as 4294967295, while the
    // entry identifier below receives the signed number.
    const auto number = static_cast<uint32_t>(playlist);
    if (entry.isValid()) {
        const EntryIdentifier id(playlist, entry);
        switch (op) {
        case PatchOpType::add: changes.entriesAdded.insert(id); break;
        case PatchOpType::remove: changes.entriesRemoved.insert(id); break;
        // Replacing an entry also marks its playlist as changed; adding or removing one records
        // the entry alone.
        case PatchOpType::replace:
            changes.playlistsChanged.insert(number);
            changes.entriesChanged.insert(id);
            break;
        default: break;
        }
        return;
    }
    switch (op) {
    case PatchOpType::add: changes.playlistsAdded.insert(number); break;
    case PatchOpType::remove: changes.playlistsRemoved.insert(number); break;
    case PatchOpType::replace: changes.playlistsChanged.insert(number); break;
    default: break;
    }
}

void recordSlotOperation(MediaLibraryUtils::DiffChanges& changes, const PatchOp& op,
                         MediaAddress slot) {
    const auto collection = static_cast<uint32_t>(slot.collection);
    // /collections/3/slots/5 has four elements and names the slot itself; a fifth, as in
    // /collections/3/slots/5/name, lies inside it. There even an add or remove is a change of the
    // slot, not its arrival or departure.
    const bool insideSlot = op.path.end() - op.path.begin() >= 5;
    if (insideSlot) {
        changes.slotsChanged.insert(slot);
        if (op.op == PatchOpType::replace)
            changes.collectionsChanged.insert(collection);
        return;
    }
    switch (op.op) {
    case PatchOpType::add: changes.slotsAdded.insert(slot); break;
    case PatchOpType::remove: changes.slotsRemoved.insert(slot); break;
    case PatchOpType::replace:
        changes.collectionsChanged.insert(collection);
        changes.slotsChanged.insert(slot);
        break;
    default: break;
    }
}

} // namespace

MediaLibraryUtils::DiffChanges MediaLibraryUtils::parseChangesFromPatch(const Patch& patch) {
    // Records only accumulate: a slot added and later removed by the same patch is found in both
    // sets.
    DiffChanges changes;
    for (const PatchOp& op : patch)
        parseChangesFromPatchOp(changes, op);
    return changes;
}

void MediaLibraryUtils::parseChangesFromPatchOp(DiffChanges& changes, const PatchOp& op) {
    const NamedItems items = readNamedItems(op.path);
    // The order decides: a playlist comes before a slot, and a slot before its collection. A
    // collection named without a slot is recorded only for a replace.
    if (items.playlist) {
        recordPlaylistOperation(changes, op.op, *items.playlist, items.entry);
    } else if (items.collection && items.slot) {
        recordSlotOperation(changes, op, MediaAddress{*items.collection, *items.slot});
    } else if (items.collection && op.op == PatchOpType::replace) {
        changes.collectionsChanged.insert(static_cast<uint32_t>(*items.collection));
    }
}

std::vector<std::shared_ptr<Event>> MediaLibraryUtils::createEventsFromPatch(const Patch& patch) {
    const DiffChanges changes = parseChangesFromPatch(patch);
    std::vector<std::shared_ptr<Event>> events;
    events.reserve(changes.slotsAdded.size() + changes.slotsChanged.size() +
                   changes.slotsRemoved.size());
    // Events come grouped by kind, not in patch order, and a slot held in two sets gets an event
    // from each. Playlist, entry and collection changes produce none here.
    for (const MediaAddress& slot : changes.slotsAdded)
        events.push_back(std::make_shared<SlotPopulatedEvent>(slot));
    for (const MediaAddress& slot : changes.slotsChanged)
        events.push_back(std::make_shared<SlotChangedEvent>(slot));
    for (const MediaAddress& slot : changes.slotsRemoved)
        events.push_back(std::make_shared<SlotClearedEvent>(slot));
    return events;
}

} // namespace tessarine

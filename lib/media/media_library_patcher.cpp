#include "glimvane/media/media_library_patcher.h"

#include "glimvane/core/patch.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_utils.h"
#include "glimvane/util/log.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

namespace tessarine {

namespace {

enum class Target { slot, collection, entry, playlist, cue, cueGroup, none };

// Tried in this order: a member before the object that holds it.
Target targetOf(const Path& path) {
    static const Path slotPattern("/collections/*/slots/**");
    static const Path collectionPattern("/collections/**");
    static const Path entryPattern("/playlists/*/entries/**");
    static const Path playlistPattern("/playlists/**");
    static const Path cuePattern("/cuegroups/*/cues/**");
    static const Path cueGroupPattern("/cuegroups/**");
    if (path.matches(slotPattern))
        return Target::slot;
    if (path.matches(collectionPattern))
        return Target::collection;
    if (path.matches(entryPattern))
        return Target::entry;
    if (path.matches(playlistPattern))
        return Target::playlist;
    if (path.matches(cuePattern))
        return Target::cue;
    if (path.matches(cueGroupPattern))
        return Target::cueGroup;
    return Target::none;
}

bool isEntryPath(const Path& path) {
    return targetOf(path) == Target::entry;
}

long elementCount(const Path& path) {
    return path.end() - path.begin();
}

std::string describe(const PatchOp& op) {
    return op.toJson().toString(false);
}

// One operation as its object, several as an array of them.
std::string describe(std::span<const PatchOp> ops) {
    if (ops.size() == 1)
        return describe(ops.front());
    JsonArray array;
    for (const PatchOp& op : ops)
        array.push_back(op.toJson());
    return Json(std::move(array)).toString(false);
}

int32_t invalidOperation(std::span<const PatchOp> ops) {
    TLOG_ERROR("INVALID PATCH OP: {}", describe(ops));
    return MediaLibraryPatcher::invalid;
}

int32_t invalidOperation(const PatchOp& op) {
    return invalidOperation(std::span(&op, 1));
}

// The entry address of path element 3; none when the path stops before it (/playlists/4/entries)
// or the element is no address.
std::optional<EntryAddress> entryAddressOf(const Path& path) {
    if (elementCount(path) < 4)
        return std::nullopt;
    const EntryAddress address(path.begin()[3].text);
    if (!address.isValid())
        return std::nullopt;
    return address;
}

// Elements of the path of the object a target names: /collections/3/slots/5 or /collections/3.
long objectPathLength(Target target) {
    return target == Target::slot || target == Target::entry || target == Target::cue ? 4 : 2;
}

// Whether the operation changes something inside the object its path names (or replaces the
// object as a whole), which goes to that object's own patch.
bool goesToTheObjectsPatch(const PatchOp& op, Target target) {
    if (target == Target::none)
        return false;
    const long length = objectPathLength(target);
    const long count = elementCount(op.path);
    if (count < length)
        return false;
    switch (op.op) {
    case PatchOpType::replace: return true;
    case PatchOpType::add: return length == 4 && count > length;
    case PatchOpType::remove: return count > length;
    default: return false;
    }
}

// The modify road: the operations, with the path of the object cut off theirs, go to the
// object's patch together, so that the object reads the result of all of them at once. (Read
// after each one, an object can lose what the next one relies on: a slot that is not playable
// while its media is missing writes isPlayable false whatever it was just told.)
template <class Item>
int32_t patchItem(Item* item, std::span<const PatchOp> ops, long objectLength) {
    if (!item)
        return MediaLibraryPatcher::notFound;
    Patch patch;
    patch.reserve(ops.size());
    for (const PatchOp& op : ops) {
        PatchOp inner = op;
        const long dropped = std::min(objectLength, elementCount(op.path));
        inner.path = Path(PathView(op.path.begin() + dropped, op.path.end()));
        patch.append(std::move(inner));
    }
    if (!item->patch(patch))
        return invalidOperation(ops);
    return MediaLibraryPatcher::applied;
}

int32_t modifySlotIn(CollectionLibrary& collections, int32_t collection, int32_t slot,
                     std::span<const PatchOp> ops) {
    return patchItem(MediaLibraryUtils::findSlot(collections, collection, slot), ops, 4);
}

int32_t modifyEntryIn(PlaylistLibrary& playlists, int32_t playlist, std::span<const PatchOp> ops) {
    const std::optional<EntryAddress> address = entryAddressOf(ops.front().path);
    if (!address)
        return invalidOperation(ops);
    return patchItem(MediaLibraryUtils::findPlaylistEntry(playlists, playlist, *address), ops, 4);
}

int32_t modifyCueIn(CueLibrary& cueGroups, int32_t cueGroup, int32_t cue, std::span<const PatchOp> ops) {
    return patchItem(MediaLibraryUtils::findCue(cueGroups, cueGroup, cue), ops, 4);
}

// The modify road of a run of operations on one object; first and second are the indices read
// from the path of the first of them.
int32_t modifyObject(MediaLibrary& library, Target target, int32_t first, int32_t second,
                     std::span<const PatchOp> ops) {
    switch (target) {
    case Target::slot: return modifySlotIn(library.collections, first, second, ops);
    case Target::collection: return patchItem(library.collections.find(first), ops, 2);
    case Target::entry: return modifyEntryIn(library.playlists, first, ops);
    case Target::playlist: return patchItem(library.playlists.find(first), ops, 2);
    case Target::cue: return modifyCueIn(library.cueGroups, first, second, ops);
    case Target::cueGroup: return patchItem(library.cueGroups.find(first), ops, 2);
    case Target::none: break;
    }
    return invalidOperation(ops);
}

bool isDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole object read from the operation's value, stored by store (which answers whether the
// library took it).
template <class Item, class Store>
int32_t addItem(const PatchOp& op, Store&& store) {
    Item item;
    if (!item.parseJson(op.value))
        return invalidOperation(op);
    return store(std::move(item)) ? MediaLibraryPatcher::applied : MediaLibraryPatcher::notFound;
}

// A collection, playlist or cue group added at the number of its path. An add below one
// (/playlists/4/name) would otherwise be read as a whole new object at that number and replace
// the one there.
template <class Item, class Store>
int32_t addNumberedObject(const PatchOp& op, Store&& store) {
    if (elementCount(op.path) != 2)
        return invalidOperation(op);
    return addItem<Item>(op, std::forward<Store>(store));
}

} // namespace

MediaLibraryPatcher::MediaLibraryPatcher() = default;

MediaLibraryPatcher::~MediaLibraryPatcher() = default;

int32_t MediaLibraryPatcher::patch(MediaLibrary& library, const Patch& patch) {
    const std::vector<PatchOp>& ops = patch.ops;
    m_appliedCount = 0;
    for (size_t at = 0; at < ops.size();) {
        const PatchOp& op = ops[at];
        size_t next = at + 1;
        if (!parsePath(op.path)) {
            TLOG_WARNING("Skipped patch op, its path names no library item: {}", describe(op));
            at = next;
            m_appliedCount = at;
            continue;
        }
        int32_t result = applied;
        const Target target = targetOf(op.path);
        if (goesToTheObjectsPatch(op, target)) {
            // The operations that follow on the same object go with this one.
            const long length = objectPathLength(target);
            const auto sameObject = [&](const PatchOp& other) {
                return goesToTheObjectsPatch(other, targetOf(other.path)) &&
                       elementCount(other.path) >= length &&
                       std::equal(op.path.begin(), op.path.begin() + length, other.path.begin());
            };
            while (next < ops.size() && sameObject(ops[next]))
                ++next;
            result = modifyObject(library, target, m_firstIndex, m_secondIndex,
                                  std::span(&ops[at], next - at));
        } else {
            switch (op.op) {
            case PatchOpType::add: result = handlePatchAdd(library, op); break;
            case PatchOpType::replace: result = handlePatchModify(library, op); break;
            case PatchOpType::remove: result = handlePatchRemove(library, op); break;
            case PatchOpType::move: result = handlePatchMove(library, op); break;
            default: TLOG_ERROR("Non supported patch op"); return invalid;
            }
        }
        if (result == notFound)
            TLOG_ERROR("Patch op names a missing library item or was refused: {}", describe(op));
        if (result != applied)
            return result;
        at = next;
        m_appliedCount = at;
    }
    return applied;
}

bool MediaLibraryPatcher::parsePath(const Path& path) {
    m_firstIndex = 0;
    m_secondIndex = 0;
    const long count = elementCount(path);
    if (count < 2)
        return false;
    const PathElement* elements = path.begin();
    m_firstIndex = getIndex(elements[1].text);
    if (m_firstIndex == 0 && elements[1].text != "0")
        return false;
    if (count < 4)
        return true;
    const std::string& kind = elements[0].text;
    const std::string& member = elements[2].text;
    if ((kind == "collections" && member == "slots") || (kind == "cuegroups" && member == "cues")) {
        m_secondIndex = getIndex(elements[3].text);
        return m_secondIndex != 0 || elements[3].text == "0";
    }
    if (kind == "playlists" && member == "entries")
        return entryAddressOf(path).has_value();
    return true;
}

std::optional<int32_t> MediaLibraryPatcher::readItemNumber(std::string_view element) {
    // A minus sign is allowed: library files may hold playlists with negative numbers.
    const std::string_view digits = element.starts_with('-') ? element.substr(1) : element;
    if (!isDigits(digits))
        return std::nullopt;
    int32_t value = 0;
    if (std::from_chars(element.data(), element.data() + element.size(), value).ec != std::errc())
        return std::nullopt;
    return value;
}

int32_t MediaLibraryPatcher::getIndex(const std::string& element) const {
    if (const std::optional<int32_t> number = readItemNumber(element))
        return *number;
    if (isDigits(element.starts_with('-') ? std::string_view(element).substr(1) : element))
        TLOG_ERROR("Path index out of range: {}", element);
    else
        TLOG_ERROR("Invalid path index: {}", element);
    return 0;
}

int32_t MediaLibraryPatcher::handlePatchAdd(MediaLibrary& library, const PatchOp& op) const {
    const bool whole = elementCount(op.path) == 4;
    switch (targetOf(op.path)) {
    case Target::slot:
        return whole ? addSlot(library.collections, op) : modifySlot(library.collections, op);
    case Target::collection: return addCollection(library.collections, op);
    case Target::entry:
        return whole ? addPlaylistEntry(library.playlists, op)
                     : modifyPlaylistEntry(library.playlists, op);
    case Target::playlist: return addPlaylist(library.playlists, op);
    case Target::cue: return whole ? addCue(library.cueGroups, op) : modifyCue(library.cueGroups, op);
    case Target::cueGroup: return addCueGroup(library.cueGroups, op);
    case Target::none: break;
    }
    return invalidOperation(op);
}

int32_t MediaLibraryPatcher::handlePatchModify(MediaLibrary& library, const PatchOp& op) const {
    switch (targetOf(op.path)) {
    case Target::slot: return modifySlot(library.collections, op);
    case Target::collection: return modifyCollection(library.collections, op);
    case Target::entry: return modifyPlaylistEntry(library.playlists, op);
    case Target::playlist: return modifyPlaylist(library.playlists, op);
    case Target::cue: return modifyCue(library.cueGroups, op);
    case Target::cueGroup: return modifyCueGroup(library.cueGroups, op);
    case Target::none: break;
    }
    return invalidOperation(op);
}

int32_t MediaLibraryPatcher::handlePatchRemove(MediaLibrary& library, const PatchOp& op) const {
    const long count = elementCount(op.path);
    switch (targetOf(op.path)) {
    case Target::slot:
        return count == 4 ? removeSlot(library.collections, op) : modifySlot(library.collections, op);
    case Target::collection:
        return count == 2 ? removeCollection(library.collections)
                          : modifyCollection(library.collections, op);
    case Target::entry:
        return count == 4 ? removePlaylistEntry(library.playlists, op)
                          : modifyPlaylistEntry(library.playlists, op);
    case Target::playlist:
        return count == 2 ? removePlaylist(library.playlists) : modifyPlaylist(library.playlists, op);
    case Target::cue:
        return count == 4 ? removeCue(library.cueGroups, op) : modifyCue(library.cueGroups, op);
    case Target::cueGroup:
        return count == 2 ? removeCueGroup(library.cueGroups) : modifyCueGroup(library.cueGroups, op);
    case Target::none: break;
    }
    return invalidOperation(op);
}

int32_t MediaLibraryPatcher::handlePatchMove(MediaLibrary& library, const PatchOp& op) const {
    if (!isEntryPath(op.path) || !isEntryPath(op.from))
        return invalidOperation(op);
    return movePlaylistEntry(library.playlists, op);
}

int32_t MediaLibraryPatcher::addCollection(CollectionLibrary& collections, const PatchOp& op) const {
    return addNumberedObject<MediaCollection>(op, [&](MediaCollection collection) {
        return collections.insert(m_firstIndex, std::move(collection));
    });
}

int32_t MediaLibraryPatcher::modifyCollection(CollectionLibrary& collections, const PatchOp& op) const {
    return patchItem(collections.find(m_firstIndex), std::span(&op, 1), 2);
}

int32_t MediaLibraryPatcher::removeCollection(CollectionLibrary& collections) const {
    return collections.remove(m_firstIndex) ? applied : notFound;
}

int32_t MediaLibraryPatcher::addSlot(CollectionLibrary& collections, const PatchOp& op) const {
    MediaCollection* collection = collections.find(m_firstIndex);
    if (!collection)
        return notFound;
    // An existing slot is replaced; an index outside the collection is refused.
    return addItem<MediaSlot>(op, [&](const MediaSlot& slot) {
        return collection->insertMediaSlot(m_secondIndex, slot, true);
    });
}

int32_t MediaLibraryPatcher::modifySlot(CollectionLibrary& collections, const PatchOp& op) const {
    return modifySlotIn(collections, m_firstIndex, m_secondIndex, std::span(&op, 1));
}

int32_t MediaLibraryPatcher::removeSlot(CollectionLibrary& collections, const PatchOp&) const {
    MediaCollection* collection = collections.find(m_firstIndex);
    if (!collection)
        return notFound;
    // Nothing to do when the slot is already empty.
    collection->removeMediaSlot(m_secondIndex);
    return applied;
}

int32_t MediaLibraryPatcher::addPlaylist(PlaylistLibrary& playlists, const PatchOp& op) const {
    // A taken number is given the new name and entries.
    return addNumberedObject<Playlist>(op, [&](Playlist playlist) {
        playlists.insert(m_firstIndex, std::move(playlist));
        return true;
    });
}

int32_t MediaLibraryPatcher::modifyPlaylist(PlaylistLibrary& playlists, const PatchOp& op) const {
    return patchItem(playlists.find(m_firstIndex), std::span(&op, 1), 2);
}

int32_t MediaLibraryPatcher::removePlaylist(PlaylistLibrary& playlists) const {
    return playlists.remove(m_firstIndex) ? applied : notFound;
}

int32_t MediaLibraryPatcher::addPlaylistEntry(PlaylistLibrary& playlists, const PatchOp& op) const {
    Playlist* playlist = playlists.find(m_firstIndex);
    if (!playlist)
        return notFound;
    const std::optional<EntryAddress> address = entryAddressOf(op.path);
    if (!address)
        return invalidOperation(op);
    // A taken address keeps its entry and refuses the new one.
    return addItem<PlaylistEntry>(op, [&](const PlaylistEntry& entry) {
        return playlist->addEntry(*address, entry);
    });
}

int32_t MediaLibraryPatcher::modifyPlaylistEntry(PlaylistLibrary& playlists, const PatchOp& op) const {
    return modifyEntryIn(playlists, m_firstIndex, std::span(&op, 1));
}

int32_t MediaLibraryPatcher::removePlaylistEntry(PlaylistLibrary& playlists, const PatchOp& op) const {
    Playlist* playlist = playlists.find(m_firstIndex);
    if (!playlist)
        return notFound;
    const std::optional<EntryAddress> address = entryAddressOf(op.path);
    if (!address)
        return invalidOperation(op);
    // Nothing to do when the address is already free.
    playlist->removeEntry(*address);
    return applied;
}

int32_t MediaLibraryPatcher::movePlaylistEntry(PlaylistLibrary& playlists, const PatchOp& op) const {
    Playlist* playlist = playlists.find(m_firstIndex);
    if (!playlist)
        return notFound;
    // Only whole entries move, and only within their playlist; a move of something inside an
    // entry (/playlists/1/entries/2.0/mediaUrl) is no renumbering.
    if (elementCount(op.path) != 4 || elementCount(op.from) != 4)
        return invalidOperation(op);
    const std::optional<EntryAddress> target = entryAddressOf(op.path);
    if (!target || getIndex(op.from.begin()[1].text) != m_firstIndex)
        return invalidOperation(op);
    const std::optional<EntryAddress> source = entryAddressOf(op.from);
    if (!source)
        return invalidOperation(op);
    // The playlist logs why it refuses (no entry at the source, the target taken).
    return playlist->moveEntry(*source, *target) ? applied : notFound;
}

int32_t MediaLibraryPatcher::addCueGroup(CueLibrary& cueGroups, const PatchOp& op) const {
    return addNumberedObject<CueGroup>(op, [&](CueGroup group) {
        return cueGroups.insert(m_firstIndex, std::move(group));
    });
}

int32_t MediaLibraryPatcher::modifyCueGroup(CueLibrary& cueGroups, const PatchOp& op) const {
    return patchItem(cueGroups.find(m_firstIndex), std::span(&op, 1), 2);
}

int32_t MediaLibraryPatcher::removeCueGroup(CueLibrary& cueGroups) const {
    return cueGroups.remove(m_firstIndex) ? applied : notFound;
}

int32_t MediaLibraryPatcher::addCue(CueLibrary& cueGroups, const PatchOp& op) const {
    CueGroup* group = cueGroups.find(m_firstIndex);
    if (!group)
        return notFound;
    return addItem<Cue>(op, [&](const Cue& cue) { return group->addCue(m_secondIndex, cue); });
}

int32_t MediaLibraryPatcher::modifyCue(CueLibrary& cueGroups, const PatchOp& op) const {
    return modifyCueIn(cueGroups, m_firstIndex, m_secondIndex, std::span(&op, 1));
}

int32_t MediaLibraryPatcher::removeCue(CueLibrary& cueGroups, const PatchOp&) const {
    CueGroup* group = cueGroups.find(m_firstIndex);
    if (!group)
        return notFound;
    // Nothing to do when there is no such cue.
    group->removeCue(m_secondIndex);
    return applied;
}

} // namespace tessarine

#pragma once
// Applies a library patch (paths under /collections, /playlists and /cuegroups) to a media
// library: the road by which a replica follows the server without being rebuilt. Each add,
// replace, remove or move goes to the collection, slot, playlist, entry, cue group or cue its
// path names; changes inside one of them go to that object's own patch.
#include "glimvane/core/object.h"
#include "glimvane/util/export.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessarine {

class CollectionLibrary;
class CueLibrary;
class MediaLibrary;
class Patch;
class PatchOp;
class Path;
class PlaylistLibrary;

class GLIM_EXPORT MediaLibraryPatcher : public Object {
public:
    // Result codes of patch and of every handler.
    // The operation was applied, or nothing was to be done.
    static constexpr int32_t applied = 0;
    // The item the path names does not exist, or its library refused the insertion, removal
    // or move.
    static constexpr int32_t notFound = 1;
    // An unsupported kind, a path under no library item, a value that does not read as the
    // target or a change the target cannot take.
    static constexpr int32_t invalid = 2;

    MediaLibraryPatcher();
    ~MediaLibraryPatcher() override;

    // Applies the operations in order and stops at the first that fails, whose code it gives;
    // what was applied before stays. Consecutive changes inside one object (a slot, entry,
    // cue, or a collection, playlist or cue group itself) reach its patch together and are
    // applied all or none, as the object reads their joint result. An operation whose path
    // names no library item is logged and skipped. Takes no lock and tells no listener: that
    // is the caller's part. The indices of the operation being applied live in the object, so
    // one object serves one call at a time.
    int32_t patch(MediaLibrary& library, const Patch& patch);
    // How many leading operations of the last patch were applied (or skipped): all of them
    // after a success, those before the failed one otherwise. A caller that tells others of
    // a refused patch tells them these, so that they can stay equal to the library.
    size_t appliedCount() const { return m_appliedCount; }

    // Reads the collection, playlist or cue group number and the slot index or cue id of a
    // path into this object; false when the path names no item.
    bool parsePath(const Path& path);
    // The item number of a path element (a collection, playlist or cue group number, a slot
    // index or a cue id): decimal digits with an optional minus sign and nothing else ("007"
    // is 7, "-7" is -7), within 32 bits; none for any other text ("7x", "+7", " 7", "7.", "-").
    // Whoever reads the numbers of a patch's paths reads them with this, so that the items a
    // refused patch is rolled back on and the items a change report names are those the
    // patcher changed.
    static std::optional<int32_t> readItemNumber(std::string_view element);
    // readItemNumber, or 0, logged, when the element is no item number.
    int32_t getIndex(const std::string& element) const;

    // The road of one operation of each kind, after parsePath of its path.
    int32_t handlePatchAdd(MediaLibrary& library, const PatchOp& op) const;
    int32_t handlePatchModify(MediaLibrary& library, const PatchOp& op) const;
    int32_t handlePatchRemove(MediaLibrary& library, const PatchOp& op) const;
    int32_t handlePatchMove(MediaLibrary& library, const PatchOp& op) const;

    int32_t addCollection(CollectionLibrary& collections, const PatchOp& op) const;
    int32_t modifyCollection(CollectionLibrary& collections, const PatchOp& op) const;
    int32_t removeCollection(CollectionLibrary& collections) const;
    int32_t addSlot(CollectionLibrary& collections, const PatchOp& op) const;
    int32_t modifySlot(CollectionLibrary& collections, const PatchOp& op) const;
    int32_t removeSlot(CollectionLibrary& collections, const PatchOp& op) const;

    int32_t addPlaylist(PlaylistLibrary& playlists, const PatchOp& op) const;
    int32_t modifyPlaylist(PlaylistLibrary& playlists, const PatchOp& op) const;
    int32_t removePlaylist(PlaylistLibrary& playlists) const;
    int32_t addPlaylistEntry(PlaylistLibrary& playlists, const PatchOp& op) const;
    int32_t modifyPlaylistEntry(PlaylistLibrary& playlists, const PatchOp& op) const;
    int32_t removePlaylistEntry(PlaylistLibrary& playlists, const PatchOp& op) const;
    int32_t movePlaylistEntry(PlaylistLibrary& playlists, const PatchOp& op) const;

    int32_t addCueGroup(CueLibrary& cueGroups, const PatchOp& op) const;
    int32_t modifyCueGroup(CueLibrary& cueGroups, const PatchOp& op) const;
    int32_t removeCueGroup(CueLibrary& cueGroups) const;
    int32_t addCue(CueLibrary& cueGroups, const PatchOp& op) const;
    int32_t modifyCue(CueLibrary& cueGroups, const PatchOp& op) const;
    int32_t removeCue(CueLibrary& cueGroups, const PatchOp& op) const;

private:
    // Collection, playlist or cue group number (path element 1).
    int32_t m_firstIndex = 0;
    // Slot index or cue id (path element 3).
    int32_t m_secondIndex = 0;
    // Leading operations of the last patch that were applied.
    size_t m_appliedCount = 0;
};

} // namespace tessarine

/*
 * Collects the playlist entries that a patch moves within their playlist. Operations other than
 * moves are passed over, and a move that cannot be used is logged and left out while the rest
 * still count.
 */
#include "glimvane/media/media_library_patch_parser.h"

#include "glimvane/core/patch.h"
#include "glimvane/media/media_library_path_utils.h"
#include "glimvane/util/log.h"

namespace tessarine {

namespace {

constexpr std::string_view entriesPattern = "/playlists/*/entries/**";

} // namespace

MediaLibraryPatchParser::LibraryChanges MediaLibraryPatchParser::parsePatch(const Patch& patch) {
    LibraryChanges changes;
    for (const PatchOp& op : patch)
        if (op.op == PatchOpType::move)
            handleMoveOperation(op, changes);
    return changes;
}

void MediaLibraryPatchParser::handleMoveOperation(const PatchOp& op, LibraryChanges& changes) {
    // Moves of anything but entries are no concern of the entry followers.
    if (!op.path.matches(entriesPattern) || !op.from.matches(entriesPattern))
        return;
    // The pattern fixes only the shape of the path, so reading the playlist number and address can
    // still fail.
    const auto target = MediaLibraryPathUtils::fromPlaylistEntriesPath(op.path);
    if (!target) {
        TLOG_ERROR("Invalid target path for playlist entry move");
        return;
    }
    const auto source = MediaLibraryPathUtils::fromPlaylistEntriesPath(op.from);
    if (!source) {
        TLOG_ERROR("Invalid source path for playlist entry move");
        return;
    }
    if (target->playlist != source->playlist) {
        TLOG_ERROR("Moving playlist entries from playlist to another with patch not supported");
        return;
    }
    // The target address goes before the source: a move from /playlists/1/entries/2.0 to
    // /playlists/1/entries/5.0 is recorded as 1, 5.0, 2.0.
    changes.entriesMoved.emplace(static_cast<uint32_t>(target->playlist), target->address,
                                 source->address);
}

} // namespace tessarine

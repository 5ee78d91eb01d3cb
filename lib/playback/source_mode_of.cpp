/*
 * Playlists and their entries play in playlist mode; an identifier of any other kind counts as
 * single media.
 */
#include "glimvane/playback/source_mode_of.h"

namespace tessarine {

SourceMode idToSourceMode(const MediaItemIdentifier& id) {
    const bool playsAsPlaylist = std::holds_alternative<PlaylistIdentifier>(id) ||
                                 std::holds_alternative<EntryIdentifier>(id);
    return playsAsPlaylist ? SourceMode::playlist : SourceMode::media;
}

} // namespace tessarine

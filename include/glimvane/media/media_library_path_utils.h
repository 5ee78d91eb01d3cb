#pragma once
// The patch paths of media library items (/collections/3/slots/5, /playlists/2/entries/4.0,
// /cuegroups/1/cues/7): built from numbers and read back in one place, so that the writers and
// the readers of library patches agree on the forms.
#include "glimvane/media/media_address.h"
#include "glimvane/media/media_identifiers.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <optional>

namespace tessarine {

class Path;

class GLIM_EXPORT MediaLibraryPathUtils {
public:
    static Path toCollectionsPath(int collection);
    static Path toCollectionSlotsPath(int collection, int slot);
    static Path toCollectionSlotsPath(const MediaAddress& address);
    static Path toPlaylistsPath(int playlist);
    // The address always carries its minor part: /playlists/2/entries/3.0.
    static Path toPlaylistEntriesPath(int playlist, const EntryAddress& address);
    static Path toCuegroupsPath(int cueGroup);
    static Path toCuegroupCuesPath(int cueGroup, int cue);

    // The readers also accept a longer path below the object (/collections/3/slots/5/name is
    // slot 5 of collection 3); a path that names no object, or whose numbers do not read, gives
    // none. Numbers keep their low 32 bits.
    static std::optional<int32_t> fromCollectionsPath(const Path& path);
    // Both numbers greater than 0.
    static std::optional<MediaAddress> fromCollectionSlotsPath(const Path& path);
    static std::optional<int32_t> fromPlaylistsPath(const Path& path);
    // The address has neither part negative.
    static std::optional<EntryIdentifier> fromPlaylistEntriesPath(const Path& path);
    static std::optional<int32_t> fromCuegroupsPath(const Path& path);
    // Any sign.
    static std::optional<CueIdentifier> fromCuegroupCuesPath(const Path& path);
};

} // namespace tessarine

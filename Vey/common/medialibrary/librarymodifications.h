#pragma once
// What one change of the server's media library did, item by item: the value that the media
// library client reports after applying a change to its replica.
#include "glimvane/media/media_address.h"
#include "glimvane/media/media_identifiers.h"

#include <QtCore/QMetaType>

#include <cstdint>
#include <vector>

namespace tessarine {

enum class ModificationType { Added = 0, Changed = 1, Removed = 2 };

struct PlaylistModification {
    uint32_t playlist = 0;
    ModificationType type = ModificationType::Changed;
    bool operator==(const PlaylistModification&) const = default;
};

struct EntryModification {
    EntryIdentifier entry;
    ModificationType type = ModificationType::Changed;
    bool operator==(const EntryModification&) const = default;
};

struct CollectionModification {
    uint32_t collection = 0;
    ModificationType type = ModificationType::Changed;
    bool operator==(const CollectionModification&) const = default;
};

struct MediaModification {
    MediaAddress slot;
    ModificationType type = ModificationType::Changed;
    bool operator==(const MediaModification&) const = default;
};

struct CueGroupModification {
    long long cueGroup = 0;
    ModificationType type = ModificationType::Changed;
    bool operator==(const CueGroupModification&) const = default;
};

struct CueModification {
    long long cueGroup = 0;
    long long cue = 0;
    ModificationType type = ModificationType::Changed;
    bool operator==(const CueModification&) const = default;
};

struct LibraryModifications {
    std::vector<PlaylistModification> playlistModifications;
    std::vector<EntryModification> entryModifications;
    std::vector<CollectionModification> collectionModifications;
    std::vector<MediaModification> mediaModifications;
    std::vector<CueGroupModification> cueGroupModifications;
    std::vector<CueModification> cueModifications;

    bool empty() const {
        return playlistModifications.empty() && entryModifications.empty() &&
               collectionModifications.empty() && mediaModifications.empty() &&
               cueGroupModifications.empty() && cueModifications.empty();
    }
};

// The collections half of one change, as the media library provider takes and reports it.
struct CollectionLibraryModifications {
    std::vector<CollectionModification> collectionModifications;
    std::vector<MediaModification> mediaModifications;
    bool operator==(const CollectionLibraryModifications&) const = default;
};

// The playlists half of one change, as the playlist provider reports it.
struct PlaylistLibraryModifications {
    std::vector<PlaylistModification> playlistModifications;
    std::vector<EntryModification> entryModifications;
    bool operator==(const PlaylistLibraryModifications&) const = default;
};

} // namespace tessarine

Q_DECLARE_METATYPE(tessarine::LibraryModifications)
Q_DECLARE_METATYPE(tessarine::CollectionLibraryModifications)
Q_DECLARE_METATYPE(tessarine::PlaylistLibraryModifications)
Q_DECLARE_METATYPE(tessarine::EntryAddress)
Q_DECLARE_METATYPE(tessarine::MediaAddress)

#pragma once
// Small values that name media library items, and their core:// URLs:
//   core://playlists/4, core://playlists/4/entries/3.0, core://collections/2,
//   core://collections/2/slots/15, core://cuegroups/1, core://cuegroups/1/cues/7.
#include "glimvane/media/entry_address.h"
#include "glimvane/util/export.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tessarine {

class Path;

// Valid when the number is greater than 0.
struct GLIM_EXPORT PlaylistIdentifier {
    int32_t playlist = 0;

    std::optional<std::string> url() const;
    auto operator<=>(const PlaylistIdentifier&) const = default;
};

// Valid when the playlist number is greater than 0 and both address parts are 0 or greater.
struct GLIM_EXPORT EntryIdentifier {
    EntryIdentifier() = default;
    EntryIdentifier(int32_t playlist, EntryAddress address) : playlist(playlist), address(address) {}
    EntryIdentifier(int32_t playlist, int32_t major, int32_t minor)
        : playlist(playlist), address(major, minor) {}
    // Reads core://playlists/<n>/entries/<address>; anything else gives playlist 0 and address
    // (-1, -1).
    explicit EntryIdentifier(std::string_view url);

    std::optional<std::string> url() const;
    auto operator<=>(const EntryIdentifier&) const = default;

    int32_t playlist = 0;
    EntryAddress address;
};

// Valid when the index is greater than 0.
struct GLIM_EXPORT CollectionIdentifier {
    int32_t collection = 0;

    std::optional<std::string> url() const;
    auto operator<=>(const CollectionIdentifier&) const = default;
};

// Valid when both indices are greater than 0.
struct GLIM_EXPORT SlotIdentifier {
    int32_t collection = 0;
    int32_t slot = 0;

    std::optional<std::string> url() const;
    auto operator<=>(const SlotIdentifier&) const = default;
};

class GLIM_EXPORT CueGroupIdentifier {
public:
    explicit CueGroupIdentifier(int32_t cuegroup) : m_cuegroup(cuegroup) {}

    int32_t cuegroupIndex() const { return m_cuegroup; }
    // Always a URL, whatever the number.
    std::string url() const;
    auto operator<=>(const CueGroupIdentifier&) const = default;

    // core:/ followed by a path matching /cuegroups/* with a number above 0 that fits in
    // 32 bits; none otherwise.
    static std::optional<CueGroupIdentifier> fromUrl(std::string_view url);
    static std::optional<CueGroupIdentifier> fromPath(const Path& path);

private:
    int32_t m_cuegroup;
};

class GLIM_EXPORT CueIdentifier {
public:
    CueIdentifier(int32_t cuegroup, int32_t cue) : m_cuegroup(cuegroup), m_cue(cue) {}

    int32_t cuegroupIndex() const { return m_cuegroup; }
    int32_t cueIndex() const { return m_cue; }
    std::string url() const;
    auto operator<=>(const CueIdentifier&) const = default;

    // As for cue groups, with the path /cuegroups/*/cues/*.
    static std::optional<CueIdentifier> fromUrl(std::string_view url);
    static std::optional<CueIdentifier> fromPath(const Path& path);

private:
    int32_t m_cuegroup;
    int32_t m_cue;
};

// The items that hold or name media. Compares first by alternative, then by value.
using MediaItemIdentifier =
    std::variant<PlaylistIdentifier, EntryIdentifier, CollectionIdentifier, SlotIdentifier>;

// The URL of the identifier held; none when it is not valid.
GLIM_EXPORT std::optional<std::string> idToUrl(const MediaItemIdentifier& id);
// The first of playlist, entry, collection and slot whose exact URL form the text has; a
// PlaylistIdentifier of 0 (not valid) for any other text.
GLIM_EXPORT MediaItemIdentifier urlToId(std::string_view url);
GLIM_EXPORT bool isValid(const MediaItemIdentifier& id);

} // namespace tessarine

/*
 * Converts between the numbers of library objects and paths such as /collections/3/slots/7, in
 * both directions. The building functions share two helpers, one for an object and one for a
 * member inside it. The reading functions first match the path against a pattern, then take the
 * object's number from element 1 and the member from element 3, and give none when either step
 * fails.
 */
#include "glimvane/media/media_library_path_utils.h"

#include "glimvane/core/path.h"

#include <string_view>

namespace tessarine {

namespace {

// The patterns in the reading functions spell these names out again, so a changed name has to
// change there too, or built paths no longer read back.
constexpr std::string_view collections = "collections";
constexpr std::string_view slots = "slots";
constexpr std::string_view playlists = "playlists";
constexpr std::string_view entries = "entries";
constexpr std::string_view cuegroups = "cuegroups";
constexpr std::string_view cues = "cues";

Path twoElements(std::string_view name, int number) {
    return Path{PathElement(name), PathElement(number)};
}

// The member comes as a finished element because slots and cues are numbers while a playlist entry
// is text.
Path fourElements(std::string_view name, int number, std::string_view memberName,
                  PathElement member) {
    return Path{PathElement(name), PathElement(number), PathElement(memberName), std::move(member)};
}

// The number at index with its low 32 bits; none when the path is too short for it, so that
// /playlists or /playlists/2/entries name no object instead of being read past their end.
std::optional<int32_t> numberAt(const Path& path, int index) {
    long long value = 0;
    if (!path.parseIndexAt(index, value))
        return std::nullopt;
    // Going through unsigned keeps the low bits without a range check: 4294967298 gives 2, and
    // 4294967295 gives -1.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(value)));
}

// Zero and negative numbers are passed on to the caller; only the slot reader below filters them.
std::optional<int32_t> objectNumber(const Path& path, std::string_view pattern) {
    if (!path.matches(pattern))
        return std::nullopt;
    return numberAt(path, 1);
}

} // namespace

Path MediaLibraryPathUtils::toCollectionsPath(int collection) {
    return twoElements(collections, collection);
}

Path MediaLibraryPathUtils::toCollectionSlotsPath(int collection, int slot) {
    return fourElements(collections, collection, slots, PathElement(slot));
}

Path MediaLibraryPathUtils::toCollectionSlotsPath(const MediaAddress& address) {
    return toCollectionSlotsPath(address.collection, address.slot);
}

Path MediaLibraryPathUtils::toPlaylistsPath(int playlist) {
    return twoElements(playlists, playlist);
}

Path MediaLibraryPathUtils::toPlaylistEntriesPath(int playlist, const EntryAddress& address) {
    return fourElements(playlists, playlist, entries, PathElement(address.toString(true)));
}

Path MediaLibraryPathUtils::toCuegroupsPath(int cueGroup) {
    return twoElements(cuegroups, cueGroup);
}

Path MediaLibraryPathUtils::toCuegroupCuesPath(int cueGroup, int cue) {
    return fourElements(cuegroups, cueGroup, cues, PathElement(cue));
}

std::optional<int32_t> MediaLibraryPathUtils::fromCollectionsPath(const Path& path) {
    return objectNumber(path, "/collections/**");
}

std::optional<MediaAddress> MediaLibraryPathUtils::fromCollectionSlotsPath(const Path& path) {
    if (!path.matches("/collections/*/slots/**"))
        return std::nullopt;
    const auto collection = numberAt(path, 1);
    const auto slot = numberAt(path, 3);
    // Tested after the cut to 32 bits, so a slot written as 4294967295 arrives as -1 and gives
    // none.
    if (!collection || !slot || *collection <= 0 || *slot <= 0)
        return std::nullopt;
    return MediaAddress{*collection, *slot};
}

std::optional<int32_t> MediaLibraryPathUtils::fromPlaylistsPath(const Path& path) {
    return objectNumber(path, "/playlists/**");
}

std::optional<EntryIdentifier> MediaLibraryPathUtils::fromPlaylistEntriesPath(const Path& path) {
    if (!path.matches("/playlists/*/entries/**"))
        return std::nullopt;
    const auto playlist = numberAt(path, 1);
    // Element 3 is read directly below, without numberAt's length check, and /playlists/2/entries
    // has only three elements.
    if (!playlist || path.end() - path.begin() < 4)
        return std::nullopt;
    EntryAddress address;
    // Reads back the text that toPlaylistEntriesPath writes; an address that parses but isn't
    // valid also gives none.
    if (!address.parseString(path.begin()[3].text) || !address.isValid())
        return std::nullopt;
    return EntryIdentifier(*playlist, address);
}

std::optional<int32_t> MediaLibraryPathUtils::fromCuegroupsPath(const Path& path) {
    return objectNumber(path, "/cuegroups/**");
}

std::optional<CueIdentifier> MediaLibraryPathUtils::fromCuegroupCuesPath(const Path& path) {
    if (!path.matches("/cuegroups/*/cues/**"))
        return std::nullopt;
    const auto cueGroup = numberAt(path, 1);
    const auto cue = numberAt(path, 3);
    // Either number missing gives none, as for /cuegroups/4/cues, which has no element 3.
    if (!cueGroup || !cue)
        return std::nullopt;
    return CueIdentifier(*cueGroup, *cue);
}

} // namespace tessarine

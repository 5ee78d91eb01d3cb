#include "glimvane/media/media_identifiers.h"

#include "glimvane/core/path.h"

#include <fmt/format.h>

#include <charconv>
#include <limits>

namespace tessarine {

namespace {

constexpr std::string_view playlistsPrefix = "core://playlists/";
constexpr std::string_view entriesInfix = "/entries/";
constexpr std::string_view collectionsPrefix = "core://collections/";
constexpr std::string_view slotsInfix = "/slots/";
constexpr std::string_view corePrefix = "core:/";

// Optional minus, digits (leading zeros allowed), nothing else at the front; the rest of the
// text is handed back through rest.
std::optional<int32_t> readNumber(std::string_view text, std::string_view* rest) {
    int32_t value = 0;
    // from_chars takes no leading space or plus sign and reports a number beyond 32 bits as an
    // error, so 2147483648 is refused here, with rest left untouched.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc())
        return std::nullopt;
    *rest = text.substr(size_t(end - text.data()));
    return value;
}

// The whole text after prefix is one number above 0.
std::optional<int32_t> readSingleNumberUrl(std::string_view url, std::string_view prefix) {
    if (!url.starts_with(prefix))
        return std::nullopt;
    std::string_view rest;
    const auto number = readNumber(url.substr(prefix.size()), &rest);
    if (!number || !rest.empty() || *number <= 0)
        return std::nullopt;
    return number;
}

SlotIdentifier readSlotUrl(std::string_view url) {
    if (!url.starts_with(collectionsPrefix))
        return {};
    std::string_view rest;
    const auto collection = readNumber(url.substr(collectionsPrefix.size()), &rest);
    if (!collection || *collection < 1 || !rest.starts_with(slotsInfix))
        return {};
    // rest can be both source and target, because the view passed in is a copy made before
    // readNumber assigns it. A slot of 0 or below still passes here; urlToId turns it away.
    const auto slot = readNumber(rest.substr(slotsInfix.size()), &rest);
    if (!slot || !rest.empty())
        return {};
    return {*collection, *slot};
}

// A path element read as a number above 0 that fits the 32-bit identifiers.
std::optional<int32_t> readPositiveIndex(const Path& path, int index) {
    long long value = 0;
    // Checked while still 64 bits wide: the cast below would otherwise change a larger number into
    // a different identifier.
    if (!path.parseIndexAt(index, value) || value <= 0 ||
        value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<Path> corePath(std::string_view url) {
    if (!url.starts_with(corePrefix))
        return std::nullopt;
    Path path;
    if (!path.parseString(url.substr(corePrefix.size())))
        return std::nullopt;
    return path;
}

} // namespace

std::optional<std::string> PlaylistIdentifier::url() const {
    if (playlist <= 0)
        return std::nullopt;
    return fmt::format("core://playlists/{}", playlist);
}

EntryIdentifier::EntryIdentifier(std::string_view url) {
    if (!url.starts_with(playlistsPrefix))
        return;
    std::string_view rest;
    const auto number = readNumber(url.substr(playlistsPrefix.size()), &rest);
    if (!number || *number <= 0 || !rest.starts_with(entriesInfix))
        return;
    EntryAddress parsed;
    if (!parsed.parseString(rest.substr(entriesInfix.size())))
        return;
    // The members are set together at the very end, so a URL that fails anywhere leaves both at
    // their initial values.
    playlist = *number;
    address = parsed;
}

std::optional<std::string> EntryIdentifier::url() const {
    if (playlist <= 0 || !address.isValid())
        return std::nullopt;
    return fmt::format("core://playlists/{}/entries/{}.{}", playlist, address.major,
                       address.minor);
}

std::optional<std::string> CollectionIdentifier::url() const {
    if (collection <= 0)
        return std::nullopt;
    return fmt::format("core://collections/{}", collection);
}

std::optional<std::string> SlotIdentifier::url() const {
    if (collection <= 0 || slot <= 0)
        return std::nullopt;
    return fmt::format("core://collections/{}/slots/{}", collection, slot);
}

std::string CueGroupIdentifier::url() const {
    return fmt::format("core://cuegroups/{}", m_cuegroup);
}

std::optional<CueGroupIdentifier> CueGroupIdentifier::fromUrl(std::string_view url) {
    const auto path = corePath(url);
    return path ? fromPath(*path) : std::nullopt;
}

std::optional<CueGroupIdentifier> CueGroupIdentifier::fromPath(const Path& path) {
    if (!path.matches("/cuegroups/*"))
        return std::nullopt;
    // Elements count from 0: in "/cuegroups/4/cues/7" the group is element 1 and the cue element
    // 3.
    const auto group = readPositiveIndex(path, 1);
    return group ? std::optional(CueGroupIdentifier(*group)) : std::nullopt;
}

std::string CueIdentifier::url() const {
    return fmt::format("core://cuegroups/{}/cues/{}", m_cuegroup, m_cue);
}

std::optional<CueIdentifier> CueIdentifier::fromUrl(std::string_view url) {
    const auto path = corePath(url);
    return path ? fromPath(*path) : std::nullopt;
}

std::optional<CueIdentifier> CueIdentifier::fromPath(const Path& path) {
    if (!path.matches("/cuegroups/*/cues/*"))
        return std::nullopt;
    const auto group = readPositiveIndex(path, 1);
    const auto cue = readPositiveIndex(path, 3);
    if (!group || !cue)
        return std::nullopt;
    return CueIdentifier(*group, *cue);
}

std::optional<std::string> idToUrl(const MediaItemIdentifier& id) {
    // std::visit needs one return type for all alternatives, so an item type added to the variant
    // must also return an optional string from url().
    return std::visit([](const auto& item) { return item.url(); }, id);
}

MediaItemIdentifier urlToId(std::string_view url) {
    if (const auto playlist = readSingleNumberUrl(url, playlistsPrefix))
        return PlaylistIdentifier{*playlist};
    if (const EntryIdentifier entry(url); entry.playlist > 0 && entry.address.isValid())
        return entry;
    if (const auto collection = readSingleNumberUrl(url, collectionsPrefix))
        return CollectionIdentifier{*collection};
    if (const SlotIdentifier slot = readSlotUrl(url); slot.collection > 0 && slot.slot > 0)
        return slot;
    return PlaylistIdentifier{0};
}

bool isValid(const MediaItemIdentifier& id) {
    return idToUrl(id).has_value();
}

} // namespace tessarine

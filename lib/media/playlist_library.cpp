/*
 * Keeps playlists under their numbers and looks them up by number or by a URL that identifies a
 * playlist entry. The finders return pointers into the map, null when there is no match, and the
 * library keeps ownership. Reading JSON builds a separate map and swaps it in at the end, so one
 * bad key or playlist leaves the old content whole.
 */
#include "glimvane/media/playlist_library.h"

#include "glimvane/core/json.h"
#include "glimvane/media/media_identifiers.h"
#include "glimvane/util/log.h"
#include "media/key_number.h"

#include <string>
#include <variant>

namespace tessarine {

Playlist* PlaylistLibrary::find(int number) {
    const auto found = m_playlists.find(number);
    return found == m_playlists.end() ? nullptr : &found->second;
}

const Playlist* PlaylistLibrary::find(int number) const {
    const auto found = m_playlists.find(number);
    return found == m_playlists.end() ? nullptr : &found->second;
}

Playlist* PlaylistLibrary::find(std::string_view url) {
    // A URL that stands for some other kind of media item holds another alternative of the variant
    // and gives null.
    const MediaItemIdentifier id = urlToId(url);
    const auto* entry = std::get_if<EntryIdentifier>(&id);
    return entry && isValid(id) ? find(entry->playlist) : nullptr;
}

const Playlist* PlaylistLibrary::find(std::string_view url) const {
    // The cast only shares the lookup: the other overload modifies nothing, and the result turns
    // const again on return.
    return const_cast<PlaylistLibrary*>(this)->find(url);
}

std::pair<PlaylistLibrary::Playlists::iterator, bool> PlaylistLibrary::insert(int number,
                                                                              Playlist playlist) {
    // When the number is taken, try_emplace leaves its argument unmoved, so playlist still has its
    // content for the assignment below. The flag returned is then false, meaning replaced.
    const auto [at, inserted] = m_playlists.try_emplace(number, std::move(playlist));
    if (!inserted)
        at->second = std::move(playlist);
    return {at, inserted};
}

bool PlaylistLibrary::move(int from, int to) {
    // Tested before the extraction, so that a refusal leaves the playlist in place. Moving an
    // existing playlist onto its own number, say 3 to 3, is refused too.
    if (m_playlists.contains(to)) {
        TLOG_WARNING("Playlist number {} already exists", to);
        return false;
    }
    auto node = m_playlists.extract(from);
    if (node.empty()) {
        TLOG_WARNING("Couldn't find playlist {}", from);
        return false;
    }
    // The node takes the playlist along under its new key without copying it, so pointers from
    // find() stay valid.
    node.key() = to;
    m_playlists.insert(std::move(node));
    return true;
}

Json PlaylistLibrary::toJson() const {
    JsonObject members;
    for (const auto& [number, playlist] : m_playlists)
        members.emplace(std::to_string(number), playlist.toJson());
    return Json(std::move(members));
}

bool PlaylistLibrary::parseJson(const Json& json) {
    if (json.type() != JSON_OBJECT)
        return false;
    Playlists read;
    for (const auto& [key, value] : json.asObject()) {
        std::string reason;
        const auto number = readKeyNumber(key, reason);
        Playlist playlist;
        if (!number || !playlist.parseJson(value)) {
            TLOG_ERROR("Failed to parse Playlist from JSON");
            return false;
        }
        // If two keys read as the same number, the first one met stays.
        read.try_emplace(*number, std::move(playlist));
    }
    m_playlists = std::move(read);
    return true;
}

} // namespace tessarine

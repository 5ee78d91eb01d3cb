#pragma once
// The library's playlists by number; any number is accepted.
#include "glimvane/media/playlist.h"
#include "glimvane/util/export.h"

#include <map>
#include <string_view>
#include <utility>

namespace tessarine {

class Json;

class GLIM_EXPORT PlaylistLibrary {
public:
    using Playlists = std::map<int, Playlist>;

    Playlist* find(int number);
    const Playlist* find(int number) const;
    // The playlist of an entry URL; null for every other URL, a playlist URL included.
    Playlist* find(std::string_view url);
    const Playlist* find(std::string_view url) const;
    bool has(int number) const { return m_playlists.contains(number); }
    // A taken number gets the given name and entries; the flag tells whether it was free.
    std::pair<Playlists::iterator, bool> insert(int number, Playlist playlist);
    // Refused with a WARNING when to is taken or from is missing.
    bool move(int from, int to);
    bool remove(int number) { return m_playlists.erase(number) > 0; }
    void clear() { m_playlists.clear(); }
    const Playlists& getPlaylists() const { return m_playlists; }

    Json toJson() const;
    // All or nothing; a value that is not an object is refused silently.
    bool parseJson(const Json& json);

private:
    Playlists m_playlists;
};

} // namespace tessarine

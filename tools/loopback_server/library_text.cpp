#include "library_text.h"

#include "glimvane/core/json.h"
#include "glimvane/media/media_library.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tessarine {

namespace {

// As CollectionLibrary::toJson() prints: an object keyed by the collection numbers in decimal,
// its members in the byte order of their keys, as every JSON object keeps them.
// With no room reserved (a first print), the room for the whole is guessed from the first
// collection's text: a long text grown step by step touches twice its size in fresh pages.
void appendCollections(const CollectionLibrary& collections, std::string& text) {
    std::vector<std::pair<std::string, const MediaCollection*>> members;
    members.reserve(collections.getCollections().size());
    for (const auto& [index, collection] : collections.getCollections())
        members.emplace_back(std::to_string(index), &collection);
    std::sort(members.begin(), members.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    text += '{';
    for (size_t at = 0; at < members.size(); ++at) {
        if (at != 0)
            text += ',';
        // Decimal digits need no escape.
        text += '"';
        text += members[at].first;
        text += "\":";
        text += members[at].second->toJson().toString(false);
        if (at == 0 && text.capacity() < text.size() * members.size())
            text.reserve(text.size() * members.size() + text.size() / 8);
    }
    text += '}';
}

} // namespace

std::string printLibraryText(const MediaLibrary& library, const std::string& member,
                             std::size_t sizeHint) {
    if (member == "playlists")
        return library.playlists.toJson().toString(false);
    if (member == "cuegroups")
        return library.cueGroups.toJson().toString(false);
    std::string text;
    text.reserve(sizeHint);
    if (member == "collections") {
        appendCollections(library.collections, text);
        return text;
    }
    // MediaLibrary::toJson()'s members, in the byte order of their names.
    text += "{\"collections\":";
    appendCollections(library.collections, text);
    text += ",\"cuegroups\":";
    text += library.cueGroups.toJson().toString(false);
    text += ",\"playlists\":";
    text += library.playlists.toJson().toString(false);
    text += '}';
    return text;
}

} // namespace tessarine

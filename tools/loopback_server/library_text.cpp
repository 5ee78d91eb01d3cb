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
void appendCollections(const CollectionLibrary& collections, std::string& text,
                       const CollectionText& collectionText) {
    struct Member {
        std::string key;
        long long number;
        const MediaCollection* collection;
    };
    std::vector<Member> members;
    members.reserve(collections.getCollections().size());
    for (const auto& [index, collection] : collections.getCollections())
        members.push_back({std::to_string(index), static_cast<long long>(index), &collection});
    std::sort(members.begin(), members.end(),
              [](const Member& a, const Member& b) { return a.key < b.key; });
    text += '{';
    for (size_t at = 0; at < members.size(); ++at) {
        if (at != 0)
            text += ',';
        // Decimal digits need no escape.
        text += '"';
        text += members[at].key;
        text += "\":";
        if (collectionText) {
            text += collectionText(members[at].number, *members[at].collection);
        } else {
            text += members[at].collection->toJson().toString(false);
        }
        if (at == 0 && text.capacity() < text.size() * members.size())
            text.reserve(text.size() * members.size() + text.size() / 8);
    }
    text += '}';
}

} // namespace

void printLibraryText(const MediaLibrary& library, const std::string& member, std::string& text,
                      const CollectionText& collectionText) {
    text.clear();
    if (member == "playlists") {
        text += library.playlists.toJson().toString(false);
        return;
    }
    if (member == "cuegroups") {
        text += library.cueGroups.toJson().toString(false);
        return;
    }
    if (member == "collections") {
        appendCollections(library.collections, text, collectionText);
        return;
    }
    // MediaLibrary::toJson()'s members, in the byte order of their names.
    text += "{\"collections\":";
    appendCollections(library.collections, text, collectionText);
    text += ",\"cuegroups\":";
    text += library.cueGroups.toJson().toString(false);
    text += ",\"playlists\":";
    text += library.playlists.toJson().toString(false);
    text += '}';
}

std::string printLibraryText(const MediaLibrary& library, const std::string& member,
                             std::size_t sizeHint) {
    std::string text;
    text.reserve(sizeHint);
    printLibraryText(library, member, text, {});
    return text;
}

} // namespace tessarine

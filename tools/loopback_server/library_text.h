#pragma once
// The compact JSON text of a media library, or of one of its members ("collections",
// "playlists", "cuegroups"; anything else is the whole library): the bytes that
// Json::toString(false) gives for MediaLibrary::toJson() or the member's toJson(), printed a
// collection at a time. The JSON document of a whole library of 65,025 slots takes some 400 MB
// and several times as long to build as the 60 MB of text it prints to.
#include <cstddef>
#include <functional>
#include <string>

namespace tessarine {

class MediaCollection;
class MediaLibrary;

// The text of one collection, given its number and the collection; a cache answers with the
// text it kept when the collection has not changed since.
using CollectionText = std::function<const std::string&(long long number, const MediaCollection&)>;

// The caller holds the library's mutex. sizeHint is room to reserve (the text's size last
// time), so that a long text is not grown step by step. text, when given, is where the text is
// written (cleared first; its room is kept); collectionText, when given, answers each
// collection's text.
std::string printLibraryText(const MediaLibrary& library, const std::string& member,
                             std::size_t sizeHint = 0);
void printLibraryText(const MediaLibrary& library, const std::string& member, std::string& text,
                      const CollectionText& collectionText);

} // namespace tessarine

#pragma once
// The compact JSON text of a media library, or of one of its members ("collections",
// "playlists", "cuegroups"; anything else is the whole library): the bytes that
// Json::toString(false) gives for MediaLibrary::toJson() or the member's toJson(), printed a
// collection at a time. The JSON document of a whole library of 65,025 slots takes some 400 MB
// and several times as long to build as the 60 MB of text it prints to.
#include <cstddef>
#include <string>

namespace tessarine {

class MediaLibrary;

// The caller holds the library's mutex. sizeHint is room to reserve (the text's size last
// time), so that a long text is not grown step by step.
std::string printLibraryText(const MediaLibrary& library, const std::string& member,
                             std::size_t sizeHint = 0);

} // namespace tessarine

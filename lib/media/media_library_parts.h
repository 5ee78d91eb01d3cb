#pragma once
// The members of a library document as MediaLibrary::parseJson reads them, some perhaps read
// already by the reader of library text.
#include "glimvane/media/media_library.h"

namespace tessarine {

struct MediaLibrary::ReadParts {
    // Null when the document has no such member.
    const Json* collections = nullptr;
    // Instead of collections: the member read already, which read well.
    CollectionLibrary* readCollections = nullptr;
    const Json* cueGroups = nullptr;
    const Json* playlists = nullptr;
};

} // namespace tessarine

#pragma once
// The names under which the server keeps the metadata (".meta") and thumbnail (".thumb") of a
// media file: derived from the media URL alone, so any component finds them without an index.
// Stored files depend on the exact text.
#include "glimvane/util/export.h"

#include <string>
#include <string_view>

namespace tessarine {

// The hash of the percent-decoded URL (so escaped and plain spellings share a name), then
// ".meta" or ".thumb"; no directory part.
GLIM_EXPORT std::string createMetadataFilenameForUrl(std::string_view url);
GLIM_EXPORT std::string createThumbnailFilenameForUrl(std::string_view url);

} // namespace tessarine

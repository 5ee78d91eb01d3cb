/*
 * Derives the names of a URL's metadata and thumbnail files from one hash. Decoding comes first,
 * so "a%20b" and "a b" share a name; only the suffix differs.
 */
#include "glimvane/media/sidecar_names.h"

#include "glimvane/util/tolvhash.h"
#include "glimvane/util/uriutils.h"

namespace tessarine {

namespace {

std::string sidecarName(std::string_view url, std::string_view suffix) {
    std::string name = tolvhash(URIUtils::uriDecode(url));
    name += suffix;
    return name;
}

} // namespace

std::string createMetadataFilenameForUrl(std::string_view url) {
    return sidecarName(url, ".meta");
}

std::string createThumbnailFilenameForUrl(std::string_view url) {
    return sidecarName(url, ".thumb");
}

} // namespace tessarine

#pragma once
// Conventions of media URLs: "file://" URLs relative to the media root, the rewriting of
// old stored media URLs, and percent-encoding of path segments.
#include <string>
#include <string_view>
#include <vector>

#include "glimvane/util/export.h"
#include "glimvane/util/uri.h"

namespace tessarine {

class GLIM_EXPORT URIUtils {
public:
    // A URL already (it has a scheme): unchanged. Otherwise a "file://" URL of the path
    // relative to root. A path whose ".." would climb out of root gives an empty URI.
    static URI filePathToUrl(std::string_view path, char const* root);
    // A URL of another scheme: unchanged. Otherwise the local path below root; empty when
    // the path's ".." would climb out of root.
    static std::string fileUrlToPath(std::string_view url, char const* root);
    // Old absolute media URLs to the current form relative to the media root.
    static std::string fixMediaUrl(std::string_view url);

    // Split at "/", empty pieces dropped, each piece encoded.
    static std::vector<std::string> pathSegments(std::string const& path);
    // Everything but ASCII letters, digits and - . _ ~ is encoded, "/" included.
    static std::string uriEncode(std::string_view text);
    static std::string uriEncodePath(std::vector<std::string> segments);
    // "%hh" escapes and "+" as a space; anything else, a broken escape included, is copied.
    static std::string uriDecode(std::string_view text);
    static bool trailingSlash(std::string const& text);
};

} // namespace tessarine

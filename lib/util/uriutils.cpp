#include "glimvane/util/uriutils.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "glimvane/util/log.h"
#include "util/nul_byte.h"

namespace tessarine {

namespace {

constexpr std::string_view kFileScheme = "file://";
constexpr std::string_view kOldMediaRoot = "file:///moravelle/media";

bool isAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isUnreserved(unsigned char c) {
    return isAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

bool isAllowedPathChar(unsigned char c) {
    // strchr also matches the terminator of its string, so NUL has to be excluded first. "?", "#"
    // and "%" are not in the set and get escaped in a path.
    return isUnreserved(c) || (c != '\0' && std::strchr("!$&'()*+,/:;=@", c) != nullptr);
}

int hexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The index must lie inside text. An escape cut short does not count: in "a%4" the "%" is at 1,
// and 1 + 2 < 3 is false.
bool isEscapeAt(std::string_view text, std::size_t at) {
    return text[at] == '%' && at + 2 < text.size() && hexValue(text[at + 1]) >= 0 &&
           hexValue(text[at + 2]) >= 0;
}

void appendEscaped(std::string& out, unsigned char c) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += '%';
    // The high half of the byte comes first: a space, 0x20, becomes "%20". Characters of several
    // UTF-8 bytes get one escape per byte.
    out += kDigits[c >> 4];
    out += kDigits[c & 0xF];
}

// The pieces are views into path and are valid only as long as its characters. "//a/./b/" gives
// "a" and "b"; ".." is kept for the caller to resolve.
std::vector<std::string_view> splitPath(std::string_view path) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        std::string_view const piece = path.substr(start, end - start);
        if (!piece.empty() && piece != ".") {
            pieces.push_back(piece);
        }
        start = end + 1;
    }
    return pieces;
}

// The root as whole, lexically resolved segments; it is configuration, so a ".." above its
// top simply stays at the top.
std::vector<std::string_view> rootSegments(char const* root) {
    std::vector<std::string_view> resolved;
    for (std::string_view piece : splitPath(root ? root : "")) {
        if (piece != "..") {
            resolved.push_back(piece);
        } else if (!resolved.empty()) {
            resolved.pop_back();
        }
    }
    return resolved;
}

// Has no trailing slash, because the relative part appended to it starts with one. Null, "" and
// "/" all give empty text, "/a/../b/" gives "/b", and "media/x" stays without a leading slash.
std::string rootText(char const* root) {
    std::string text;
    bool const relative = root && *root != '\0' && *root != '/';
    for (std::string_view piece : rootSegments(root)) {
        if (!text.empty() || !relative) {
            text += '/';
        }
        text += piece;
    }
    return text;
}

// The path relative to root, lexically resolved, as "/a/b" (a trailing "/" kept). A path
// that already names root by whole segments has it taken off first; any other path is read
// as relative to root. Null when a ".." would leave root: such a path names a file that is
// not the media's, whatever encoding it came in.
std::optional<std::string> relativeToRoot(std::string_view path, char const* root) {
    std::vector<std::string_view> const rootParts = rootSegments(root);
    std::vector<std::string_view> const parts = splitPath(path);
    std::size_t first = 0;
    // The size test must come first, since std::equal reads as many parts as the root has. With
    // root "/data/media", "/data/media/a.mp3" becomes "/a.mp3", but "/data/media2/a.mp3" keeps all
    // its segments.
    if (!rootParts.empty() && parts.size() >= rootParts.size() &&
        std::equal(rootParts.begin(), rootParts.end(), parts.begin())) {
        first = rootParts.size();
    }
    std::vector<std::string_view> resolved;
    // The root is taken off before ".." is resolved, so with root "/data/media" the path
    // "/data/media/../x" meets its ".." with nothing left to pop and is refused.
    for (std::size_t i = first; i < parts.size(); ++i) {
        if (parts[i] != "..") {
            resolved.push_back(parts[i]);
        } else if (resolved.empty()) {
            return std::nullopt;
        } else {
            resolved.pop_back();
        }
    }
    std::string relative;
    for (std::string_view piece : resolved) {
        relative += '/';
        relative += piece;
    }
    // A path that resolves to nothing, such as "" or "a/..", becomes "/".
    if (relative.empty() || (!path.empty() && path.back() == '/')) {
        relative += '/';
    }
    return relative;
}

} // namespace

URI URIUtils::filePathToUrl(std::string_view path, char const* root) {
    URI const given(path);
    // Text with a scheme already is a URL and comes back as given, neither resolved nor encoded.
    if (!given.getScheme().empty()) {
        return given;
    }
    if (holdsNulByte(path)) {
        TLOG_WARNING("Path holds a NUL byte: {:?}", path);
        return URI();
    }
    std::optional<std::string> const relative = relativeToRoot(path, root);
    if (!relative) {
        TLOG_WARNING("Path leaves the media root {}: {}", root ? root : "/", path);
        return URI();
    }
    return URI("file", "", *relative, "");
}

std::string URIUtils::fileUrlToPath(std::string_view url, char const* root) {
    URI const given(url);
    std::string const scheme = given.getScheme();
    // URLs of other schemes pass through unchanged. Text without a scheme is taken as a plain
    // path, so its escapes are not decoded.
    if (!scheme.empty() && scheme != "file") {
        return std::string(url);
    }
    // Decoded before resolving, so an escaped "%2e%2e" is a ".." like any other.
    std::string const path = scheme.empty() ? std::string(url) : given.getPath();
    // Tested after decoding, so "%00" in a file URL is refused like a raw NUL byte.
    if (holdsNulByte(path) || holdsNulByte(url)) {
        TLOG_WARNING("File URL holds a NUL byte: {:?}", url);
        return {};
    }
    std::optional<std::string> const relative = relativeToRoot(path, root);
    if (!relative) {
        TLOG_WARNING("File URL leaves the media root {}: {}", root ? root : "/", url);
        return {};
    }
    return rootText(root) + *relative;
}

std::string URIUtils::fixMediaUrl(std::string_view url) {
    std::string_view rest = url;
    // The old root only counts as a whole segment: "/moravelle/media2" is another folder.
    auto startsWithSegments = [](std::string_view text, std::string_view prefix) {
        return text.substr(0, prefix.size()) == prefix &&
               (text.size() == prefix.size() || text[prefix.size()] == '/');
    };
    if (startsWithSegments(rest, kOldMediaRoot)) {
        rest.remove_prefix(kOldMediaRoot.size());
        // Repetitions of the old root go too, so that fixing a fixed URL changes nothing:
        // otherwise every call would take off one more root.
        std::string_view const rootPath = kOldMediaRoot.substr(kFileScheme.size());
        while (startsWithSegments(rest, rootPath)) {
            rest.remove_prefix(rootPath.size());
        }
    } else if (rest.substr(0, kFileScheme.size()) == kFileScheme) {
        rest.remove_prefix(kFileScheme.size());
    }
    std::string result(kFileScheme);
    result.reserve(kFileScheme.size() + rest.size() * 3);
    for (std::size_t i = 0; i < rest.size(); ++i) {
        unsigned char const c = rest[i];
        if (isAllowedPathChar(c)) {
            result += char(c);
        } else if (isEscapeAt(rest, i)) {
            // An escape already present stays one: encoding its "%" would change the name.
            result.append(rest.substr(i, 3));
            // Skips the two hex digits; the loop's own increment passes the "%".
            i += 2;
        } else {
            // A "%" without two hex digits after it ends up here and becomes "%25".
            appendEscaped(result, c);
        }
    }
    return result;
}

std::vector<std::string> URIUtils::pathSegments(std::string const& path) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        // Empty pieces are dropped but "." and ".." stay, unlike in splitPath: "/a b//c/" gives
        // "a%20b" and "c".
        if (end > start) {
            segments.push_back(uriEncode(std::string_view(path).substr(start, end - start)));
        }
        start = end + 1;
    }
    return segments;
}

// Escapes "/" and "%" as well, so it suits single segments, and encoding twice turns "%20" into
// "%2520".
std::string URIUtils::uriEncode(std::string_view text) {
    std::string encoded;
    encoded.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if (isUnreserved(c)) {
            encoded += char(c);
        } else {
            appendEscaped(encoded, c);
        }
    }
    return encoded;
}

std::string URIUtils::uriEncodePath(std::vector<std::string> segments) {
    std::string joined;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) {
            joined += '/';
        }
        // A "/" inside a segment becomes "%2F", so the joining slashes remain the only separators.
        joined += uriEncode(segments[i]);
    }
    return joined;
}

std::string URIUtils::uriDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each escape is decoded once and its result is not read again: "%2541" gives "%41". An
        // incomplete escape is copied as it stands, and "a%2Bb+c" gives "a+b c".
        if (isEscapeAt(text, i)) {
            decoded += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else if (text[i] == '+') {
            decoded += ' ';
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

bool URIUtils::trailingSlash(std::string const& text) {
    // back() is undefined on an empty string, so emptiness is tested first.
    return !text.empty() && text.back() == '/';
}

} // namespace tessarine

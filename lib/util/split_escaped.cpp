/*
 * Cuts text at any of the delimiter characters, where a backslash makes the next character
 * literal. With "," as delimiter, the text a\,b,c gives "a,b" and "c".
 */
#include "glimvane/util/split_escaped.h"

#include <cstring>
#include <stdexcept>

namespace tessarine {

std::optional<std::vector<std::string>> trySplitEscaped(std::string_view text,
                                                        const char* delimiters) {
    std::vector<std::string> pieces;
    std::string piece;
    bool escaped = false;
    // NUL is kept away from strchr, which would match the terminator of delimiters and split
    // there.
    for (const char c : text) {
        if (escaped) {
            piece += c;
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (c != '\0' && std::strchr(delimiters, c) != nullptr) {
            pieces.push_back(std::move(piece));
            piece.clear();
        } else {
            piece += c;
        }
    }
    // A backslash at the very end has nothing to escape.
    if (escaped)
        return std::nullopt;
    // Added even when empty, so empty text gives one empty piece.
    pieces.push_back(std::move(piece));
    return pieces;
}

std::vector<std::string> splitEscaped(std::string_view text, const char* delimiters) {
    auto pieces = trySplitEscaped(text, delimiters);
    if (!pieces)
        throw std::runtime_error("Invalid terminal escape");
    return std::move(*pieces);
}

} // namespace tessarine

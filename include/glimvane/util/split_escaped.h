#pragma once
// Splitting with backslash escapes (router paths, entry addresses, the discovery heartbeat).
#include "glimvane/util/export.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine {

// The pieces of text between the characters of delimiters (a NUL-terminated set); a backslash
// makes the next character, a delimiter or a backslash included, part of the piece. n
// unescaped delimiters always give n + 1 pieces, empty ones included.
// Throws std::runtime_error "Invalid terminal escape" when text ends in an unescaped backslash.
GLIM_EXPORT std::vector<std::string> splitEscaped(std::string_view text, const char* delimiters);

// The same pieces, for readers of outside text that must answer every input: empty instead
// of throwing when text ends in an unescaped backslash.
GLIM_EXPORT std::optional<std::vector<std::string>> trySplitEscaped(std::string_view text,
                                                                    const char* delimiters);

} // namespace tessarine

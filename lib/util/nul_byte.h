#pragma once
// Every system call reads a path up to its first NUL byte, so a path that holds one names
// another file than its text shows ("/data/..\0/x" is "/data/.."): such paths are refused.
#include <string_view>

namespace tessarine {

inline bool holdsNulByte(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

} // namespace tessarine

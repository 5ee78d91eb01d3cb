#pragma once
// The text of local paths as the file system reports them, shared by the directory listing
// and the file watch so that both name one file by the same text.
#include <string>

namespace tessarine {

// Runs of slashes become one; a leading or trailing slash stays.
inline std::string collapseSlashes(const std::string& path) {
    std::string cleaned;
    cleaned.reserve(path.size());
    for (char c : path) {
        if (c == '/' && !cleaned.empty() && cleaned.back() == '/')
            continue;
        cleaned += c;
    }
    return cleaned;
}

} // namespace tessarine

#pragma once
// The server's state files: written whole to a temporary neighbour and renamed over the old
// one, so that a server killed at any moment leaves either the old file or the new one.
#include <string>

namespace tessarine {

// False (logged) when the text could not be written and flushed to disk.
bool writeFileAtomically(const std::string& path, const std::string& text);
// False when the file does not exist or cannot be read.
bool readWholeFile(const std::string& path, std::string& text);

} // namespace tessarine

#pragma once
// Reading a whole file into memory.
#include "glimvane/util/export.h"

#include <string>

namespace tessarine {

// The file's bytes in a new array of length + 1 bytes ending in NUL, or null for a file that
// is missing, unreadable, empty, of unknown length, a directory, or whose read fails. With
// count, the number of bytes read. The caller frees the array with delete[].
GLIM_EXPORT char* loadfile(const char* path, long* count);

// The file's text up to its first NUL byte; empty wherever loadfile gives null.
GLIM_EXPORT std::string LoadFile(const std::string& path);

} // namespace tessarine

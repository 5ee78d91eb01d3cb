#pragma once
// The body of loadfile, apart so that tests can hand it streams that fail on purpose.
#include <cstdio>

namespace tessarine {

// Reads the stream from its start into a new array of length + 1 bytes ending in NUL; null
// for a directory, a length that is 0 or unknown, an array that cannot be had, or a read
// error. Leaves the stream open.
char* readWholeStream(std::FILE* file, long* count);

} // namespace tessarine

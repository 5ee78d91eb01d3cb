#pragma once
// Private to the library: about how many bytes the line of a patch takes on the link, without
// printing it. Bounds what a peer may leave waiting.
#include <cstddef>

namespace tessarine {

class Patch;

// Strings and keys count their bytes and quotes (escapes are not counted), numbers count as
// a handful of digits; the punctuation between the parts is counted.
std::size_t approximateLineSize(const Patch& patch);

} // namespace tessarine

#pragma once
// The content hash that names cache files (metadata, thumbnails). Stored names depend on its
// exact text form.
#include "glimvane/util/export.h"

#include <string>
#include <string_view>

namespace tessarine {

// MD5 of the text as 36 characters: the four MD5 state words, each most significant byte
// first, in lower-case hexadecimal grouped 8-4-4-4-12 by "-". Each four-byte group of the
// standard MD5 digest thus appears reversed.
GLIM_EXPORT std::string tolvhash(std::string_view text);

} // namespace tessarine

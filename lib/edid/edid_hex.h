#pragma once
// Hexadecimal EDID text to bytes: strictly two characters per byte from the start, no
// separators; a character that is not a hexadecimal digit counts as -1, and a last
// unpaired character is ignored.
#include <string_view>
#include <vector>

namespace tessarine {

std::vector<unsigned char> edidHexToBytes(std::string_view text);

} // namespace tessarine

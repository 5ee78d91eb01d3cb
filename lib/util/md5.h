#pragma once
// MD5 (RFC 1321), for naming things by content; not for security.
#include <array>
#include <cstdint>
#include <string_view>

namespace tessarine {

// The state words A, B, C and D after the last block. The standard digest is these words
// written least significant byte first.
std::array<uint32_t, 4> md5StateWords(std::string_view data);

} // namespace tessarine

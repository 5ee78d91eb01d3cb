#pragma once
// The preview stream's picture planes: three full-size 8-bit planes, luma first, then the two
// colour differences, computed from the three bytes of each pixel in memory order (byte 0
// weighs as blue, byte 2 as red).
#include <cstddef>
#include <cstdint>

namespace tessarine {

// The encoding servers in the field send, kept to the bit: double precision in a fixed order,
// each result truncated toward zero and clamped to 0..255. rgb holds height rows of width
// pixels of 3 bytes, rowBytes apart; planes receives 3 × width × height bytes.
void encodePreviewPlanes(const uint8_t* rgb, size_t rowBytes, uint32_t width, uint32_t height,
                         uint8_t* planes);

// The inverse of the encoding: the middle of each truncated value's interval pushed through
// the exact inverse matrix and rounded. Every 24-bit colour comes back within one step per
// byte (the encoding maps several colours to one triple, so one step is the best possible).
void decodePreviewPlanes(const uint8_t* planes, uint32_t width, uint32_t height, uint8_t* rgb);

} // namespace tessarine

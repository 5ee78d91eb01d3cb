#pragma once
// The preview colour planes on processors with AVX2: 16 pixels a step in integer and
// single-precision arithmetic that gives the portable loops' bytes exactly. Each loop
// converts the longest leading run of whole steps and returns its length in pixels; the
// caller converts the rest.
#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define GLIM_PREVIEW_AVX2 1

namespace tessarine::preview_avx2 {

// 2-bit entries, 16 to a word, indexed by byte 0 | byte 1 << 8: bit 0 (plane 0) and bit 1
// (plane 1) are set where the pixel whose weighted sum is a multiple of 1000 comes out one
// below it.
inline constexpr size_t kRoundedDownWords = 65536 / 16;

// True when the processor runs AVX2.
bool available();

size_t encodeRun(const uint8_t* rgb, size_t pixels, uint8_t* luma, uint8_t* first, uint8_t* second,
                 const uint32_t* roundedDown);

size_t decodeRun(const uint8_t* luma, const uint8_t* first, const uint8_t* second, size_t pixels,
                 uint8_t* rgb);

} // namespace tessarine::preview_avx2

#endif

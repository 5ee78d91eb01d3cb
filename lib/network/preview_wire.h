#pragma once
// Byte offsets of the preview packet header and its little-endian integers, shared by the
// server's encoders and the client's decoder.
#include <cstddef>
#include <cstdint>

namespace tessarine::preview_wire {

inline constexpr size_t kName = 0;
inline constexpr size_t kNameSize = 32;
inline constexpr size_t kType = 32;
inline constexpr size_t kStream = 34;
inline constexpr size_t kTime = 36;
inline constexpr size_t kPayloadLength = 40;
// Sample rate (audio) or width (pictures).
inline constexpr size_t kRateOrWidth = 44;
// Channel count (audio) or height (pictures).
inline constexpr size_t kChannelsOrHeight = 48;
// Sample count, 4 bytes (audio); frame rate × 100 (pictures).
inline constexpr size_t kSamplesOrFrameRate = 52;
// The frame rate's divisor, 100 (pictures).
inline constexpr size_t kFrameRateDivisor = 54;

inline void put16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

inline void put32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint16_t get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

inline uint32_t get32(const uint8_t* at) {
    return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

} // namespace tessarine::preview_wire

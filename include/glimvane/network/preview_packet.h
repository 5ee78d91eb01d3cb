#pragma once
// The preview stream's wire format: every packet is a 56-byte little-endian header (channel
// name, type, stream index, time, payload length, two sizes and a rate) followed by its payload.
#include <cstdint>

namespace tessarine {

enum class PreviewPacketType : uint16_t {
    // Raw samples: channel count × sample count × 4 bytes.
    Audio = 1,
    // Width × height × 3 bytes, row after row, in the frame's own byte order.
    Rgb = 2,
    // One LZ4 block holding three full-size planes: luma, then the two colour differences.
    YuvLz4 = 3,
};

inline constexpr uint32_t kPreviewHeaderSize = 56;
// Longest channel name that fits; byte 31 of the header is always NUL.
inline constexpr uint32_t kPreviewMaxNameLength = 31;
// Pictures wider or taller than this are refused by the receiver.
inline constexpr uint32_t kPreviewMaxDimension = 8191;

} // namespace tessarine

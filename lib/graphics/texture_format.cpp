/*
 * Answers size and name questions about texture formats. The byte count comes from a table indexed
 * by the enum's numeric value and the compression test is a range check, so both depend on the
 * order of the enumerators.
 */
#include "glimvane/graphics/texture_format.h"

namespace tessarine {

namespace {

// A format added to the enum needs its entry at the same position here, or later formats read
// their neighbour's size.
constexpr uint32_t bytesPerPixel[] = {
    0, // no format
    1, 2, 2, 4, 2, 4, 4, 3, 6, 6, 4, 8, 8, 8, 4, // r8 .. rgb10a2
    0, 0, 0, 0,                                   // dxt1rgb .. dxt3rg
    2, 3, 4, 4, 4,                                // depth16 .. dpxrgb10ale
};

} // namespace

const char* toStr(TextureFormat format) {
    for (const auto& row : textureFormatEnums)
        if (row.value == format)
            return row.name;
    return "<unknown>";
}

uint32_t textureFormatBytesPerPixel(TextureFormat format) {
    const auto value = static_cast<int32_t>(format);
    if (value < 1 || value > static_cast<int32_t>(TextureFormat::dpxrgb10ale))
        return 0;
    return bytesPerPixel[value];
}

bool textureIsCompressed(TextureFormat format) {
    const auto value = static_cast<int32_t>(format);
    // Holds as long as the dxt formats stay next to each other in the enum, with these two at the
    // ends.
    return value >= static_cast<int32_t>(TextureFormat::dxt1rgb) &&
           value <= static_cast<int32_t>(TextureFormat::dxt3rg);
}

uint32_t textureCompressedStorageSize(TextureFormat format, uint32_t width, uint32_t height) {
    switch (format) {
    case TextureFormat::dxt1rgb:
    case TextureFormat::dxt1rgba:
    case TextureFormat::dxt3rg:
        // For 16x16 this is 32 * 4 = 128 bytes, and the dxt5rgba case gives 64 * 4 = 256.
        return ((2 * width) & ~7u) * (height / 4);
    case TextureFormat::dxt5rgba:
        return ((4 * width) & ~15u) * (height / 4);
    default:
        // An uncompressed format gives the largest uint32_t, not 0, so check for it before using
        // the result as a size.
        return ~0u;
    }
}

} // namespace tessarine

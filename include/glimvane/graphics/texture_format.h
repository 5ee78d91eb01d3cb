#pragma once
// Pixel formats of frame-graph textures, with their names and storage sizes.
#include "glimvane/core/enum.h"
#include "glimvane/util/export.h"

#include <cstdint>

namespace tessarine {

enum class TextureFormat : int32_t {
    r8 = 1,
    r16 = 2,
    r16ui = 3,
    r32ui = 4,
    rg8 = 5,
    rg16 = 6,
    rg16ui = 7,
    rgb8 = 8,
    rgb16 = 9,
    rgb16ui = 10,
    rgba8 = 11,
    rgba16 = 12,
    rgba16ui = 13,
    rgba16f = 14,
    rgb10a2 = 15,
    dxt1rgb = 16,
    dxt1rgba = 17,
    dxt5rgba = 18,
    dxt3rg = 19,
    depth16 = 20,
    depth24 = 21,
    depth32 = 22,
    dpxrgb10abe = 23,
    dpxrgb10ale = 24,
};

template <>
struct EnumNames<TextureFormat> {
    static constexpr EnumName<TextureFormat> table[] = {
        {TextureFormat::r8, "r8"},
        {TextureFormat::r16, "r16"},
        {TextureFormat::r16ui, "r16ui"},
        {TextureFormat::r32ui, "r32ui"},
        {TextureFormat::rg8, "rg8"},
        {TextureFormat::rg16, "rg16"},
        {TextureFormat::rg16ui, "rg16ui"},
        {TextureFormat::rgb8, "rgb8"},
        {TextureFormat::rgb16, "rgb16"},
        {TextureFormat::rgb16ui, "rgb16ui"},
        {TextureFormat::rgba8, "rgba8"},
        {TextureFormat::rgba16, "rgba16"},
        {TextureFormat::rgba16ui, "rgba16ui"},
        {TextureFormat::rgba16f, "rgba16f"},
        {TextureFormat::rgb10a2, "rgb10a2"},
        {TextureFormat::dxt1rgb, "dxt1rgb"},
        {TextureFormat::dxt1rgba, "dxt1rgba"},
        {TextureFormat::dxt5rgba, "dxt5rgba"},
        {TextureFormat::dxt3rg, "dxt3rg"},
        {TextureFormat::depth16, "depth16"},
        {TextureFormat::depth24, "depth24"},
        {TextureFormat::depth32, "depth32"},
        {TextureFormat::dpxrgb10abe, "dpxrgb10abe"},
        {TextureFormat::dpxrgb10ale, "dpxrgb10ale"},
    };
};

// The name table of the formats (fromStr reads it).
inline constexpr const auto& textureFormatEnums = EnumNames<TextureFormat>::table;

// The format's name; "<unknown>" (silently) for a value without one.
GLIM_EXPORT const char* toStr(TextureFormat format);

// Bytes of one pixel; 0 for the block-compressed formats and for values without a name.
GLIM_EXPORT uint32_t textureFormatBytesPerPixel(TextureFormat format);
// True for the block-compressed formats dxt1rgb to dxt3rg.
GLIM_EXPORT bool textureIsCompressed(TextureFormat format);
// Bytes of a block-compressed image (8 bytes per 4x4 block, 16 for dxt5rgba); partial blocks
// at the right and bottom edge are not counted. All bits set for any other format.
GLIM_EXPORT uint32_t textureCompressedStorageSize(TextureFormat format, uint32_t width,
                                                  uint32_t height);

} // namespace tessarine

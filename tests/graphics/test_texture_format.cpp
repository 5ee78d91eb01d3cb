/*
 * Pins the texture format, camera mode and port type lookups to literal tables. Enum values are
 * cast from plain integers, so the numbering is fixed along with the names, and values just
 * outside the range check the fallbacks. Formats are also parsed back from their names, and the
 * storage size of compressed formats is checked against whole 4x4 blocks.
 */
#include "support/log_capture.h"

#include "glimvane/graphics/gpu_types.h"
#include "glimvane/graphics/texture_format.h"

#include <gtest/gtest.h>

namespace tessarine {
namespace {

TEST(TextureFormat, NamesAndSizes) {
    // Formats 16 to 19 are compressed and have 0 bytes per pixel, the same as an unknown value;
    // only the compressed flag tells the two apart.
    const struct {
        int value;
        const char* name;
        uint32_t bytes;
        bool compressed;
    } rows[] = {
        {1, "r8", 1, false},        {2, "r16", 2, false},        {3, "r16ui", 2, false},
        {4, "r32ui", 4, false},     {5, "rg8", 2, false},        {6, "rg16", 4, false},
        {7, "rg16ui", 4, false},    {8, "rgb8", 3, false},       {9, "rgb16", 6, false},
        {10, "rgb16ui", 6, false},  {11, "rgba8", 4, false},     {12, "rgba16", 8, false},
        {13, "rgba16ui", 8, false}, {14, "rgba16f", 8, false},   {15, "rgb10a2", 4, false},
        {16, "dxt1rgb", 0, true},   {17, "dxt1rgba", 0, true},   {18, "dxt5rgba", 0, true},
        {19, "dxt3rg", 0, true},    {20, "depth16", 2, false},   {21, "depth24", 3, false},
        {22, "depth32", 4, false},  {23, "dpxrgb10abe", 4, false}, {24, "dpxrgb10ale", 4, false},
        {0, "<unknown>", 0, false}, {25, "<unknown>", 0, false}, {-1, "<unknown>", 0, false},
    };
    // Has to exist before the loop, so that it catches whatever the lookups log.
    test::LogCapture log;
    for (const auto& row : rows) {
        const auto format = static_cast<TextureFormat>(row.value);
        EXPECT_STREQ(toStr(format), row.name) << row.value;
        EXPECT_EQ(textureFormatBytesPerPixel(format), row.bytes) << row.value;
        EXPECT_EQ(textureIsCompressed(format), row.compressed) << row.value;
        TextureFormat parsed{};
        // Parsing must succeed for exactly the values 1 to 24. The text "<unknown>" comes out of
        // toStr but must not be accepted back.
        EXPECT_EQ(fromStr(row.name, parsed), row.value >= 1 && row.value <= 24) << row.name;
        if (row.value >= 1 && row.value <= 24)
            EXPECT_EQ(parsed, format);
    }
    // Unnamed values are not worth a warning.
    EXPECT_TRUE(log.messages().empty());
}

TEST(TextureFormat, CompressedStorageCountsWholeBlocksOnly) {
    // 1920x1080 holds 480 * 270 = 129600 blocks: at 8 bytes each 1036800, at 16 bytes 2073600. 7x7
    // holds one whole block, and a side of 3 holds none, so the size is 0. Uncompressed and
    // unknown formats give 0xFFFFFFFF instead of a size.
    const struct {
        TextureFormat format;
        uint32_t width, height, bytes;
    } rows[] = {
        {TextureFormat::dxt1rgb, 1920, 1080, 1036800},
        {TextureFormat::dxt1rgba, 1920, 1080, 1036800},
        {TextureFormat::dxt3rg, 1920, 1080, 1036800},
        {TextureFormat::dxt5rgba, 1920, 1080, 2073600},
        // Partial blocks at the right and bottom edges are left out.
        {TextureFormat::dxt1rgb, 7, 7, 8},
        {TextureFormat::dxt5rgba, 7, 7, 16},
        {TextureFormat::dxt1rgb, 3, 100, 0},
        {TextureFormat::dxt5rgba, 100, 3, 0},
        {TextureFormat::rgba8, 1920, 1080, 0xFFFFFFFFu},
        {TextureFormat(0), 4, 4, 0xFFFFFFFFu},
    };
    for (const auto& row : rows)
        EXPECT_EQ(textureCompressedStorageSize(row.format, row.width, row.height), row.bytes)
            << toStr(row.format) << " " << row.width << "x" << row.height;
}

TEST(GpuTypes, CameraModesAndPortTypes) {
    EXPECT_STREQ(toStr(CameraMode::ortho), "ortho");
    EXPECT_STREQ(toStr(CameraMode::perspective), "perspective");
    EXPECT_STREQ(toStr(CameraMode(2)), "<unknown>");
    // The position in this array is the enum value, so reordering either side breaks the loop
    // below.
    const char* ports[] = {"texture-float", "texture-vec2",  "texture-vec3",  "texture-vec4",
                           "texture-int",   "texture-ivec2", "texture-ivec3", "texture-ivec4"};
    for (int value = 0; value < 8; ++value)
        EXPECT_EQ(portType(GpuValueType(value)), ports[value]);
    EXPECT_EQ(portType(GpuValueType(8)), "");
    EXPECT_EQ(portType(GpuValueType(-1)), "");
}

} // namespace
} // namespace tessarine

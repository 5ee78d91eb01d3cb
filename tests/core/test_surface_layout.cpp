// Surface layout rules against libavutil's image functions, which lay out the same pixel
// formats. Where the rules differ on purpose, the table names the difference.
#include "glimvane/core/surface.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixfmt.h>
}

#include <cstdint>
#include <string>
#include <vector>

namespace tessarine {
namespace {

// Known differences between the surface rules and libavutil.
enum class Difference {
    None,
    // Chroma rows hold ⌊w/2⌋ bytes where libavutil keeps ⌈w/2⌉.
    ChromaFloorHalf,
    // 2 bytes per pixel where libavutil packs 4 bytes per pair of pixels (⌈w/2⌉ pairs).
    PairPackedOddWidth,
    // Planes 1 and 2 repeat plane 0's line size where libavutil has a single plane.
    RepeatedPlanes,
};

// The plane index picks one of the line sizes libavutil reports for the format. Each surface plane
// can name its own format: uyva takes plane 0 from UYVY422 and plane 1 from GRAY8.
struct OraclePlane {
    AVPixelFormat format;
    int plane;
};

// A type with fewer than three entries in planes is expected to have line size 0 for the rest,
// unless its difference says that they repeat.
struct LayoutRow {
    SurfaceType type;
    std::vector<OraclePlane> planes;
    Difference difference;
    // libavutil alignment at which av_image_get_buffer_size gives preferredBufferSize:
    // 1 for the tightly counted types, 64 for those counted at their line sizes.
    int bufferAlign;
};

const std::vector<LayoutRow>& layoutTable() {
    // Built once, on the first call, and then handed out by reference. yuv444 is compared with a
    // 16-bit format, unlike yuv420 and yuv422, so it counts 2 bytes per sample.
    static const std::vector<LayoutRow> rows = {
        {SurfaceType::rgb32, {{AV_PIX_FMT_RGBA, 0}}, Difference::None, 1},
        {SurfaceType::rgbx, {{AV_PIX_FMT_RGB0, 0}}, Difference::None, 1},
        {SurfaceType::bgrx, {{AV_PIX_FMT_BGR0, 0}}, Difference::None, 1},
        {SurfaceType::bgr32, {{AV_PIX_FMT_BGRA, 0}}, Difference::None, 1},
        {SurfaceType::rgb_p10, {{AV_PIX_FMT_X2RGB10LE, 0}}, Difference::None, 1},
        {SurfaceType::r10k, {{AV_PIX_FMT_X2RGB10BE, 0}}, Difference::None, 1},
        {SurfaceType::dpx_rgb10_a_be, {{AV_PIX_FMT_X2RGB10BE, 0}}, Difference::None, 1},
        {SurfaceType::dpx_rgb10_a_le, {{AV_PIX_FMT_X2RGB10LE, 0}}, Difference::None, 1},
        {SurfaceType::rgb24, {{AV_PIX_FMT_RGB24, 0}}, Difference::None, 1},
        {SurfaceType::bgr24, {{AV_PIX_FMT_BGR24, 0}}, Difference::None, 1},
        {SurfaceType::gray, {{AV_PIX_FMT_GRAY8, 0}}, Difference::None, 1},
        {SurfaceType::rgba64, {{AV_PIX_FMT_RGBA64LE, 0}}, Difference::None, 1},
        {SurfaceType::b64a, {{AV_PIX_FMT_RGBA64BE, 0}}, Difference::None, 1},
        {SurfaceType::rgb48, {{AV_PIX_FMT_RGB48LE, 0}}, Difference::None, 1},
        {SurfaceType::gbrp10,
         {{AV_PIX_FMT_GBRP10LE, 0}, {AV_PIX_FMT_GBRP10LE, 1}, {AV_PIX_FMT_GBRP10LE, 2}},
         Difference::None, 1},
        {SurfaceType::yuv422,
         {{AV_PIX_FMT_YUV422P, 0}, {AV_PIX_FMT_YUV422P, 1}, {AV_PIX_FMT_YUV422P, 2}},
         Difference::ChromaFloorHalf, 64},
        {SurfaceType::yuv420,
         {{AV_PIX_FMT_YUV420P, 0}, {AV_PIX_FMT_YUV420P, 1}, {AV_PIX_FMT_YUV420P, 2}},
         Difference::ChromaFloorHalf, 64},
        {SurfaceType::yuv420p10,
         {{AV_PIX_FMT_YUV420P10LE, 0}, {AV_PIX_FMT_YUV420P10LE, 1}, {AV_PIX_FMT_YUV420P10LE, 2}},
         Difference::None, 64},
        {SurfaceType::yuv422p10,
         {{AV_PIX_FMT_YUV422P10LE, 0}, {AV_PIX_FMT_YUV422P10LE, 1}, {AV_PIX_FMT_YUV422P10LE, 2}},
         Difference::None, 64},
        {SurfaceType::yuv422s,
         {{AV_PIX_FMT_YUV422P16LE, 0}, {AV_PIX_FMT_YUV422P16LE, 1}, {AV_PIX_FMT_YUV422P16LE, 2}},
         Difference::None, 64},
        {SurfaceType::yuv420s,
         {{AV_PIX_FMT_YUV420P16LE, 0}, {AV_PIX_FMT_YUV420P16LE, 1}, {AV_PIX_FMT_YUV420P16LE, 2}},
         Difference::None, 64},
        {SurfaceType::yuv444p10,
         {{AV_PIX_FMT_YUV444P10LE, 0}, {AV_PIX_FMT_YUV444P10LE, 1}, {AV_PIX_FMT_YUV444P10LE, 2}},
         Difference::None, 64},
        {SurfaceType::yuv444,
         {{AV_PIX_FMT_YUV444P16LE, 0}, {AV_PIX_FMT_YUV444P16LE, 1}, {AV_PIX_FMT_YUV444P16LE, 2}},
         Difference::None, 1},
        {SurfaceType::yuv444s,
         {{AV_PIX_FMT_YUV444P16LE, 0}, {AV_PIX_FMT_YUV444P16LE, 1}, {AV_PIX_FMT_YUV444P16LE, 2}},
         Difference::None, 1},
        {SurfaceType::yuvy, {{AV_PIX_FMT_YUYV422, 0}}, Difference::RepeatedPlanes, 1},
        {SurfaceType::uyvy, {{AV_PIX_FMT_UYVY422, 0}}, Difference::PairPackedOddWidth, 1},
        {SurfaceType::uyva, {{AV_PIX_FMT_UYVY422, 0}, {AV_PIX_FMT_GRAY8, 0}},
         Difference::PairPackedOddWidth, 1},
    };
    return rows;
}

// 0 stays 0, 64 stays 64 and 65 becomes 128. The 64-bit argument leaves room for adding 63 to any
// 32-bit width.
uint64_t roundUp64(uint64_t bytes) { return (bytes + 63) / 64 * 64; }

// libavutil's raw line sizes turned into the surface's, with the row's difference applied.
std::vector<unsigned int> expectedLinesizes(const LayoutRow& row, unsigned int width) {
    std::vector<unsigned int> expected(3, 0);
    for (size_t p = 0; p < row.planes.size(); ++p) {
        int raw[4] = {};
        // libavutil reports failure as a negative number. This is an EXPECT because ASSERT cannot
        // be used in a function that returns a value.
        EXPECT_GE(av_image_fill_linesizes(raw, row.planes[p].format, static_cast<int>(width)), 0);
        uint64_t bytes = static_cast<uint64_t>(raw[row.planes[p].plane]);
        // The difference has to be applied before rounding: at width 129 the floor of 64 stays 64,
        // while 65 would become 128. Plane 0 has the full width and is left alone.
        if (row.difference == Difference::ChromaFloorHalf && p > 0)
            bytes = width / 2; // libavutil: (width + 1) / 2
        // Only plane 0 is packed in pairs; plane 1 of uyva holds one byte per pixel, where both
        // rules agree.
        if (row.difference == Difference::PairPackedOddWidth && p == 0)
            bytes = 2ull * width; // libavutil: 4 × ⌈width/2⌉
        expected[p] = static_cast<unsigned int>(roundUp64(bytes));
    }
    // Copied after rounding, so yuvy has three equal line sizes although plane 0 already holds the
    // whole picture.
    if (row.difference == Difference::RepeatedPlanes)
        expected[1] = expected[2] = expected[0];
    return expected;
}

TEST(SurfaceLayout, LinesizesFollowLibavutilWithThePinnedDifferences) {
    // Widths one below, at and one above multiples of 32 and 64 catch rounding errors at the
    // edges, for whole rows and for halved ones.
    const unsigned int widths[] = {1,   2,    3,    31,   32,   33,   63,   64,   65,
                                   127, 128,  129,  720,  1919, 1920, 1921, 2048, 3840,
                                   3841, 4096, 7680, 7681, 8192, 16383};
    for (const LayoutRow& row : layoutTable()) {
        for (unsigned int width : widths) {
            SCOPED_TRACE(std::string(surface_type_str(row.type)) + " w=" + std::to_string(width));
            // The 7s must be overwritten: a type with one plane gets 0 for the other two, not what
            // the caller had there.
            unsigned int got[3] = {7, 7, 7};
            ASSERT_TRUE(preferredLinesize(row.type, width, got));
            const auto expected = expectedLinesizes(row, width);
            EXPECT_EQ(std::vector<unsigned int>(got, got + 3), expected);
            for (unsigned int size : got)
                EXPECT_EQ(size % 64, 0u);
        }
    }
}

// The differences are real: at these widths libavutil needs more bytes per row.
TEST(SurfaceLayout, PinnedDifferencesShowAtOddWidths) {
    int raw[4] = {};
    av_image_fill_linesizes(raw, AV_PIX_FMT_YUV420P, 129);
    EXPECT_EQ(raw[1], 65);
    unsigned int ours[3] = {};
    ASSERT_TRUE(preferredLinesize(SurfaceType::yuv420, 129, ours));
    EXPECT_EQ(ours[1], 64u);

    av_image_fill_linesizes(raw, AV_PIX_FMT_UYVY422, 33);
    // 17 pairs of pixels at 4 bytes each. The surface counts 33 × 2 = 66, and both numbers would
    // round up to 128, so this difference shows only in the raw size.
    EXPECT_EQ(raw[0], 68);
    ASSERT_TRUE(preferredLinesize(SurfaceType::uyvy, 33, ours));
    EXPECT_EQ(ours[0], 128u); // 66 rounded up
}

TEST(SurfaceLayout, BufferSizesFollowLibavutil) {
    // Widths a multiple of 128, so that libavutil's own width rounding changes nothing; the
    // tightly counted types also at odd widths.
    const unsigned int alignedWidths[] = {128, 1920, 3840, 7680, 8192};
    const unsigned int oddWidths[] = {1, 63, 65, 1921, 7681};
    const unsigned int heights[] = {1, 2, 3, 1079, 1080, 1081, 4320, 4321};
    for (const LayoutRow& row : layoutTable()) {
        std::vector<unsigned int> widths(std::begin(alignedWidths), std::end(alignedWidths));
        // Types counted at their line sizes, or with a pinned difference, stay with the aligned
        // widths, where both sides give the same size.
        if (row.bufferAlign == 1 && row.difference == Difference::None)
            widths.insert(widths.end(), std::begin(oddWidths), std::end(oddWidths));
        for (unsigned int width : widths) {
            for (unsigned int height : heights) {
                SCOPED_TRACE(std::string(surface_type_str(row.type)) + " " +
                             std::to_string(width) + "x" + std::to_string(height));
                int64_t expected = 0;
                if (row.type == SurfaceType::uyva) {
                    // The alpha plane beside the packed picture.
                    expected = av_image_get_buffer_size(AV_PIX_FMT_UYVY422, width, height, 1) +
                               av_image_get_buffer_size(AV_PIX_FMT_GRAY8, width, height, 1);
                } else {
                    // One call covers all planes, as the first entry's format describes the whole
                    // picture. For yuvy this also shows that the repeated line sizes add nothing
                    // to the size: the packed plane is counted once.
                    expected = av_image_get_buffer_size(row.planes[0].format, width, height,
                                                        row.bufferAlign);
                }
                // Checked before the cast below, which would turn a negative error code into a
                // huge size.
                ASSERT_GT(expected, 0);
                EXPECT_EQ(preferredBufferSize(row.type, width, height),
                          static_cast<uint64_t>(expected));
            }
        }
    }
}

TEST(SurfaceLayout, WorkedExamples) {
    // 1921 bytes need 31 × 64 = 1984. Half the width rounds down, 1921 to 960 = 15 × 64, but half
    // the height rounds up, 1081 to 541.
    unsigned int linesizes[3] = {};
    ASSERT_TRUE(preferredLinesize(SurfaceType::yuv420, 1921, linesizes));
    EXPECT_EQ(linesizes[0], 1984u);
    EXPECT_EQ(linesizes[1], 960u);
    EXPECT_EQ(linesizes[2], 960u);

    unsigned int heights[3] = {};
    ASSERT_TRUE(preferredPlaneHeight(SurfaceType::yuv420, 1081, heights));
    EXPECT_EQ(heights[0], 1081u);
    EXPECT_EQ(heights[1], 541u);
    EXPECT_EQ(heights[2], 541u);

    // Luma takes 1920 × 1080 = 2073600 bytes and the two chroma planes 2 × 960 × 540 = 1036800;
    // these rows are already multiples of 64.
    EXPECT_EQ(preferredBufferSize(SurfaceType::yuv420, 1920, 1080), 3110400u);
}

TEST(SurfaceLayout, TypesWithoutFixedLayoutHaveNone) {
    // The value 5 names no type and is treated like the named ones here. A caller sees size 0 and
    // a refused line size, although Surface::allocate still succeeds for v210, with an empty
    // buffer.
    const SurfaceType types[] = {SurfaceType::v210,       SurfaceType::dxt1_rgb,
                                 SurfaceType::nv12,       SurfaceType::p010,
                                 SurfaceType::vdpau,      SurfaceType::generic,
                                 SurfaceType::opengl,     SurfaceType::compressed,
                                 SurfaceType::audio,      SurfaceType::error,
                                 static_cast<SurfaceType>(5)};
    for (SurfaceType type : types) {
        SCOPED_TRACE(surface_type_str(type));
        EXPECT_EQ(preferredBufferSize(type, 1920, 1080), 0u);
        // A refused call must leave the caller's array as it was; distinct numbers show a write to
        // either end.
        unsigned int untouched[3] = {1, 2, 3};
        EXPECT_FALSE(preferredLinesize(type, 1920, untouched));
        EXPECT_EQ(untouched[0], 1u);
        EXPECT_EQ(untouched[2], 3u);
    }
}

TEST(SurfaceLayout, PlaneHeightsOnlyForTheYuvTypes) {
    struct Case {
        SurfaceType type;
        bool answered;
        unsigned int chroma;
    };
    // The 420 types halve their rows, 1081 to 541, while yuv422 keeps them all. yuvy is answered
    // although it is packed, but uyvy and gbrp10 are not, so a caller must check the result before
    // using the heights.
    const Case cases[] = {
        {SurfaceType::yuv422, true, 1081},    {SurfaceType::yuv420, true, 541},
        {SurfaceType::yuv420p10, true, 541},  {SurfaceType::yuv420s, true, 541},
        {SurfaceType::yuv444, true, 1081},    {SurfaceType::yuvy, true, 1081},
        {SurfaceType::uyvy, false, 0},        {SurfaceType::gbrp10, false, 0},
        {SurfaceType::rgb32, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(surface_type_str(c.type));
        unsigned int heights[3] = {9, 9, 9};
        EXPECT_EQ(preferredPlaneHeight(c.type, 1081, heights), c.answered);
        if (c.answered) {
            EXPECT_EQ(heights[0], 1081u);
            EXPECT_EQ(heights[1], c.chroma);
            EXPECT_EQ(heights[2], c.chroma);
        } else {
            EXPECT_EQ(heights[0], 9u);
        }
    }
}

// Sizes are 64-bit: 8K and deep formats go past 4 GiB without wrapping.
TEST(SurfaceLayout, SizesBeyondThirtyTwoBitsAreExact) {
    // 65536 × 65536 is 2^32 pixels, which 32 bits would count as 0; 8 bytes each give 2^35, and 4
    // bytes 2^34.
    EXPECT_EQ(preferredBufferSize(SurfaceType::rgba64, 65536, 65536), 1ull << 35);
    EXPECT_EQ(preferredBufferSize(SurfaceType::rgb32, 65536, 65536), 1ull << 34);
    EXPECT_EQ(preferredBufferSize(SurfaceType::yuv444p10, 40000, 40000),
              3ull * 80000 * 40000);
    // The luma row of 100000 rounds up to 1563 × 64 = 100032 and the chroma row of 50000 to 782 ×
    // 64 = 50048; 100001 rows halve to 50001.
    EXPECT_EQ(preferredBufferSize(SurfaceType::yuv420, 100000, 100001),
              100032ull * 100001 + 2ull * 50048 * 50001);
    unsigned int linesizes[3] = {};
    // 2^29 × 4 = 2^31 still fits an unsigned int, though a signed one could not hold it.
    ASSERT_TRUE(preferredLinesize(SurfaceType::rgb32, 1u << 29, linesizes));
    EXPECT_EQ(linesizes[0], 1u << 31);
}

TEST(SurfaceLayout, SizesNoWordCanHoldAreRefused) {
    // About 2^67 bytes exceed 64 bits, and the answer is 0. A type without a layout gives the same
    // 0, so the size alone does not tell a caller which of the two it was.
    EXPECT_EQ(preferredBufferSize(SurfaceType::rgba64, UINT32_MAX, UINT32_MAX), 0u);
    EXPECT_EQ(preferredBufferSize(SurfaceType::yuv444p10, UINT32_MAX, UINT32_MAX), 0u);
    unsigned int linesizes[3] = {5, 5, 5};
    // 2^29 pixels of 8 bytes make 2^32, one more than an unsigned int holds. After both refusals
    // the first entry is still 5.
    EXPECT_FALSE(preferredLinesize(SurfaceType::rgba64, 1u << 29, linesizes));
    EXPECT_FALSE(preferredLinesize(SurfaceType::rgb32, UINT32_MAX, linesizes));
    EXPECT_EQ(linesizes[0], 5u);
}

TEST(SurfaceLayout, TypeNames) {
    struct Name {
        int value;
        const char* name;
    };
    // The list gives numbers, not enumerators, so renumbering a type fails here. 43 and 131 lie
    // just past the named runs that end at 42 and 130, and show that the lookup does not run on
    // beyond them.
    const Name names[] = {
        {32, "rgb32"},          {33, "rgb24"},        {34, "rgbx"},
        {35, "bgrx"},           {36, "bgr32"},        {37, "bgr24"},
        {38, "gray"},           {39, "rgba64"},       {40, "rgb48"},
        {41, "rgb_p10"},        {42, "gbrp10"},       {100, "yuv422"},
        {101, "yuv420"},        {102, "yuv420p10"},   {103, "yuv422p10"},
        {104, "yuv444p10"},     {105, "yuv444"},      {106, "yuv422s"},
        {107, "yuv420s"},       {108, "yuv444s"},     {109, "yuvy"},
        {110, "uyvy"},          {111, "uyva"},        {112, "v210"},
        {113, "r10k"},          {114, "b64a"},        {115, "dxt1_rgb"},
        {116, "dxt5_rgba"},     {117, "dxt5_ycocgr"}, {118, "dxt5_ycocgr_rgtc"},
        {119, "notchlc"},       {120, "nv12"},        {121, "p010"},
        {122, "prkl"},          {123, "zvx"},         {124, "zvx_alpha"},
        {125, "zvx_hq"},        {126, "zvx_hq_alpha"}, {127, "vaapi"},
        {128, "vdpau"},         {129, "dpx_rgb10_a_be"}, {130, "dpx_rgb10_a_le"},
        {200, "generic"},       {1000, "opengl"},     {1001, "compressed"},
        {10000, "audio"},       {100000, "<error>"},  {5, "unknown"},
        {43, "unknown"},        {131, "unknown"},     {-1, "unknown"},
    };
    for (const Name& n : names)
        EXPECT_STREQ(surface_type_str(static_cast<SurfaceType>(n.value)), n.name) << n.value;
}

} // namespace
} // namespace tessarine

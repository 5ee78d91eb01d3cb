// Decoded pictures reach the CPU back end through its upload contexts: the colours of each
// surface layout, the pictures a context keeps until the pipeline hands them back, and a
// frame drawn into a target from an uploaded picture.
#include "cpu_rendering.h"

#include "cpu_graphics/cpu_upload.h"

#include "glimvane/core/hw_context.h"
#include "glimvane/core/surface.h"
#include "glimvane/core/stream_info.h"
#include "glimvane/util/malloc_allocator.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace tessarine {
namespace {

using Rgb = std::array<int, 3>;

// A surface of the type filled with one colour: for YUV types three plane values, for packed
// types the bytes of one pixel in memory order, for gray the one value.
std::unique_ptr<Surface> filledSurface(SurfaceType type, int width, int height, Rgb values) {
    auto surface = std::make_unique<Surface>(type);
    surface->width = uint32_t(width);
    surface->height = uint32_t(height);
    if (!surface->allocate(MallocAllocator::get().get(), 0))
        return nullptr;
    const bool packed = type == SurfaceType::rgb24 || type == SurfaceType::bgr24;
    unsigned rows[3] = {uint32_t(height), uint32_t(height), uint32_t(height)};
    preferredPlaneHeight(type, uint32_t(height), rows);
    for (int plane = 0; plane < 3 && surface->planes[plane]; ++plane)
        for (unsigned y = 0; y < rows[plane]; ++y)
            for (unsigned x = 0; x < surface->linesizes[plane]; ++x)
                surface->planes[plane][size_t(y) * surface->linesizes[plane] + x] =
                    uint8_t(packed ? values[x % 3] : values[plane]);
    return surface;
}

Rgb pixelOf(const CpuImage& image, int x, int y) {
    const uint8_t* p = image.row(y) + size_t(x) * 4;
    return {p[0], p[1], p[2]};
}

bool near(const Rgb& a, const Rgb& b, int tolerance = 2) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

TEST(CpuUpload, EachSurfaceLayoutBecomesOpaqueRgba) {
    const struct {
        SurfaceType type;
        Rgb values;
        Rgb expected;
    } rows[] = {
        // BT.601 at video levels: the primaries and the ends of the luma range.
        {SurfaceType::yuv420, {81, 90, 240}, {255, 0, 0}},
        {SurfaceType::yuv422, {145, 54, 34}, {0, 255, 0}},
        {SurfaceType::yuv444, {41, 240, 110}, {0, 0, 255}},
        {SurfaceType::yuv420, {16, 128, 128}, {0, 0, 0}},
        {SurfaceType::yuv444, {235, 128, 128}, {255, 255, 255}},
        {SurfaceType::gray, {77, 0, 0}, {77, 77, 77}},
        {SurfaceType::rgb24, {10, 20, 30}, {10, 20, 30}},
        {SurfaceType::bgr24, {10, 20, 30}, {30, 20, 10}},
    };
    for (const auto& row : rows) {
        // Odd sizes: the last chroma sample covers a single luma column and row.
        auto surface = filledSurface(row.type, 7, 5, row.values);
        ASSERT_TRUE(surface);
        const auto image = cpuImageOfSurface(*surface);
        ASSERT_TRUE(image) << surface_type_str(row.type);
        ASSERT_EQ(image->width, 7);
        ASSERT_EQ(image->height, 5);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{6, 4}, std::pair{3, 2}}) {
            EXPECT_TRUE(near(pixelOf(*image, x, y), row.expected))
                << surface_type_str(row.type) << " at " << x << "," << y;
            EXPECT_EQ(image->row(y)[x * 4 + 3], 255);
        }
    }
}

TEST(CpuUpload, SurfacesWithoutAConversionOrPixelsAreRefused) {
    Surface sound(SurfaceType::audio);
    EXPECT_FALSE(cpuImageOfSurface(sound));
    Surface empty(SurfaceType::yuv420);
    empty.width = 4;
    empty.height = 4;
    EXPECT_FALSE(cpuImageOfSurface(empty)); // no planes
    auto semiPlanar = filledSurface(SurfaceType::nv12, 4, 4, {1, 2, 3});
    if (semiPlanar)
        EXPECT_FALSE(cpuImageOfSurface(*semiPlanar));
}

TEST(CpuUpload, AContextKeepsItsPicturesUntilHandedBackAndOutlivesItsRelease) {
    CpuUploadFactory factory(2);
    HwContext* context = factory.createContext(StreamInfo{});
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(factory.liveContexts(), 1);

    Frame first(filledSurface(SurfaceType::yuv444, 4, 2, {81, 90, 240}), 0);
    Frame second(filledSurface(SurfaceType::gray, 4, 2, {200, 0, 0}), 0);
    Frame sound(std::make_unique<Surface>(SurfaceType::audio), 0);
    ASSERT_TRUE(context->canUpload());
    EXPECT_FALSE(context->upload(sound)); // nothing to show: refused, nothing kept
    first.setHWFrame(std::shared_ptr<HWFrame>(context->upload(first)));
    second.setHWFrame(std::shared_ptr<HWFrame>(context->upload(second)));
    ASSERT_TRUE(first.getHWFrame() && second.getHWFrame());
    EXPECT_EQ(factory.picturesOut(), 2);
    EXPECT_FALSE(context->canUpload()); // back-pressure at the limit
    EXPECT_FALSE(context->upload(first));

    // The uploaded picture is the one the CPU back end draws.
    const CpuImage* picture = cpuHWFramePicture(first.getHWFrame().get());
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(near(pixelOf(*picture, 3, 1), {255, 0, 0}));

    // Drawn into a larger target, the picture fills it (scaled).
    {
        testing::CpuRendering r;
        FGTexture* target = r.texture(8, 4);
        r.graph.createPass(*createFrameRenderPassDesc(second, target, RenderOptions{}));
        const CpuImage out = r.execute(target);
        EXPECT_TRUE(near(pixelOf(out, 7, 3), {200, 200, 200}));
    }

    // Released while a picture is out: the context stays until the last one is back.
    first.setHWFrame(nullptr);
    EXPECT_EQ(factory.picturesOut(), 1);
    EXPECT_TRUE(context->canUpload());
    factory.releaseContext(context);
    EXPECT_EQ(factory.liveContexts(), 1);
    second.setHWFrame(nullptr);
    EXPECT_EQ(factory.picturesOut(), 0);
    EXPECT_EQ(factory.liveContexts(), 0);
}

} // namespace
} // namespace tessarine

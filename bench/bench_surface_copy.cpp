// Copying decoded pictures into surfaces, 1080p and 2160p, beside libavutil's av_image_copy
// doing the same copy (same source and destination rows) in the same run.
// Run: build/bin/bench_surface_copy --benchmark_min_time=0.2
#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
}

#include "glimvane/core/surface.h"
#include "glimvane/util/malloc_allocator.h"

#include <cstring>
#include <memory>

namespace {

using namespace tessarine;

// Times picture copies into a Surface against libavutil doing the same job, in two pairs: one
// copies into a destination made beforehand, the other also allocates and releases a destination
// for each picture. The range arguments pick an entry of Formats, whose two members name one pixel
// layout for each library, and a picture size. Source supplies the input rows for all runs. The
// throughput of both sides is counted by the same function, so their figures compare directly.
struct Format {
    SurfaceType type;
    AVPixelFormat peer;
};

// The formats of the range arguments.
const Format Formats[] = {
    {SurfaceType::yuv420, AV_PIX_FMT_YUV420P},
    {SurfaceType::yuv420p10, AV_PIX_FMT_YUV420P10LE},
    {SurfaceType::rgb32, AV_PIX_FMT_RGBA},
};

// A decoder's picture: rows packed at 32 bytes, as libavcodec hands them out.
struct Source {
    Source(AVPixelFormat format, int width, int height) {
        // One allocation holds all planes and planes[0] is its start, which is why the destructor
        // frees only that pointer.
        av_image_alloc(planes, linesizes, width, height, format, 32);
        // The alignment must equal the one given to av_image_alloc, or the memset would cover a
        // different length than was allocated.
        const int size = av_image_get_buffer_size(format, width, height, 32);
        std::memset(planes[0], 0x3C, size_t(size));
    }
    ~Source() { av_freep(&planes[0]); }
    uint8_t* planes[4] = {};
    int linesizes[4] = {};
};

std::unique_ptr<Surface> target(const Format& format, int width, int height) {
    auto surface = std::make_unique<Surface>(format.type);
    surface->width = uint32_t(width);
    surface->height = uint32_t(height);
    // allocate() receives no dimensions, so type, width and height have to be set on the surface
    // first.
    surface->allocate(MallocAllocator::get().get(), 0);
    // Writing the whole buffer touches its pages here, so first-touch page faults stay out of the
    // timed copies.
    std::memset(surface->buffer->data, 0, surface->buffer->size);
    return surface;
}

void countPicture(benchmark::State& state, const Format& format, int width, int height) {
    // Alignment 1 counts pixels without row padding: a 1920x1080 YUV420P picture is 1920 * 1080 *
    // 3 / 2 = 3,110,400 bytes. Call this after the loop, when the iteration count is final.
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            av_image_get_buffer_size(format.peer, width, height, 1));
    state.SetLabel(surface_type_str(format.type));
}

void SurfaceCopyPlanes(benchmark::State& state) {
    const Format& format = Formats[state.range(0)];
    const int width = int(state.range(1));
    const int height = int(state.range(2));
    Source source(format.peer, width, height);
    auto surface = target(format, width, height);
    for (auto _ : state) {
        surface->copyPlanes(source.planes, source.linesizes);
        // Makes the compiler treat the copied bytes as observed, so the writes cannot be dropped.
        benchmark::ClobberMemory();
    }
    countPicture(state, format, width, height);
}

void PeerAvImageCopy(benchmark::State& state) {
    const Format& format = Formats[state.range(0)];
    const int width = int(state.range(1));
    const int height = int(state.range(2));
    Source source(format.peer, width, height);
    auto surface = target(format, width, height);
    // libavutil takes arrays of four; the fourth plane stays null with a zero line size.
    int linesizes[4] = {int(surface->linesizes[0]), int(surface->linesizes[1]),
                        int(surface->linesizes[2]), 0};
    uint8_t* planes[4] = {surface->planes[0], surface->planes[1], surface->planes[2], nullptr};
    for (auto _ : state) {
        av_image_copy(planes, linesizes, const_cast<const uint8_t**>(source.planes),
                      source.linesizes, format.peer, width, height);
        benchmark::ClobberMemory();
    }
    countPicture(state, format, width, height);
}

// A new surface per picture, as a decoder makes them: allocation and copy.
void SurfaceAllocateAndCopy(benchmark::State& state) {
    const Format& format = Formats[state.range(0)];
    const int width = int(state.range(1));
    const int height = int(state.range(2));
    Source source(format.peer, width, height);
    for (auto _ : state) {
        // Built inside the loop, so construction and destruction are timed too, and nothing clears
        // the buffer before the copy.
        Surface surface(format.type);
        surface.width = uint32_t(width);
        surface.height = uint32_t(height);
        surface.allocate(MallocAllocator::get().get(), 0);
        surface.copyPlanes(source.planes, source.linesizes);
        benchmark::DoNotOptimize(surface.buffer->data);
    }
    countPicture(state, format, width, height);
}

void PeerAvImageAllocAndCopy(benchmark::State& state) {
    const Format& format = Formats[state.range(0)];
    const int width = int(state.range(1));
    const int height = int(state.range(2));
    Source source(format.peer, width, height);
    for (auto _ : state) {
        uint8_t* planes[4] = {};
        int linesizes[4] = {};
        // At these sizes 64 adds no padding: a 1920-wide YUV420P picture has 960-byte chroma rows,
        // which is 15 * 64.
        av_image_alloc(planes, linesizes, width, height, format.peer, 64);
        av_image_copy(planes, linesizes, const_cast<const uint8_t**>(source.planes),
                      source.linesizes, format.peer, width, height);
        benchmark::DoNotOptimize(planes[0]);
        // Freed in every iteration; otherwise each picture would leak megabytes.
        av_freep(&planes[0]);
    }
    countPicture(state, format, width, height);
}

void pictureSizes(benchmark::internal::Benchmark* b) {
    // The bound must match the number of entries in Formats, since the benchmarks index it
    // unchecked. Two sizes for each of three formats give six runs per benchmark.
    for (int format = 0; format < 3; ++format) {
        b->Args({format, 1920, 1080});
        b->Args({format, 3840, 2160});
    }
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(SurfaceCopyPlanes)->Apply(pictureSizes);
BENCHMARK(PeerAvImageCopy)->Apply(pictureSizes);
BENCHMARK(SurfaceAllocateAndCopy)->Apply(pictureSizes);
BENCHMARK(PeerAvImageAllocAndCopy)->Apply(pictureSizes);

} // namespace

/*
 * Checks how a surface lays out its planes in one buffer, copies picture rows into them, trims and
 * writes sound, and shares or owns memory when duplicated. A typical test sets a type and sizes,
 * calls allocate, then compares pointers, line sizes and bytes with numbers worked out by hand.
 * The malloc allocator serves the paths that succeed, while one that records the request and
 * returns null shows what was asked for and what a failed call leaves behind. Sound is planar
 * float, filled with values that tell channel and position.
 */
#include "glimvane/core/surface.h"
#include "glimvane/util/buffer_allocator.h"
#include "glimvane/util/malloc_allocator.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/imgutils.h>
}

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace tessarine {
namespace {

// Every type with a fixed picture layout.
const SurfaceType PictureTypes[] = {
    SurfaceType::rgb32,     SurfaceType::rgb24,     SurfaceType::rgbx,
    SurfaceType::bgrx,      SurfaceType::bgr32,     SurfaceType::bgr24,
    SurfaceType::gray,      SurfaceType::rgba64,    SurfaceType::rgb48,
    SurfaceType::rgb_p10,   SurfaceType::gbrp10,    SurfaceType::yuv422,
    SurfaceType::yuv420,    SurfaceType::yuv420p10, SurfaceType::yuv422p10,
    SurfaceType::yuv444p10, SurfaceType::yuv444,    SurfaceType::yuv422s,
    SurfaceType::yuv420s,   SurfaceType::yuv444s,   SurfaceType::yuvy,
    SurfaceType::uyvy,      SurfaceType::uyva,      SurfaceType::r10k,
    SurfaceType::b64a,      SurfaceType::dpx_rgb10_a_be, SurfaceType::dpx_rgb10_a_le,
};

bool isHalfHeightChroma(SurfaceType type) {
    return type == SurfaceType::yuv420 || type == SurfaceType::yuv420p10 ||
           type == SurfaceType::yuv420s;
}

// An odd height rounds up, so the last luma row still has a chroma row: 1081 rows give 541, and 1
// gives 1.
uint32_t rowsOf(const Surface& s, int plane) {
    return plane == 0 || !isHalfHeightChroma(s.type) ? s.height : (s.height + 1) / 2;
}

BufferAllocator* mallocAllocator() { return MallocAllocator::get().get(); }

// Hands out nothing, as an exhausted allocator does.
class EmptyAllocator : public BufferAllocator {
public:
    // Recording the size before failing tells a refusal made before this call, where requested
    // stays 0, from a failed allocation, and lets a test check a byte count without reserving
    // gigabytes.
    Buffer* alloc(unsigned long size, unsigned int flags) override {
        requested = size;
        return nullptr;
    }
    // A later call overwrites this, so a test that reuses the allocator has to reset it. The 2^34
    // compared below needs a 64-bit unsigned long.
    unsigned long requested = 0;
};

// Every plane the surface lays out lies inside its buffer. Small planes are written in full,
// large ones at both ends, so that the sanitizer build sees any plane that reaches past the
// end of the buffer.
void expectPlanesInsideBuffer(Surface& s) {
    ASSERT_TRUE(s.buffer);
    const uint8_t* begin = s.buffer->data;
    const uint8_t* end = begin + s.buffer->size;
    for (int p = 0; p < 3; ++p) {
        if (!s.planes[p])
            continue;
        // Widening one factor first keeps the product in 64 bits. A packed type such as rgb24 has
        // line size 0 for plane 1, so its count is 0 and nothing is written there, even if the
        // plane starts at the very end.
        const uint64_t bytes = uint64_t{s.linesizes[p]} * rowsOf(s, p);
        EXPECT_GE(s.planes[p], begin) << "plane " << p;
        EXPECT_LE(s.planes[p] + bytes, end) << "plane " << p;
        if (bytes <= (1u << 20)) {
            std::memset(s.planes[p], 0x5A + p, bytes);
        } else {
            s.planes[p][0] = 1;
            s.planes[p][bytes - 1] = 1;
        }
    }
}

TEST(Surface, EveryTypeHoldsEveryPlaneAtOddAndLargeSizes) {
    struct Size {
        uint32_t width, height;
    };
    // Widths 1 and 3 lie far below the 64-byte rounding, 65 and 129 just pass a multiple of it,
    // and the odd heights make halved chroma rows round up.
    const Size sizes[] = {{1, 1}, {1, 10}, {3, 3}, {65, 33}, {129, 7}, {1921, 1081}, {7681, 4321}};
    for (SurfaceType type : PictureTypes) {
        for (Size size : sizes) {
            SCOPED_TRACE(std::string(surface_type_str(type)) + " " +
                         std::to_string(size.width) + "x" + std::to_string(size.height));
            Surface s(type);
            s.width = size.width;
            s.height = size.height;
            ASSERT_TRUE(s.allocate(mallocAllocator(), 0));
            unsigned int expected[3] = {};
            ASSERT_TRUE(preferredLinesize(type, size.width, expected));
            for (int p = 0; p < 3; ++p)
                EXPECT_EQ(s.linesizes[p], expected[p]);
            EXPECT_EQ(s.planes[0], s.buffer->data);
            // The buffer may exceed preferredBufferSize, which counts some types without rounding
            // their rows: rgb24 at 1x10 is 30 bytes there, while the ten laid-out rows take 640.
            EXPECT_GE(s.buffer->size, preferredBufferSize(type, size.width, size.height));
            expectPlanesInsideBuffer(s);
        }
    }
}

// A packed row of 3 bytes is laid out at 64: ten rows need 640 bytes, not 30.
TEST(Surface, NarrowPackedPictureGetsRoomForItsRoundedRows) {
    Surface s(SurfaceType::rgb24);
    s.width = 1;
    s.height = 10;
    ASSERT_TRUE(s.allocate(mallocAllocator(), 0));
    EXPECT_EQ(s.linesizes[0], 64u);
    EXPECT_GE(s.buffer->size, 640u);
    // The plane after the first starts behind it, inside the buffer.
    EXPECT_EQ(s.planes[1], s.planes[0] + 640);
}

// The width 1921 rounds up to 1984 bytes, so plane 1 starts 1984 × 1081 = 2144704 bytes in. A
// chroma row is 1921 / 2 = 960 bytes, already 15 × 64, and 1081 rows halve to 541, which puts
// plane 2 another 519360 bytes on.
TEST(Surface, PlanesFollowEachOtherAtTheirRows) {
    Surface s(SurfaceType::yuv420);
    s.width = 1921;
    s.height = 1081;
    ASSERT_TRUE(s.allocate(mallocAllocator(), 0));
    EXPECT_EQ(s.planes[1], s.planes[0] + 1984u * 1081);
    EXPECT_EQ(s.planes[2], s.planes[1] + 960u * 541);
}

TEST(Surface, ImpossibleSizesAreRefused) {
    struct Case {
        SurfaceType type;
        uint32_t width, height;
    };
    // A line size must fit 32 bits after rounding. At 2^29 pixels of 8 bytes an rgba64 row is 2^32
    // bytes, one more than fits; a yuv420 row of 2^32 - 1 bytes rounds up to the same 2^32.
    const Case cases[] = {
        {SurfaceType::rgba64, UINT32_MAX, UINT32_MAX},
        {SurfaceType::rgba64, 1u << 29, 1},          // a row beyond 32 bits
        {SurfaceType::yuv444p10, UINT32_MAX, 4},
        {SurfaceType::yuv420, UINT32_MAX, UINT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(surface_type_str(c.type));
        EmptyAllocator allocator;
        Surface s(c.type);
        s.width = c.width;
        s.height = c.height;
        EXPECT_FALSE(s.allocate(&allocator, 0));
        EXPECT_EQ(allocator.requested, 0u) << "nothing is asked of the allocator";
        EXPECT_FALSE(s.buffer);
        EXPECT_EQ(s.planes[0], nullptr);
    }

    // The two counts multiplied still fit 64 bits, but 4 bytes per sample take the total to nearly
    // 2^66.
    Surface sound(SurfaceType::audio);
    sound.samples = UINT32_MAX;
    sound.channels = UINT32_MAX;
    EmptyAllocator allocator;
    EXPECT_FALSE(sound.allocate(&allocator, 0));
    EXPECT_FALSE(sound.buffer);
}

TEST(Surface, SoundSizesAreCountedInSixtyFourBits) {
    EmptyAllocator allocator;
    Surface s(SurfaceType::audio);
    s.samples = 1u << 20;
    s.channels = 1u << 12; // 2^32 samples in all: 16 GiB
    EXPECT_FALSE(s.allocate(&allocator, 0));
    // 2^32 samples of 4 bytes make 2^34. In 32 bits the sample count alone would wrap to 0, so the
    // recorded request pins the wide arithmetic.
    EXPECT_EQ(allocator.requested, 1ull << 34);
}

TEST(Surface, AllocatorWithoutMemoryLeavesNoBufferAndNullPlanes) {
    EmptyAllocator allocator;
    Surface s(SurfaceType::rgb32);
    s.width = 4;
    s.height = 4;
    ASSERT_TRUE(s.allocate(mallocAllocator(), 0));
    // The first call left a buffer and valid planes. A second call that fails has to clear both,
    // or the planes would go on pointing into memory the surface no longer holds.
    EXPECT_FALSE(s.allocate(&allocator, 0));
    EXPECT_FALSE(s.buffer);
    EXPECT_EQ(s.planes[0], nullptr);
    EXPECT_EQ(s.planes[1], nullptr);
}

TEST(Surface, SoundBufferHoldsEveryChannelAndLeavesPlanesAlone) {
    Surface s(SurfaceType::audio);
    s.channels = 6;
    s.samples = 1001;
    uint8_t marker = 0;
    s.planes[0] = &marker;
    ASSERT_TRUE(s.allocate(mallocAllocator(), 0));
    EXPECT_EQ(s.buffer->size, 6u * 1001 * 4);
    EXPECT_EQ(s.planes[0], &marker);
}

// A type without a fixed layout is not an error: allocate succeeds with a buffer of size 0, so a
// caller that needs room for pixels must check the size and not only the result. The stale 99
// shows that line sizes are reset as well.
TEST(Surface, UnknownTypeGetsAnEmptyBufferAndNoLineSizes) {
    Surface s(SurfaceType::v210);
    s.width = 1920;
    s.height = 1080;
    s.linesizes[0] = 99;
    ASSERT_TRUE(s.allocate(mallocAllocator(), 0));
    EXPECT_EQ(s.buffer->size, 0u);
    EXPECT_EQ(s.linesizes[0], 0u);
    EXPECT_EQ(s.planes[0], s.buffer->data);
    EXPECT_EQ(s.planes[1], nullptr);
}

// The caller's line sizes are used as they are, and every plane gets 51 rows though yuv420 chroma
// would need only 26: (128 + 64 + 64) × 51 = 13056 bytes.
TEST(Surface, KnownLineSizesGiveEveryPlaneTheFullHeight) {
    Surface s(SurfaceType::yuv420);
    s.width = 100;
    s.height = 51;
    s.linesizes[0] = 128;
    s.linesizes[1] = 64;
    s.linesizes[2] = 64;
    ASSERT_TRUE(s.allocateLinesizesKnown(mallocAllocator(), 0));
    EXPECT_EQ(s.buffer->size, 51u * 256);
    EXPECT_EQ(s.planes[1], s.planes[0] + 128 * 51);
    EXPECT_EQ(s.planes[2], s.planes[1] + 64 * 51);
    std::memset(s.planes[2], 1, 64 * 51);

    // Each plane's bytes are counted in 64 bits...
    Surface huge(SurfaceType::rgba64);
    // (2^32 - 1)^2 is just under 2^64, so one such plane can still be asked for; three together
    // cannot.
    huge.height = UINT32_MAX;
    huge.linesizes[0] = UINT32_MAX;
    EmptyAllocator allocator;
    EXPECT_FALSE(huge.allocateLinesizesKnown(&allocator, 0));
    EXPECT_EQ(allocator.requested, uint64_t{UINT32_MAX} * UINT32_MAX);
    // ...and a sum beyond them is refused before the allocator is asked.
    huge.linesizes[1] = huge.linesizes[2] = UINT32_MAX;
    allocator.requested = 0;
    EXPECT_FALSE(huge.allocateLinesizesKnown(&allocator, 0));
    EXPECT_EQ(allocator.requested, 0u);
    EXPECT_FALSE(huge.buffer);
}

// A libavutil picture with rows packed tighter than the surface's, and one with the same
// line sizes.
TEST(Surface, CopyPlanesCopiesEveryRowOfEveryPlane) {
    for (SurfaceType type : {SurfaceType::yuv420, SurfaceType::yuv444p10, SurfaceType::rgb24,
                             SurfaceType::gbrp10}) {
        SCOPED_TRACE(surface_type_str(type));
        Surface s(type);
        s.width = 67;
        s.height = 35;
        ASSERT_TRUE(s.allocate(mallocAllocator(), 0));

        int sourceStrides[3] = {};
        std::vector<std::vector<uint8_t>> sources(3);
        const uint8_t* sourcePlanes[3] = {};
        for (int p = 0; p < 3 && s.linesizes[p]; ++p) {
            sourceStrides[p] = static_cast<int>(s.linesizes[p]) - 11; // tighter rows
            // The source has no spare bytes after its last row. A yuv420 luma row is 128 bytes in
            // the surface and 117 here, so copying 128 per row would read past the vector.
            sources[p].resize(size_t(sourceStrides[p]) * rowsOf(s, p));
            // The counter wraps at 256 and each plane starts 50 higher, so a row or plane copied
            // to the wrong place shows up.
            std::iota(sources[p].begin(), sources[p].end(), uint8_t(p * 50));
            sourcePlanes[p] = sources[p].data();
        }
        s.copyPlanes(sourcePlanes, sourceStrides);
        for (int p = 0; p < 3 && s.linesizes[p]; ++p)
            for (uint32_t r = 0; r < rowsOf(s, p); ++r)
                ASSERT_EQ(std::memcmp(s.planes[p] + size_t(r) * s.linesizes[p],
                                      sources[p].data() + size_t(r) * sourceStrides[p],
                                      sourceStrides[p]),
                          0)
                    << "plane " << p << " row " << r;
    }
}

TEST(Surface, CopyPlanesAtEqualStridesAndWithWiderSourceRows) {
    Surface s(SurfaceType::gray);
    s.width = 64;
    s.height = 3;
    ASSERT_TRUE(s.allocate(mallocAllocator(), 0));
    std::vector<uint8_t> same(64 * 3);
    std::iota(same.begin(), same.end(), uint8_t(0));
    const uint8_t* planes[3] = {same.data(), nullptr, nullptr};
    int strides[3] = {64, 0, 0};
    s.copyPlanes(planes, strides);
    EXPECT_EQ(std::memcmp(s.planes[0], same.data(), same.size()), 0);

    // Rows of 100 bytes: the first 64 of each reach the surface.
    std::vector<uint8_t> wide(100 * 3);
    std::iota(wide.begin(), wide.end(), uint8_t(0));
    planes[0] = wide.data();
    strides[0] = 100;
    s.copyPlanes(planes, strides);
    // Row r begins at byte 100r in the source and 64r in the surface. Row 1 must therefore start
    // with 100; a copy in one block would put 64 there.
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(std::memcmp(s.planes[0] + r * 64, wide.data() + r * 100, 64), 0);
}

TEST(Surface, CopyPlanesStopsAtTheFirstMissingSourcePlane) {
    Surface s(SurfaceType::yuv444p10);
    s.width = 8;
    s.height = 2;
    ASSERT_TRUE(s.allocate(mallocAllocator(), 0));
    std::memset(s.buffer->data, 0, s.buffer->size);
    std::vector<uint8_t> source(64 * 2, 0xEE);
    // Plane 2 has a valid source on purpose: it must keep the zeros written above because the null
    // plane 1 ends the copy.
    const uint8_t* planes[3] = {source.data(), nullptr, source.data()};
    const int strides[3] = {64, 64, 64};
    s.copyPlanes(planes, strides);
    EXPECT_EQ(s.planes[0][0], 0xEE);
    EXPECT_EQ(s.planes[2][0], 0) << "planes after a missing one are not copied";

    Surface empty(SurfaceType::rgb24);
    empty.height = 2;
    empty.copyPlanes(planes, strides); // no buffer: nothing to copy into
}

TEST(Surface, CopiesShareTheBufferAndOwnTheirExtras) {
    // Static storage lets the callback add to the counter without a capture, and the reset below
    // keeps a repeated run in one process from starting at 42.
    static int releases = 0;
    releases = 0;
    Ref<Buffer> extra(MallocAllocator::get()->alloc(16, 0));
    {
        Surface original(2.5f, SurfaceType::rgb32);
        original.width = 16;
        original.height = 4;
        original.producerTags[0] = 7;
        ASSERT_TRUE(original.allocate(mallocAllocator(), 0));
        const char side[] = "side";
        original.setExtraData(9, side, 4);
        Buffer* extras[2] = {extra.get(), nullptr};
        original.setExtraBuffers(2, extras);
        original.hardwareBuffer = std::make_shared<int>(1);
        original.releaseContext = 42;
        original.releaseCallback = [](uint64_t context) { releases += int(context); };

        // The copy shares the pixel buffer and the hardware buffer but gets its own block of extra
        // data and its own references to the extra buffers. It starts without the callback, so the
        // context is released once, by the original.
        std::unique_ptr<Surface> copy = original.duplicate();
        EXPECT_EQ(copy->buffer, original.buffer);
        EXPECT_EQ(copy->planes[0], original.planes[0]);
        EXPECT_EQ(copy->linesizes[0], original.linesizes[0]);
        EXPECT_EQ(copy->producerTags[0], 7);
        EXPECT_FLOAT_EQ(copy->producerValue, 1.0f);
        EXPECT_NE(copy->extraData, original.extraData);
        EXPECT_EQ(std::memcmp(copy->extraData, "side", 4), 0);
        EXPECT_EQ(copy->extraDataType, 9u);
        EXPECT_EQ(copy->extraBufferCount, 2u);
        EXPECT_EQ(copy->extraBuffers[0], extra.get());
        EXPECT_EQ(copy->extraBuffers[1], nullptr);
        // One reference each for the local, the original and the copy.
        EXPECT_EQ(extra->refCount(), 3);
        EXPECT_EQ(copy->hardwareBuffer, original.hardwareBuffer);
        EXPECT_EQ(copy->releaseCallback, nullptr);
        copy.reset();
        EXPECT_EQ(releases, 0) << "the copy does not run the original's release callback";
        EXPECT_EQ(extra->refCount(), 2);
    }
    EXPECT_EQ(releases, 42);
    EXPECT_EQ(extra->refCount(), 1);
}

TEST(Surface, ExtraDataOfZeroBytesAndReplacedExtraBuffers) {
    Surface s(SurfaceType::rgb32);
    s.setExtraData(3, nullptr, 0);
    EXPECT_NE(s.extraData, nullptr);
    EXPECT_EQ(s.extraDataType, 3u);
    EXPECT_EQ(s.extraDataSize, 0u);

    Ref<Buffer> first(MallocAllocator::get()->alloc(4, 0));
    Buffer* list[1] = {first.get()};
    s.setExtraBuffers(1, list);
    // Setting the same list again keeps its buffers alive throughout.
    s.setExtraBuffers(1, s.extraBuffers);
    // The list passed in was the surface's own, so new references must be taken before the old
    // ones are dropped. The count of 2 is the local plus the surface.
    EXPECT_EQ(first->refCount(), 2);
    s.setExtraBuffers(0, nullptr);
    EXPECT_EQ(s.extraBuffers, nullptr);
    EXPECT_EQ(s.extraBufferCount, 0u);
    EXPECT_EQ(first->refCount(), 1);
}

TEST(Surface, RetypingForgetsPlanesOnly) {
    Surface s(SurfaceType::rgb32);
    s.width = 8;
    s.height = 8;
    ASSERT_TRUE(s.allocate(mallocAllocator(), 0));
    // Changing the type clears the planes and line sizes, which described the old layout, but
    // keeps the buffer and the picture size.
    EXPECT_TRUE(s._surface(0.5f, SurfaceType::gray));
    EXPECT_EQ(s.type, SurfaceType::gray);
    EXPECT_FLOAT_EQ(s.producerValue, 0.5f);
    EXPECT_EQ(s.planes[0], nullptr);
    EXPECT_EQ(s.linesizes[0], 0u);
    EXPECT_TRUE(s.buffer);
    EXPECT_EQ(s.width, 8u);
}

TEST(Surface, TextAndMemory) {
    Surface picture(SurfaceType::rgb24);
    picture.width = 1920;
    picture.height = 1080;
    EXPECT_EQ(picture.toString(), "type=rgb24 w=1920 h=1080");
    EXPECT_EQ(picture.memoryUsed(), int64_t(sizeof(Surface)));

    Surface sound(SurfaceType::audio);
    sound.rate = 48000;
    sound.channels = 2;
    sound.samples = 1024;
    EXPECT_EQ(sound.toString(), "type=audio rate=48000 channels=2 samples=1024");
    ASSERT_TRUE(sound.allocate(mallocAllocator(), 0));
    EXPECT_EQ(sound.memoryUsed(), int64_t(sizeof(Surface) + 2 * 1024 * 4));

    EXPECT_EQ(Surface(static_cast<SurfaceType>(77)).toString(), "type=unknown w=0 h=0");
}

// A sound surface whose channel c holds c × 10000 + s at sample s.
Surface numberedSound(uint32_t channels, uint32_t samples, uint32_t rate) {
    Surface s(SurfaceType::audio);
    s.channels = channels;
    s.samples = samples;
    s.rate = rate;
    EXPECT_TRUE(s.allocate(mallocAllocator(), 0));
    auto* data = reinterpret_cast<float*>(s.buffer->data);
    // Channels lie one after another, not interleaved. The numbers used here stay far below 2^24,
    // so float holds them exactly and the tests can compare for equality.
    for (uint32_t c = 0; c < channels; ++c)
        for (uint32_t i = 0; i < samples; ++i)
            data[c * samples + i] = float(c * 10000 + i);
    return s;
}

// The offset uses the current sample count, so after a trim this finds channel 1 only if the
// channels were moved together.
const float* channel(const Surface& s, uint32_t c) {
    return reinterpret_cast<const float*>(s.buffer->data) + size_t(c) * s.samples;
}

TEST(Surface, TrimAudioStartKeepsTheLaterSamplesOfEveryChannel) {
    Surface s = numberedSound(2, 1024, 48000);
    s.trimAudioStart(10'000'000); // 480 samples
    ASSERT_EQ(s.samples, 544u);
    for (uint32_t c = 0; c < 2; ++c) {
        EXPECT_EQ(channel(s, c)[0], float(c * 10000 + 480));
        EXPECT_EQ(channel(s, c)[543], float(c * 10000 + 1023));
    }
    // Channel 1 starts at index 544 after the trim; before it, this index held sample 544 of
    // channel 0.
    EXPECT_EQ(reinterpret_cast<const float*>(s.buffer->data)[544], 10480.0f);
}

TEST(Surface, TrimAudioEndKeepsTheEarlierSamplesOfEveryChannel) {
    Surface s = numberedSound(3, 1000, 1000);
    // Even a cut at the end moves data: channel 1 shifts from index 1000 to 900 and channel 2 from
    // 2000 to 1800.
    s.trimAudioEnd(100'000'000); // 100 samples
    ASSERT_EQ(s.samples, 900u);
    for (uint32_t c = 0; c < 3; ++c) {
        EXPECT_EQ(channel(s, c)[0], float(c * 10000));
        EXPECT_EQ(channel(s, c)[899], float(c * 10000 + 899));
    }
}

TEST(Surface, TrimEdges) {
    struct Case {
        const char* name;
        bool fromStart;
        long long ns;
        uint32_t samplesAfter;
    };
    // 1000 samples at 1000 per second last one second, so a sample is 1000000 ns. 999999 ns rounds
    // down to no sample, and a cut longer than the sound leaves 0. INT64_MAX ns times the rate
    // would not fit 64 bits.
    const Case cases[] = {
        {"end longer than the sound", false, 5'000'000'000, 0},
        {"start longer than the sound", true, 5'000'000'000, 0},
        {"exactly all", true, 1'000'000'000, 0},
        {"less than one sample", true, 999'999, 1000},
        {"zero", false, 0, 1000},
        // A negative duration trims nothing (it used to wrap into a huge count).
        {"negative start", true, -1'000'000, 1000},
        {"negative end", false, -1, 1000},
        {"beyond any count", true, INT64_MAX, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s = numberedSound(2, 1000, 1000);
        c.fromStart ? s.trimAudioStart(c.ns) : s.trimAudioEnd(c.ns);
        EXPECT_EQ(s.samples, c.samplesAfter);
        if (c.samplesAfter == 1000)
            EXPECT_EQ(channel(s, 1)[0], 10000.0f);
    }

    // Without a buffer the trim changes nothing, not even the count, though one second is longer
    // than the 10 samples.
    Surface noBuffer(SurfaceType::audio);
    noBuffer.samples = 10;
    noBuffer.rate = 1000;
    noBuffer.trimAudioStart(1'000'000'000);
    EXPECT_EQ(noBuffer.samples, 10u);
}

TEST(Surface, WriteAudioFillsTheStartOfEachChannel) {
    Surface s = numberedSound(2, 8, 48000);
    const float planar[] = {1, 2, 3, 4, 5, 6};
    // The input channels are 3 samples apart, the count, while the surface's stay 8 apart, so the
    // 4 goes to index 8. Index 3 still holds its old 3; a write running on would have left 4
    // there.
    s.writeAudioFloatPlanar(planar, 3);
    EXPECT_EQ(channel(s, 0)[0], 1.0f);
    EXPECT_EQ(channel(s, 0)[2], 3.0f);
    EXPECT_EQ(channel(s, 0)[3], 3.0f) << "beyond count the channel keeps its samples";
    EXPECT_EQ(channel(s, 1)[0], 4.0f);
    EXPECT_EQ(s.samples, 8u);

    const float left[] = {7, 8};
    const float right[] = {9, 10};
    const float* channels[] = {left, right};
    s.writeAudioFloat(channels, 2);
    EXPECT_EQ(channel(s, 0)[1], 8.0f);
    EXPECT_EQ(channel(s, 1)[1], 10.0f);
}

TEST(Surface, WriteAudioWritesAtMostSixteenChannels) {
    Surface s = numberedSound(18, 4, 48000);
    // The numbered sound holds no -1, so it marks what was written: channel 15 is the last, and
    // channel 16 keeps its 160000.
    std::vector<float> planar(18 * 4, -1.0f);
    s.writeAudioFloatPlanar(planar.data(), 4);
    EXPECT_EQ(channel(s, 15)[0], -1.0f);
    EXPECT_EQ(channel(s, 16)[0], 160000.0f);

    Surface noBuffer(SurfaceType::audio);
    noBuffer.channels = 2;
    noBuffer.samples = 4;
    noBuffer.writeAudioFloatPlanar(planar.data(), 4);
    EXPECT_FALSE(noBuffer.buffer);
}

} // namespace
} // namespace tessarine

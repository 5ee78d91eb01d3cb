/*
 * Holds one picture or block of sound and manages the memory behind it. The allocate functions
 * obtain a buffer and derive the plane addresses from the line sizes; copyPlanes then fills those
 * planes. Sound has no planes: its channels lie one after another in the buffer as floats, each
 * samples long, and the write and trim methods all rely on that spacing. Extra data and extra
 * buffers travel with a surface and are released with it.
 */
#include "glimvane/core/surface.h"

#include "core/surface_layout.h"
#include "glimvane/util/alloc.h"
#include "glimvane/util/buffer_allocator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

namespace tessarine {

namespace {

// Sound operations write at most this many channels.
constexpr uint32_t MaxWrittenChannels = 16;

} // namespace

Surface::Surface(SurfaceType surfaceType) : type(surfaceType) {}

Surface::Surface(float value, SurfaceType surfaceType) : type(surfaceType), producerValue(value) {}

// Planes are copied as addresses, so both surfaces look at the same picture memory and a write
// through one shows in the other. Extra data is duplicated, and extra buffers gain a reference
// each. The release callback is not taken over.
Surface::Surface(const Surface& other)
    : type(other.type), width(other.width), height(other.height), channels(other.channels),
      rate(other.rate), samples(other.samples), buffer(other.buffer),
      hardwareBuffer(other.hardwareBuffer) {
    std::copy(std::begin(other.planes), std::end(other.planes), planes);
    std::copy(std::begin(other.linesizes), std::end(other.linesizes), linesizes);
    std::copy(std::begin(other.producerTags), std::end(other.producerTags), producerTags);
    if (other.extraData)
        setExtraData(other.extraDataType, other.extraData, other.extraDataSize);
    if (other.extraBuffers)
        setExtraBuffers(other.extraBufferCount, other.extraBuffers);
}

Surface::~Surface() {
    freeExtraData();
    releaseExtraBuffers();
    // The callback runs while the main and hardware buffers are still held; they are let go only
    // afterwards.
    if (releaseCallback)
        releaseCallback(releaseContext);
    hardwareBuffer.reset();
    buffer.reset();
}

std::unique_ptr<Surface> Surface::duplicate() const { return std::make_unique<Surface>(*this); }

std::string Surface::toString() const {
    if (type == SurfaceType::audio)
        return fmt::format("type={} rate={} channels={} samples={}", surface_type_str(type), rate,
                           channels, samples);
    return fmt::format("type={} w={} h={}", surface_type_str(type), width, height);
}

// Clears the plane addresses and line sizes but leaves the buffer and the dimensions as they were.
bool Surface::_surface(float value, SurfaceType surfaceType) {
    type = surfaceType;
    producerValue = value;
    std::fill(std::begin(planes), std::end(planes), nullptr);
    std::fill(std::begin(linesizes), std::end(linesizes), 0u);
    return true;
}

void Surface::freeExtraData() {
    tolv_free(extraData);
    extraData = nullptr;
}

void Surface::setExtraData(unsigned int dataType, const void* data, unsigned int size) {
    // The old block goes first, so data must not point into it.
    freeExtraData();
    // A size of 0 still asks for one byte: the copy constructor tests the pointer to decide
    // whether there is extra data, so an empty block with a type needs a non-null address.
    extraData = static_cast<uint8_t*>(tolv_malloc(size == 0 ? 1 : size));
    if (!extraData)
        return;
    // With null data the block is only reserved, and nothing is copied into it.
    if (data)
        std::memcpy(extraData, data, size);
    extraDataType = dataType;
    extraDataSize = size;
}

void Surface::releaseExtraBuffers() {
    for (uint32_t i = 0; i < extraBufferCount; ++i)
        if (extraBuffers[i])
            extraBuffers[i]->decRef();
    tolv_free(extraBuffers);
    extraBuffers = nullptr;
    extraBufferCount = 0;
}

void Surface::setExtraBuffers(unsigned int count, Buffer** buffers) {
    // References on the new buffers first: the lists may share entries.
    Buffer** taken = nullptr;
    if (count != 0) {
        taken = static_cast<Buffer**>(tolv_calloc(count, sizeof(Buffer*)));
        if (taken) {
            for (unsigned int i = 0; i < count; ++i) {
                taken[i] = buffers[i];
                if (taken[i])
                    taken[i]->incRef();
            }
        }
    }
    // A buffer in both lists with a single reference goes 1, 2, 1 this way. Releasing first would
    // take it to 0 before the new list could hold it.
    releaseExtraBuffers();
    extraBuffers = taken;
    extraBufferCount = taken ? count : 0;
}

// Extra data and extra buffers are not counted, and a buffer shared by several surfaces is counted
// in each of them.
int64_t Surface::memoryUsed() const {
    return static_cast<int64_t>(sizeof(Surface) + (buffer ? buffer->size : 0));
}

// The old plane addresses point into the previous buffer, so they are cleared together with the
// change. Passing null drops the buffer.
void Surface::takeBuffer(Buffer* obtained) {
    buffer = obtained;
    std::fill(std::begin(planes), std::end(planes), nullptr);
}

// Places each plane directly after the one before. For yuv420 at 1920x1080 with line sizes 1920,
// 960, 960 and planeRows 540, plane 1 starts at 2073600 and plane 2 at 2592000. A line size of 0
// ends the chain. The buffer must be present.
void Surface::layOutPlanes(uint32_t planeRows) {
    planes[0] = buffer->data;
    if (linesizes[0] != 0) {
        planes[1] = planes[0] + uint64_t{linesizes[0]} * height;
        if (linesizes[1] != 0)
            planes[2] = planes[1] + uint64_t{linesizes[1]} * planeRows;
    }
}

bool Surface::allocate(BufferAllocator* allocator, unsigned int flags) {
    using namespace surface_layout;
    if (type == SurfaceType::audio) {
        uint64_t bytes = 0;
        if (!multiply(uint64_t{samples} * channels, sizeof(float), bytes)) {
            takeBuffer(nullptr);
            return false;
        }
        buffer = allocator->alloc(bytes, flags);
        return static_cast<bool>(buffer);
    }

    Layout layout;
    const bool known = compute(type, width, height, layout);
    // A type without a layout rule gives 0 here, so the allocator is asked for 0 bytes and the
    // line sizes end up 0.
    uint64_t bytes = preferredBufferSize(type, width, height);
    if (known) {
        // The planes at their rounded line sizes may reach past the tight size.
        uint64_t extent = 0;
        for (int p = 0; p < 3; ++p) {
            uint64_t planeBytes = 0;
            if (layout.linesizes[p] > UINT32_MAX ||
                !multiply(layout.linesizes[p], layout.rows[p], planeBytes) ||
                !add(extent, planeBytes, extent)) {
                takeBuffer(nullptr);
                std::fill(std::begin(linesizes), std::end(linesizes), 0u);
                return false;
            }
        }
        // For rgb24 at 100x10 the tight size is 3000 bytes, but lines rounded to 320 bytes need
        // 3200, so 3200 is requested.
        bytes = std::max(bytes, extent);
    }

    takeBuffer(allocator->alloc(bytes, flags));
    std::fill(std::begin(linesizes), std::end(linesizes), 0u);
    // The loop above has refused line sizes over 32 bits, so this cast loses nothing.
    if (known)
        for (int p = 0; p < 3; ++p)
            linesizes[p] = static_cast<uint32_t>(layout.linesizes[p]);
    if (!buffer)
        return false;
    layOutPlanes(chromaRows(type, height));
    return true;
}

// Uses the line sizes already set by the caller. Every plane is counted with the full height,
// whatever the type, and layOutPlanes gets the same height so that addresses and size agree.
bool Surface::allocateLinesizesKnown(BufferAllocator* allocator, unsigned int flags) {
    using namespace surface_layout;
    uint64_t bytes = 0;
    for (uint32_t size : linesizes) {
        uint64_t planeBytes = 0;
        if (!multiply(size, height, planeBytes) || !add(bytes, planeBytes, bytes)) {
            takeBuffer(nullptr);
            return false;
        }
    }
    buffer = allocator->alloc(bytes, flags);
    if (!buffer) {
        std::fill(std::begin(planes), std::end(planes), nullptr);
        return false;
    }
    layOutPlanes(height);
    return true;
}

// Stops at the first plane missing on either side, so later planes are not copied either.
void Surface::copyPlanes(const uint8_t* const* srcPlanes, const int* srcLinesizes) {
    const uint32_t chroma = surface_layout::chromaRows(type, height);
    for (int p = 0; p < 3; ++p) {
        // Without a destination plane (no buffer) there is nowhere to copy to.
        if (!srcPlanes[p] || !planes[p])
            return;
        const size_t rows = p == 0 ? height : chroma;
        const size_t srcStride = static_cast<unsigned int>(srcLinesizes[p]);
        const size_t dstStride = linesizes[p];
        // Equal strides allow one copy of the whole plane, padding included. Otherwise each row
        // copies the shorter stride: from 1920 to 1984, the last 64 bytes of a destination row
        // keep their content.
        if (srcStride == dstStride) {
            std::memcpy(planes[p], srcPlanes[p], rows * dstStride);
            continue;
        }
        const size_t rowBytes = std::min(srcStride, dstStride);
        for (size_t r = 0; r < rows; ++r)
            std::memcpy(planes[p] + r * dstStride, srcPlanes[p] + r * srcStride, rowBytes);
    }
}

// Source channels lie count floats apart, destination channels samples apart. With samples at
// 1024, channel 2 starts at float 2048 even when count is smaller.
void Surface::writeAudioFloatPlanar(const float* src, size_t count) {
    if (!buffer || !buffer->data)
        return;
    auto* channelData = reinterpret_cast<float*>(buffer->data);
    const uint32_t written = std::min(channels, MaxWrittenChannels);
    for (uint32_t c = 0; c < written; ++c)
        std::memcpy(channelData + size_t{c} * samples, src + c * count, count * sizeof(float));
}

void Surface::writeAudioFloat(const float* const* src, size_t count) {
    if (!buffer || !buffer->data)
        return;
    auto* channelData = reinterpret_cast<float*>(buffer->data);
    const uint32_t written = std::min(channels, MaxWrittenChannels);
    for (uint32_t c = 0; c < written; ++c)
        std::memcpy(channelData + size_t{c} * samples, src[c], count * sizeof(float));
}

// The fraction is cut off: at a rate of 48000, 500000000 ns gives 24000 samples.
uint64_t Surface::samplesIn(long long ns) const {
    if (ns <= 0)
        return 0;
    const double count = rate * (static_cast<double>(ns) / 1e9);
    // Beyond every possible sample count: all of them.
    if (!(count < 4294967296.0))
        return UINT64_MAX;
    return static_cast<uint64_t>(count);
}

// Closes the gaps between shortened channels. Trimming 200 of 1000 samples from the start moves
// channel 1 from float 1200 to float 800. Going upwards, a channel's new place ends before the
// next channel's source begins, so nothing unread is overwritten. A channel may overlap itself,
// hence memmove.
void Surface::repackChannels(uint32_t kept, uint32_t skip) {
    auto* channelData = reinterpret_cast<float*>(buffer->data);
    for (uint32_t c = 0; c < channels; ++c)
        std::memmove(channelData + size_t{c} * kept, channelData + size_t{c} * samples + skip,
                     size_t{kept} * sizeof(float));
    // Set last, because the loop needs the old count as the distance between source channels.
    samples = kept;
}

void Surface::trimAudio(long long ns, bool fromStart) {
    if (!buffer || !buffer->data)
        return;
    const uint64_t n = samplesIn(ns);
    // Also catches the UINT64_MAX from samplesIn. Below this point n is less than samples, so it
    // fits in 32 bits.
    if (n >= samples) {
        samples = 0;
        return;
    }
    if (n != 0)
        repackChannels(samples - static_cast<uint32_t>(n), fromStart ? static_cast<uint32_t>(n) : 0);
}

void Surface::trimAudioStart(long long ns) { trimAudio(ns, true); }

void Surface::trimAudioEnd(long long ns) { trimAudio(ns, false); }

} // namespace tessarine

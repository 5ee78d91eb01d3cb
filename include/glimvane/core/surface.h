#pragma once
// Typed memory of one decoded picture or block of sound: up to three picture planes with their
// line sizes, or planar 32-bit float channels (channel c at float c × samples). Decoders in
// modules build surfaces; the pipeline, the audio renderer and the frame graph read them.
#include "glimvane/core/refcounted.h"
#include "glimvane/util/buffer.h"
#include "glimvane/util/export.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tessarine {

class BufferAllocator;

// Layout of a surface's memory. The numbers travel in stream descriptions and logs.
enum class SurfaceType : int32_t {
    rgb32 = 32,
    rgb24 = 33,
    rgbx = 34,
    bgrx = 35,
    bgr32 = 36,
    bgr24 = 37,
    gray = 38,
    rgba64 = 39,
    rgb48 = 40,
    rgb_p10 = 41,
    gbrp10 = 42,
    yuv422 = 100,
    yuv420 = 101,
    yuv420p10 = 102,
    yuv422p10 = 103,
    yuv444p10 = 104,
    yuv444 = 105,
    yuv422s = 106,
    yuv420s = 107,
    yuv444s = 108,
    yuvy = 109,
    uyvy = 110,
    uyva = 111,
    v210 = 112,
    r10k = 113,
    b64a = 114,
    dxt1_rgb = 115,
    dxt5_rgba = 116,
    dxt5_ycocgr = 117,
    dxt5_ycocgr_rgtc = 118,
    notchlc = 119,
    nv12 = 120,
    p010 = 121,
    prkl = 122,
    zvx = 123,
    zvx_alpha = 124,
    zvx_hq = 125,
    zvx_hq_alpha = 126,
    vaapi = 127,
    vdpau = 128,
    dpx_rgb10_a_be = 129,
    dpx_rgb10_a_le = 130,
    generic = 200,
    opengl = 1000,
    compressed = 1001,
    audio = 10000,
    // What a description without a surface type yet carries.
    error = 100000,
};

// The type's name ("rgb32", "yuv420", "audio", "<error>"...); "unknown" for other values.
GLIM_EXPORT const char* surface_type_str(SurfaceType type);

// Bytes of a tightly packed picture of the type (0 for a type without a fixed layout, and for
// a size that 64 bits cannot hold). Planes laid out at the preferred line sizes may need more:
// Surface::allocate covers both.
GLIM_EXPORT uint64_t preferredBufferSize(SurfaceType type, unsigned int width,
                                         unsigned int height);
// Line sizes of the three planes, each rounded up to 64 bytes so that rows start aligned.
// False, out untouched, for a type without a fixed layout or a line size beyond 32 bits.
GLIM_EXPORT bool preferredLinesize(SurfaceType type, unsigned int width, unsigned int* linesizes);
// Rows of the three planes for the YUV types 100 to 109 (the 4:2:0 ones have ⌈height/2⌉ rows
// of chroma); false, out untouched, for every other type.
GLIM_EXPORT bool preferredPlaneHeight(SurfaceType type, unsigned int height,
                                      unsigned int* heights);

class GLIM_EXPORT Surface {
public:
    using ReleaseCallback = void (*)(uint64_t context);

    explicit Surface(SurfaceType type);
    Surface(float producerValue, SurfaceType type);
    // Shares the main buffer (the copy's planes point into the same memory) and the hardware
    // buffer; copies the extra data and takes references on the extra buffers. The release
    // callback stays with the original.
    Surface(const Surface& other);
    Surface& operator=(const Surface&) = delete;
    virtual ~Surface();

    virtual std::unique_ptr<Surface> duplicate() const;
    // "type=rgb24 w=1920 h=1080", or "type=audio rate=48000 channels=2 samples=1024".
    virtual std::string toString() const;

    // Re-types the surface and forgets its planes; everything else stays. Always true.
    bool _surface(float producerValue, SurfaceType type);

    // Copies size bytes of data (none when data is null) into a block of its own. When no
    // memory can be had the surface keeps no extra data.
    void setExtraData(unsigned int type, const void* data, unsigned int size);
    // Takes a reference on each given buffer (null entries stay null).
    void setExtraBuffers(unsigned int count, Buffer** buffers);

    // The record plus the main buffer.
    int64_t memoryUsed() const;

    // Obtains a main buffer that holds every plane at the preferred line sizes (pictures) or
    // channels × samples floats (sound), and lays out the planes. False, with no main buffer
    // and null planes, when the allocator gives nothing or the size cannot be represented.
    bool allocate(BufferAllocator* allocator, unsigned int flags);
    // The same for line sizes the caller has set: every plane gets height rows.
    bool allocateLinesizesKnown(BufferAllocator* allocator, unsigned int flags);

    // Copies the rows of up to three source planes; stops at the first null source plane.
    // Rows longer than the destination's line size are cut. Source line sizes must not be
    // negative (bottom-up pictures are not supported).
    void copyPlanes(const uint8_t* const* srcPlanes, const int* srcLinesizes);

    // Sound. src holds count floats of channel 0, then of channel 1, and so on.
    void writeAudioFloatPlanar(const float* src, size_t count);
    // src[c] points at the count floats of channel c.
    void writeAudioFloat(const float* const* src, size_t count);
    // Drop the given duration of sound from the start or the end of every channel.
    void trimAudioStart(long long ns);
    void trimAudioEnd(long long ns);

    SurfaceType type;
    uint32_t width = 0;
    uint32_t height = 0;
    // Set by producers; this library only keeps it.
    float producerValue = 1.0f;
    uint32_t channels = 0;
    uint32_t rate = 0;
    uint32_t samples = 0;
    Ref<Buffer> buffer;
    uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    uint32_t linesizes[3] = {0, 0, 0};
    // Set by producers; this library only copies them.
    int32_t producerTags[2] = {0, 1};
    // From tolv_malloc.
    uint8_t* extraData = nullptr;
    uint32_t extraDataType = 0;
    uint32_t extraDataSize = 0;
    // From tolv_malloc; each non-null entry holds one reference.
    Buffer** extraBuffers = nullptr;
    uint32_t extraBufferCount = 0;
    // Set when the picture lives in hardware memory.
    std::shared_ptr<void> hardwareBuffer;
    uint64_t releaseContext = 0;
    // Called once with releaseContext when this surface (not a copy) is destroyed.
    ReleaseCallback releaseCallback = nullptr;

private:
    void freeExtraData();
    void releaseExtraBuffers();
    void takeBuffer(Buffer* obtained);
    // Points the planes into the main buffer one after another; planes 1 and 2 have
    // planeRows rows.
    void layOutPlanes(uint32_t planeRows);
    void trimAudio(long long ns, bool fromStart);
    // Moves the channels, now m samples each, so that channel c starts at float c × m; the
    // first kept sample of each channel is at skip.
    void repackChannels(uint32_t kept, uint32_t skip);
    // Samples that ns of sound holds at this rate, or nothing for a duration not above zero.
    uint64_t samplesIn(long long ns) const;
};

} // namespace tessarine

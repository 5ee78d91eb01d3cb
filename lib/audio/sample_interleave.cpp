/*
 * Rearranges multi-channel samples between one buffer per channel and a single buffer of
 * consecutive frames, and picks single channels out of the latter. The exported functions choose
 * an element type by sample width and hand over to three templates; interleave and deinterleave
 * then branch on the channel count, to a loop of fixed width or to a general one. Values are
 * moved, not converted, and input and output must not overlap.
 */
#include "glimvane/audio/sample_interleave.h"

#include "audio/vector_clones.h"

#include <cstddef>
#include <cstring>

namespace tessarine {

namespace {

// A sample of Bytes bytes, moved without being interpreted.
template <size_t Bytes>
struct Unit {
    // A plain byte array has alignment 1 and no padding, so Unit<3> is three bytes long and may
    // start at any address, as packed 24-bit samples do.
    uint8_t bytes[Bytes];
};

// With the channel count known at compile time the compiler turns the frame loop into
// vector shuffles; the common counts (mono, stereo, quad, 5.1, 7.1) take that road.
template <typename T, uint32_t Channels>
void interleaveFixed(uint32_t samples, const void* planes[], void* out) {
    T* __restrict dst = static_cast<T*>(out);
    const T* __restrict src[Channels];
    for (uint32_t c = 0; c < Channels; ++c)
        src[c] = static_cast<const T*>(planes[c]);
    // Frame s starts at s * Channels: in stereo, sample 1 of channel 1 lands at index 3.
    for (uint32_t s = 0; s < samples; ++s)
        for (uint32_t c = 0; c < Channels; ++c)
            dst[size_t{s} * Channels + c] = src[c][s];
}

// The inverse of interleaveFixed: with two channels, input index 5 goes to sample 2 of plane 1.
template <typename T, uint32_t Channels>
void deinterleaveFixed(uint32_t samples, const void* in, void* planes[]) {
    const T* __restrict src = static_cast<const T*>(in);
    T* __restrict dst[Channels];
    for (uint32_t c = 0; c < Channels; ++c)
        dst[c] = static_cast<T*>(planes[c]);
    for (uint32_t s = 0; s < samples; ++s)
        for (uint32_t c = 0; c < Channels; ++c)
            dst[c][s] = src[size_t{s} * Channels + c];
}

// Counts without a case below, such as 3 or 5, fall through to the general loop, which gives the
// same layout. With zero channels nothing is written.
template <typename T>
void interleave(uint32_t channels, uint32_t samples, const void* planes[], void* out) {
    switch (channels) {
    case 1:
        // One channel has the same layout either way, so a block copy is enough.
        std::memcpy(out, planes[0], size_t{samples} * sizeof(T));
        return;
    case 2:
        return interleaveFixed<T, 2>(samples, planes, out);
    case 4:
        return interleaveFixed<T, 4>(samples, planes, out);
    case 6:
        return interleaveFixed<T, 6>(samples, planes, out);
    case 8:
        return interleaveFixed<T, 8>(samples, planes, out);
    }
    T* __restrict dst = static_cast<T*>(out);
    // Works through one plane at a time, writing every channels-th element: with three channels,
    // plane 1 fills indices 1, 4, 7 and so on.
    for (uint32_t c = 0; c < channels; ++c) {
        const T* __restrict src = static_cast<const T*>(planes[c]);
        for (uint32_t s = 0; s < samples; ++s)
            dst[size_t{s} * channels + c] = src[s];
    }
}

// Splits frames back into planes with the same choice of paths as interleave, so the two must
// agree on the index formula. Each plane needs room for samples elements.
template <typename T>
void deinterleave(uint32_t channels, uint32_t samples, const void* in, void* planes[]) {
    switch (channels) {
    case 1:
        std::memcpy(planes[0], in, size_t{samples} * sizeof(T));
        return;
    case 2:
        return deinterleaveFixed<T, 2>(samples, in, planes);
    case 4:
        return deinterleaveFixed<T, 4>(samples, in, planes);
    case 6:
        return deinterleaveFixed<T, 6>(samples, in, planes);
    case 8:
        return deinterleaveFixed<T, 8>(samples, in, planes);
    }
    const T* __restrict src = static_cast<const T*>(in);
    // Each pass walks the whole input with a stride of channels elements and fills one plane.
    for (uint32_t c = 0; c < channels; ++c) {
        T* __restrict dst = static_cast<T*>(planes[c]);
        for (uint32_t s = 0; s < samples; ++s)
            dst[s] = src[size_t{s} * channels + c];
    }
}

// channel counts from 0 and must be below channels, or the read runs into the next frame. With six
// channels, channel 2 is taken from indices 2, 8, 14 and so on.
template <typename T>
void extract(uint32_t channels, uint32_t samples, uint32_t channel, const T* __restrict in,
             T* __restrict out) {
    for (uint32_t s = 0; s < samples; ++s)
        out[s] = in[size_t{s} * channels + channel];
}

} // namespace

// The element type only sets the width to move, so signed and unsigned samples can take the same
// route.
GLIM_SAMPLE_LOOP
void interleaveSamples8bit(uint32_t channels, uint32_t samples, const void* planes[], void* out) {
    interleave<uint8_t>(channels, samples, planes, out);
}
GLIM_SAMPLE_LOOP
void interleaveSamples16bit(uint32_t channels, uint32_t samples, const void* planes[],
                            void* out) {
    interleave<uint16_t>(channels, samples, planes, out);
}
// No built-in integer is three bytes wide, hence Unit<3>, which moves each sample whole and keeps
// its byte order.
GLIM_SAMPLE_LOOP
void interleaveSamples24bit(uint32_t channels, uint32_t samples, const void* planes[],
                            void* out) {
    interleave<Unit<3>>(channels, samples, planes, out);
}
GLIM_SAMPLE_LOOP
void interleaveSamples32bit(uint32_t channels, uint32_t samples, const void* planes[],
                            void* out) {
    interleave<uint32_t>(channels, samples, planes, out);
}

// samples counts per channel here and in the functions below, so the input holds channels *
// samples elements.
GLIM_SAMPLE_LOOP
void deinterleaveSamples8bit(uint32_t channels, uint32_t samples, const void* in,
                             void* planes[]) {
    deinterleave<uint8_t>(channels, samples, in, planes);
}
GLIM_SAMPLE_LOOP
void deinterleaveSamples16bit(uint32_t channels, uint32_t samples, const void* in,
                              void* planes[]) {
    deinterleave<uint16_t>(channels, samples, in, planes);
}
GLIM_SAMPLE_LOOP
void deinterleaveSamples24bit(uint32_t channels, uint32_t samples, const void* in,
                              void* planes[]) {
    deinterleave<Unit<3>>(channels, samples, in, planes);
}
GLIM_SAMPLE_LOOP
void deinterleaveSamples32bit(uint32_t channels, uint32_t samples, const void* in,
                              void* planes[]) {
    deinterleave<uint32_t>(channels, samples, in, planes);
}

GLIM_SAMPLE_LOOP
void extractInterleavedChannelS8(uint32_t channels, uint32_t samples, uint32_t channel,
                                 const int8_t in[], int8_t out[]) {
    extract(channels, samples, channel, in, out);
}
GLIM_SAMPLE_LOOP
void extractInterleavedChannelU8(uint32_t channels, uint32_t samples, uint32_t channel,
                                 const uint8_t in[], uint8_t out[]) {
    extract(channels, samples, channel, in, out);
}
GLIM_SAMPLE_LOOP
void extractInterleavedChannelS16(uint32_t channels, uint32_t samples, uint32_t channel,
                                  const int16_t in[], int16_t out[]) {
    extract(channels, samples, channel, in, out);
}
GLIM_SAMPLE_LOOP
void extractInterleavedChannelU16(uint32_t channels, uint32_t samples, uint32_t channel,
                                  const uint16_t in[], uint16_t out[]) {
    extract(channels, samples, channel, in, out);
}
// Buffers are given as bytes, but samples and channel count three-byte units: in stereo, sample 1
// of channel 1 is unit 3, which is bytes 9 to 11.
GLIM_SAMPLE_LOOP
void extractInterleavedChannelS24(uint32_t channels, uint32_t samples, uint32_t channel,
                                  const uint8_t in[], uint8_t out[]) {
    extract(channels, samples, channel, reinterpret_cast<const Unit<3>*>(in),
            reinterpret_cast<Unit<3>*>(out));
}
GLIM_SAMPLE_LOOP
void extractInterleavedChannelU32(uint32_t channels, uint32_t samples, uint32_t channel,
                                  const uint32_t in[], uint32_t out[]) {
    extract(channels, samples, channel, in, out);
}
GLIM_SAMPLE_LOOP
void extractInterleavedChannelS32(uint32_t channels, uint32_t samples, uint32_t channel,
                                  const int32_t in[], int32_t out[]) {
    extract(channels, samples, channel, in, out);
}
// Floats are copied without scaling or clamping, so values beyond ±1 pass through as they are.
GLIM_SAMPLE_LOOP
void extractInterleavedChannelF32(uint32_t channels, uint32_t samples, uint32_t channel,
                                  const float in[], float out[]) {
    extract(channels, samples, channel, in, out);
}

} // namespace tessarine

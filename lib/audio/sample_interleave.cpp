#include "glimvane/audio/sample_interleave.h"

#include <cstddef>
#include <cstring>

namespace tessarine {

namespace {

// A sample of Bytes bytes, moved without being interpreted.
template <size_t Bytes>
struct Unit {
    uint8_t bytes[Bytes];
};

template <typename T>
void interleave(uint32_t channels, uint32_t samples, const void* planes[], void* out) {
    T* __restrict dst = static_cast<T*>(out);
    for (uint32_t c = 0; c < channels; ++c) {
        const T* __restrict src = static_cast<const T*>(planes[c]);
        for (uint32_t s = 0; s < samples; ++s)
            dst[size_t{s} * channels + c] = src[s];
    }
}

template <typename T>
void deinterleave(uint32_t channels, uint32_t samples, const void* in, void* planes[]) {
    const T* __restrict src = static_cast<const T*>(in);
    for (uint32_t c = 0; c < channels; ++c) {
        T* __restrict dst = static_cast<T*>(planes[c]);
        for (uint32_t s = 0; s < samples; ++s)
            dst[s] = src[size_t{s} * channels + c];
    }
}

template <typename T>
void extract(uint32_t channels, uint32_t samples, uint32_t channel, const T* __restrict in,
             T* __restrict out) {
    for (uint32_t s = 0; s < samples; ++s)
        out[s] = in[size_t{s} * channels + channel];
}

} // namespace

void interleaveSamples8bit(uint32_t channels, uint32_t samples, const void* planes[], void* out) {
    interleave<uint8_t>(channels, samples, planes, out);
}
void interleaveSamples16bit(uint32_t channels, uint32_t samples, const void* planes[],
                            void* out) {
    interleave<uint16_t>(channels, samples, planes, out);
}
void interleaveSamples24bit(uint32_t channels, uint32_t samples, const void* planes[],
                            void* out) {
    interleave<Unit<3>>(channels, samples, planes, out);
}
void interleaveSamples32bit(uint32_t channels, uint32_t samples, const void* planes[],
                            void* out) {
    interleave<uint32_t>(channels, samples, planes, out);
}

void deinterleaveSamples8bit(uint32_t channels, uint32_t samples, const void* in,
                             void* planes[]) {
    deinterleave<uint8_t>(channels, samples, in, planes);
}
void deinterleaveSamples16bit(uint32_t channels, uint32_t samples, const void* in,
                              void* planes[]) {
    deinterleave<uint16_t>(channels, samples, in, planes);
}
void deinterleaveSamples24bit(uint32_t channels, uint32_t samples, const void* in,
                              void* planes[]) {
    deinterleave<Unit<3>>(channels, samples, in, planes);
}
void deinterleaveSamples32bit(uint32_t channels, uint32_t samples, const void* in,
                              void* planes[]) {
    deinterleave<uint32_t>(channels, samples, in, planes);
}

void extractInterleavedChannelS8(uint32_t channels, uint32_t samples, uint32_t channel,
                                 const int8_t in[], int8_t out[]) {
    extract(channels, samples, channel, in, out);
}
void extractInterleavedChannelU8(uint32_t channels, uint32_t samples, uint32_t channel,
                                 const uint8_t in[], uint8_t out[]) {
    extract(channels, samples, channel, in, out);
}
void extractInterleavedChannelS16(uint32_t channels, uint32_t samples, uint32_t channel,
                                  const int16_t in[], int16_t out[]) {
    extract(channels, samples, channel, in, out);
}
void extractInterleavedChannelU16(uint32_t channels, uint32_t samples, uint32_t channel,
                                  const uint16_t in[], uint16_t out[]) {
    extract(channels, samples, channel, in, out);
}
void extractInterleavedChannelS24(uint32_t channels, uint32_t samples, uint32_t channel,
                                  const uint8_t in[], uint8_t out[]) {
    extract(channels, samples, channel, reinterpret_cast<const Unit<3>*>(in),
            reinterpret_cast<Unit<3>*>(out));
}
void extractInterleavedChannelU32(uint32_t channels, uint32_t samples, uint32_t channel,
                                  const uint32_t in[], uint32_t out[]) {
    extract(channels, samples, channel, in, out);
}
void extractInterleavedChannelS32(uint32_t channels, uint32_t samples, uint32_t channel,
                                  const int32_t in[], int32_t out[]) {
    extract(channels, samples, channel, in, out);
}
void extractInterleavedChannelF32(uint32_t channels, uint32_t samples, uint32_t channel,
                                  const float in[], float out[]) {
    extract(channels, samples, channel, in, out);
}

} // namespace tessarine

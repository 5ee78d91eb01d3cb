#include "glimvane/audio/sample_conversion.h"

#include <cstring>

// The loops are kept free of calls and early exits so that the compiler vectorises them; the
// clamps are written as selects for the same reason.

namespace tessarine {

namespace {

// v truncated toward zero; v must lie within the 32-bit range (or be NaN, which gives
// whatever the processor makes of it).
inline int32_t truncate(float v) { return static_cast<int32_t>(v); }

inline float clampSymmetric(float v, float limit) {
    v = v < -limit ? -limit : v;
    return v > limit ? limit : v;
}

template <typename T>
void scaleTruncated(uint32_t count, const float* __restrict in, T* __restrict out, float scale) {
    for (uint32_t i = 0; i < count; ++i)
        out[i] = static_cast<T>(truncate(in[i] * scale));
}

template <typename T>
void scaleClamped(uint32_t count, const float* __restrict in, T* __restrict out, float scale) {
    for (uint32_t i = 0; i < count; ++i)
        out[i] = static_cast<T>(truncate(clampSymmetric(in[i] * scale, scale)));
}

constexpr float S16Scale = 32767.0f;
constexpr float S8Scale = 127.0f;
constexpr float S24Scale = 8388607.0f;

inline void write24(uint8_t* out, int32_t v) {
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
    out[2] = static_cast<uint8_t>(v >> 16);
}

} // namespace

void floatToS32Clamped(int32_t* __restrict out, const float* __restrict in, size_t count) {
    constexpr float Top = 2147483520.0f;   // the largest float below 2^31
    constexpr float Bottom = -2147483648.0f;
    for (size_t i = 0; i < count; ++i) {
        const float v = in[i] * 2147483648.0f;
        float bounded = v < Bottom ? Bottom : v;
        bounded = bounded > Top ? Top : bounded;
        bounded = v == v ? bounded : 0.0f;
        const int32_t converted = truncate(bounded);
        out[i] = v > Top ? INT32_MAX : converted;
    }
}

void convertSamplesS32toFloat(uint32_t count, const int32_t* __restrict in,
                              float* __restrict out) {
    for (uint32_t i = 0; i < count; ++i)
        out[i] = static_cast<float>(in[i]) * (1.0f / 2147483648.0f);
}

void convertSamplesFloatToS16(uint32_t count, const float in[], int16_t out[]) {
    scaleTruncated(count, in, out, S16Scale);
}

void convertSamplesFloatToS16_safe(uint32_t count, const float in[], int16_t out[]) {
    scaleClamped(count, in, out, S16Scale);
}

void convertSamplesFloatToS8(uint32_t count, const float in[], int8_t out[]) {
    scaleTruncated(count, in, out, S8Scale);
}

void convertSamplesFloatToS8_safe(uint32_t count, const float in[], int8_t out[]) {
    scaleClamped(count, in, out, S8Scale);
}

void convertSamplesFloatToS24_3LE(uint32_t count, const float* __restrict in,
                                  uint8_t* __restrict out) {
    for (uint32_t i = 0; i < count; ++i)
        write24(out + 3 * size_t{i}, truncate(in[i] * S24Scale));
}

void convertSamplesFloatToS24_3LE_safe(uint32_t count, const float* __restrict in,
                                       uint8_t* __restrict out) {
    for (uint32_t i = 0; i < count; ++i)
        write24(out + 3 * size_t{i}, truncate(clampSymmetric(in[i] * S24Scale, S24Scale)));
}

void convertSamplesS32toFloat(uint32_t channels, uint32_t samples, const int32_t* const in[],
                              float* out[]) {
    for (uint32_t c = 0; c < channels; ++c)
        convertSamplesS32toFloat(samples, in[c], out[c]);
}

void convertSamplesS24_3LEPlanarToU8Planar(uint32_t channels, size_t samples, const void* in[],
                                           uint8_t* out[]) {
    for (uint32_t c = 0; c < channels; ++c) {
        const auto* __restrict src = static_cast<const uint8_t*>(in[c]);
        uint8_t* __restrict dst = out[c];
        for (size_t s = 0; s < samples; ++s)
            dst[s] = static_cast<uint8_t>(src[3 * s + 2] ^ 0x80);
    }
}

void convertSamplesS32PlanarToU8Planar(uint32_t channels, size_t samples, const int32_t* in[],
                                       uint8_t* out[]) {
    for (uint32_t c = 0; c < channels; ++c) {
        const int32_t* __restrict src = in[c];
        uint8_t* __restrict dst = out[c];
        for (size_t s = 0; s < samples; ++s)
            dst[s] = static_cast<uint8_t>((src[s] >> 24) + 128);
    }
}

void convertSamplesU32PlanarToU8Planar(uint32_t channels, size_t samples, const uint32_t* in[],
                                       uint8_t* out[]) {
    for (uint32_t c = 0; c < channels; ++c) {
        const uint32_t* __restrict src = in[c];
        uint8_t* __restrict dst = out[c];
        for (size_t s = 0; s < samples; ++s)
            dst[s] = static_cast<uint8_t>(src[s] >> 24);
    }
}

void copySamplesS16PaddedtoPlanarFloat(uint32_t channels, size_t frames, uint32_t strideBytes,
                                       const int32_t* in, float* out[]) {
    if (channels == 0)
        return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(in);
    // Channel 0 first, then the others copied from it.
    float* __restrict first = out[0];
    for (size_t f = 0; f < frames; ++f) {
        const uint8_t* slot = bytes + f * strideBytes;
        const auto s = static_cast<int16_t>(static_cast<uint16_t>(slot[2] | slot[3] << 8));
        first[f] = static_cast<float>(s * (1.0 / 32768.0));
    }
    for (uint32_t c = 1; c < channels; ++c)
        if (out[c] != first)
            std::memcpy(out[c], first, frames * sizeof(float));
}

} // namespace tessarine

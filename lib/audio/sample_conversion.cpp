/*
 * Turns PCM samples from one numeric format into another: float into 32, 24, 16 or 8-bit integers,
 * 32-bit integers into float, and wider integers into unsigned bytes. The float-to-integer
 * functions multiply by the target's scale and truncate toward zero; the 16 and 8-bit ones share
 * two templates, one that limits the product and one that relies on the caller's range. No state
 * outlives a call, and the caller supplies output buffers large enough for the counts it passes.
 */
#include "glimvane/audio/sample_conversion.h"

#include "audio/vector_clones.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The loops are kept free of calls and early exits so that the compiler vectorises them. The
// clamping ones are the exception: the compiler moves their selects behind the narrowing to
// 16 or 8 bits, where they cost four times the conversion, so on SSE2 they clamp in vector
// registers by hand and leave only the tail to the plain loop.

namespace tessarine {

namespace {

// v truncated toward zero; v must lie within the 32-bit range (or be NaN, which gives
// whatever the processor makes of it).
inline int32_t truncate(float v) { return static_cast<int32_t>(v); }

// A NaN fails both comparisons and comes back unchanged; limit must not be negative.
inline float clampSymmetric(float v, float limit) {
    v = v < -limit ? -limit : v;
    return v > limit ? limit : v;
}

// Input has to stay within ±1, since nothing limits the product: at scale 32767, 0.5 gives 16383,
// but 1.5 gives 49150, whose low 16 bits read as -16386.
template <typename T>
void scaleTruncated(uint32_t count, const float* __restrict in, T* __restrict out, float scale) {
    for (uint32_t i = 0; i < count; ++i)
        out[i] = static_cast<T>(truncate(in[i] * scale));
}

// The scale doubles as the limit, so the range is symmetric: at 32767, an input of -1.5 gives
// -32767, not -32768.
template <typename T>
void scaleClamped(uint32_t count, const float* __restrict in, T* __restrict out, float scale) {
    for (uint32_t i = 0; i < count; ++i)
        out[i] = static_cast<T>(truncate(clampSymmetric(in[i] * scale, scale)));
}

constexpr float S16Scale = 32767.0f;
constexpr float S8Scale = 127.0f;
constexpr float S24Scale = 8388607.0f;

// Stores the low 24 bits, least significant byte first on any host: 0x123456 becomes 56 34 12.
inline void write24(uint8_t* out, int32_t v) {
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
    out[2] = static_cast<uint8_t>(v >> 16);
}

} // namespace

void floatToS32Clamped(int32_t* __restrict out, const float* __restrict in, size_t count) {
    constexpr float Top = 2147483520.0f;   // the largest float below 2^31
    constexpr float Bottom = -2147483648.0f;
    size_t i = 0;
#if defined(__SSE2__)
    const __m128 scale = _mm_set1_ps(2147483648.0f);
    const __m128 top = _mm_set1_ps(Top);
    const __m128 bottom = _mm_set1_ps(Bottom);
    const __m128i largest = _mm_set1_epi32(INT32_MAX);
    for (; i + 4 <= count; i += 4) {
        const __m128 v = _mm_mul_ps(_mm_loadu_ps(in + i), scale);
        const __m128i isNumber = _mm_castps_si128(_mm_cmpord_ps(v, v));
        // Taken before the clamp, which would hide the lanes that were too large.
        const __m128i above = _mm_castps_si128(_mm_cmpgt_ps(v, top));
        // For a NaN lane max returns its second operand, bottom; the mask on the next line then
        // turns that lane to 0.
        __m128i r = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(v, bottom), top));
        r = _mm_and_si128(r, isNumber);
        r = _mm_or_si128(_mm_andnot_si128(above, r), _mm_and_si128(above, largest));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), r);
    }
#endif
    for (; i < count; ++i) {
        const float v = in[i] * 2147483648.0f;
        float bounded = v < Bottom ? Bottom : v;
        bounded = bounded > Top ? Top : bounded;
        // Converting a NaN to an integer is undefined in C++, so it is replaced before truncate.
        bounded = v == v ? bounded : 0.0f;
        const int32_t converted = truncate(bounded);
        out[i] = v > Top ? INT32_MAX : converted;
    }
}

// The factor 2^-31 is exact, but the integer is first rounded to a float's 24 significant bits, so
// INT32_MAX gives 1.0 just as INT32_MIN gives -1.0.
GLIM_SAMPLE_LOOP
void convertSamplesS32toFloat(uint32_t count, const int32_t* __restrict in,
                              float* __restrict out) {
    for (uint32_t i = 0; i < count; ++i)
        out[i] = static_cast<float>(in[i]) * (1.0f / 2147483648.0f);
}

GLIM_SAMPLE_LOOP
void convertSamplesFloatToS16(uint32_t count, const float in[], int16_t out[]) {
    scaleTruncated(count, in, out, S16Scale);
}

// Nineteen samples take two vector rounds of eight, and scaleClamped finishes the last three.
void convertSamplesFloatToS16_safe(uint32_t count, const float in[], int16_t out[]) {
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128 high = _mm_set1_ps(S16Scale);
    const __m128 low = _mm_set1_ps(-S16Scale);
    for (; i + 8 <= count; i += 8) {
        const __m128 a = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(in + i), high), low), high);
        const __m128 b =
            _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(in + i + 4), high), low), high);
        // Within ±32767 already: the saturating pack changes nothing.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packs_epi32(_mm_cvttps_epi32(a), _mm_cvttps_epi32(b)));
    }
#endif
    scaleClamped(count - i, in + i, out + i, S16Scale);
}

GLIM_SAMPLE_LOOP
void convertSamplesFloatToS8(uint32_t count, const float in[], int8_t out[]) {
    scaleTruncated(count, in, out, S8Scale);
}

void convertSamplesFloatToS8_safe(uint32_t count, const float in[], int8_t out[]) {
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128 high = _mm_set1_ps(S8Scale);
    const __m128 low = _mm_set1_ps(-S8Scale);
    auto clamped = [&](const float* p) {
        return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(p), high), low), high));
    };
    // Four groups of four are narrowed in two stages, 32 to 16 and then 16 to 8 bits, which keeps
    // the samples in order.
    for (; i + 16 <= count; i += 16) {
        // Within ±127 already: the saturating packs change nothing.
        const __m128i first = _mm_packs_epi32(clamped(in + i), clamped(in + i + 4));
        const __m128i second = _mm_packs_epi32(clamped(in + i + 8), clamped(in + i + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi16(first, second));
    }
#endif
    scaleClamped(count - i, in + i, out + i, S8Scale);
}

// Fills 3 * count bytes; 1.0 is stored as FF FF 7F.
GLIM_SAMPLE_LOOP
void convertSamplesFloatToS24_3LE(uint32_t count, const float* __restrict in,
                                  uint8_t* __restrict out) {
    for (uint32_t i = 0; i < count; ++i)
        write24(out + 3 * size_t{i}, truncate(in[i] * S24Scale));
}

GLIM_SAMPLE_LOOP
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

// The third byte is the most significant one. Flipping its top bit moves signed to unsigned: 0x80
// becomes 0, 0x00 becomes 128 and 0x7F becomes 255.
GLIM_SAMPLE_LOOP
void convertSamplesS24_3LEPlanarToU8Planar(uint32_t channels, size_t samples, const void* in[],
                                           uint8_t* out[]) {
    for (uint32_t c = 0; c < channels; ++c) {
        const auto* __restrict src = static_cast<const uint8_t*>(in[c]);
        uint8_t* __restrict dst = out[c];
        for (size_t s = 0; s < samples; ++s)
            dst[s] = static_cast<uint8_t>(src[3 * s + 2] ^ 0x80);
    }
}

// The shift leaves -128 to 127, and adding 128 puts silence in the middle; an input of -1 gives
// 127.
GLIM_SAMPLE_LOOP
void convertSamplesS32PlanarToU8Planar(uint32_t channels, size_t samples, const int32_t* in[],
                                       uint8_t* out[]) {
    for (uint32_t c = 0; c < channels; ++c) {
        const int32_t* __restrict src = in[c];
        uint8_t* __restrict dst = out[c];
        for (size_t s = 0; s < samples; ++s)
            dst[s] = static_cast<uint8_t>((src[s] >> 24) + 128);
    }
}

GLIM_SAMPLE_LOOP
void convertSamplesU32PlanarToU8Planar(uint32_t channels, size_t samples, const uint32_t* in[],
                                       uint8_t* out[]) {
    for (uint32_t c = 0; c < channels; ++c) {
        const uint32_t* __restrict src = in[c];
        uint8_t* __restrict dst = out[c];
        for (size_t s = 0; s < samples; ++s)
            dst[s] = static_cast<uint8_t>(src[s] >> 24);
    }
}

// Reads one 16-bit sample per frame, from the last two bytes of a four-byte slot, and gives the
// same signal to each channel. strideBytes is the distance from one frame to the next.
GLIM_SAMPLE_LOOP
void copySamplesS16PaddedtoPlanarFloat(uint32_t channels, size_t frames, uint32_t strideBytes,
                                       const int32_t* in, float* out[]) {
    if (channels == 0)
        return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(in);
    // Channel 0 first, then the others copied from it.
    float* __restrict first = out[0];
    for (size_t f = 0; f < frames; ++f) {
        const uint8_t* slot = bytes + f * strideBytes;
        // The cast to int16_t recovers the sign: bytes 00 C0 join to 0xC000, which is -16384 and
        // scales to -0.5.
        const auto s = static_cast<int16_t>(static_cast<uint16_t>(slot[2] | slot[3] << 8));
        first[f] = static_cast<float>(s * (1.0 / 32768.0));
    }
    // A plane sharing channel 0's buffer is already filled, and memcpy must not be given
    // overlapping ranges.
    for (uint32_t c = 1; c < channels; ++c)
        if (out[c] != first)
            std::memcpy(out[c], first, frames * sizeof(float));
}

} // namespace tessarine

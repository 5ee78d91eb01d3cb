#pragma once
// Conversions of audio samples between float and integer encodings, over caller-owned memory.
// None allocates, locks or reports errors; a zero count (or channel count) does nothing.
// Float to n-bit integer scales by 2^(n-1) - 1 and truncates toward zero. The plain variants
// expect input within [-1, 1] and do no range work; the _safe ones clamp symmetrically.
#include "glimvane/util/export.h"

#include <cstddef>
#include <cstdint>

namespace tessarine {

// in × 2^31; NaN gives 0, values beyond the range the nearest end.
GLIM_EXPORT void floatToS32Clamped(int32_t out[], const float in[], size_t count);
// in × 2^-31.
GLIM_EXPORT void convertSamplesS32toFloat(uint32_t count, const int32_t in[], float out[]);
GLIM_EXPORT void convertSamplesFloatToS16(uint32_t count, const float in[], int16_t out[]);
GLIM_EXPORT void convertSamplesFloatToS16_safe(uint32_t count, const float in[], int16_t out[]);
GLIM_EXPORT void convertSamplesFloatToS8(uint32_t count, const float in[], int8_t out[]);
GLIM_EXPORT void convertSamplesFloatToS8_safe(uint32_t count, const float in[], int8_t out[]);
// Three bytes a sample, least significant first.
GLIM_EXPORT void convertSamplesFloatToS24_3LE(uint32_t count, const float in[], uint8_t out[]);
GLIM_EXPORT void convertSamplesFloatToS24_3LE_safe(uint32_t count, const float in[],
                                                   uint8_t out[]);

// Planar forms: in[c] and out[c] hold the samples of channel c.
GLIM_EXPORT void convertSamplesS32toFloat(uint32_t channels, uint32_t samples,
                                          const int32_t* const in[], float* out[]);
// Unsigned 8-bit from the most significant byte of signed 3-byte little-endian samples.
GLIM_EXPORT void convertSamplesS24_3LEPlanarToU8Planar(uint32_t channels, size_t samples,
                                                       const void* in[], uint8_t* out[]);
// The top byte with its sign bit inverted.
GLIM_EXPORT void convertSamplesS32PlanarToU8Planar(uint32_t channels, size_t samples,
                                                   const int32_t* in[], uint8_t* out[]);
// The top byte.
GLIM_EXPORT void convertSamplesU32PlanarToU8Planar(uint32_t channels, size_t samples,
                                                   const uint32_t* in[], uint8_t* out[]);
// A mono stream of signed 16-bit samples, each in the upper half of the first 32-bit word of
// a slot of strideBytes, into identical float channels (s × 2^-15).
GLIM_EXPORT void copySamplesS16PaddedtoPlanarFloat(uint32_t channels, size_t frames,
                                                   uint32_t strideBytes, const int32_t* in,
                                                   float* out[]);

} // namespace tessarine

/*
 * Moves samples between planar storage, one buffer per channel, and interleaved storage, where the
 * samples of all channels for one instant lie side by side. The caller picks a function by element
 * width, supplies all the memory and passes the samples per channel, not the total. Nothing is
 * returned, so a wrong size or index cannot be reported back. With equal counts, the interleaving
 * and de-interleaving forms of one width undo each other.
 */
#pragma once
// Interleaving and de-interleaving of channel buffers, and pulling one channel out of an
// interleaved stream. Elements are moved as they are (the 24-bit forms move 3-byte units);
// a zero count or channel count does nothing.
#include "glimvane/util/export.h"

#include <cstdint>

namespace tessarine {

// out[s × channels + c] = planes[c][s]
GLIM_EXPORT void interleaveSamples8bit(uint32_t channels, uint32_t samples, const void* planes[],
                                       void* out);
// out needs channels × samples × 2 bytes. With 2 channels of 3 samples that is 12, and
// planes[1][2] becomes element 2 × 2 + 1 = 5, at byte 10.
GLIM_EXPORT void interleaveSamples16bit(uint32_t channels, uint32_t samples,
                                        const void* planes[], void* out);
// The index counts 3-byte units without padding: with 2 channels, planes[1][2] is unit 5 and
// starts at byte 15.
GLIM_EXPORT void interleaveSamples24bit(uint32_t channels, uint32_t samples,
                                        const void* planes[], void* out);
// Float and 32-bit integer samples can both go through here, since only the width matters.
GLIM_EXPORT void interleaveSamples32bit(uint32_t channels, uint32_t samples,
                                        const void* planes[], void* out);

// planes[c][s] = in[s × channels + c]
GLIM_EXPORT void deinterleaveSamples8bit(uint32_t channels, uint32_t samples, const void* in,
                                         void* planes[]);
// Each entry of planes must already point to room for samples × 2 bytes.
GLIM_EXPORT void deinterleaveSamples16bit(uint32_t channels, uint32_t samples, const void* in,
                                          void* planes[]);
// With 2 channels, bytes 0 to 2 go to planes[0], 3 to 5 to planes[1], and 6 to 8 to planes[0] from
// its byte 3.
GLIM_EXPORT void deinterleaveSamples24bit(uint32_t channels, uint32_t samples, const void* in,
                                          void* planes[]);
GLIM_EXPORT void deinterleaveSamples32bit(uint32_t channels, uint32_t samples, const void* in,
                                          void* planes[]);

// out[s] = in[s × channels + channel]
GLIM_EXPORT void extractInterleavedChannelS8(uint32_t channels, uint32_t samples,
                                             uint32_t channel, const int8_t in[], int8_t out[]);
// channel counts from 0 and must be below channels; otherwise the index runs into the next frame
// and, at the last one, past the input.
GLIM_EXPORT void extractInterleavedChannelU8(uint32_t channels, uint32_t samples,
                                             uint32_t channel, const uint8_t in[], uint8_t out[]);
// With 6 channels and channel 3, out receives elements 3, 9, 15 and so on.
GLIM_EXPORT void extractInterleavedChannelS16(uint32_t channels, uint32_t samples,
                                              uint32_t channel, const int16_t in[],
                                              int16_t out[]);
GLIM_EXPORT void extractInterleavedChannelU16(uint32_t channels, uint32_t samples,
                                              uint32_t channel, const uint16_t in[],
                                              uint16_t out[]);
// 3-byte units.
GLIM_EXPORT void extractInterleavedChannelS24(uint32_t channels, uint32_t samples,
                                              uint32_t channel, const uint8_t in[],
                                              uint8_t out[]);
GLIM_EXPORT void extractInterleavedChannelU32(uint32_t channels, uint32_t samples,
                                              uint32_t channel, const uint32_t in[],
                                              uint32_t out[]);
GLIM_EXPORT void extractInterleavedChannelS32(uint32_t channels, uint32_t samples,
                                              uint32_t channel, const int32_t in[],
                                              int32_t out[]);
// Values are not scaled or clamped, so samples beyond [-1, 1] come out unchanged.
GLIM_EXPORT void extractInterleavedChannelF32(uint32_t channels, uint32_t samples,
                                              uint32_t channel, const float in[], float out[]);

} // namespace tessarine

#pragma once
// Vocabulary of audio encodings. The engine's working format is float_le, planar.
#include "glimvane/util/export.h"

#include <cstdint>

namespace tessarine {

// 0 means no format.
enum class SampleFormat : int32_t {
    none = 0,
    pcm_u8 = 1,
    pcm_s8 = 2,
    pcm_u16le = 3,
    pcm_u16be = 4,
    pcm_s16le = 5,
    pcm_s16be = 6,
    // A signed 24-bit sample in exactly 3 bytes.
    pcm_s24_3le = 7,
    pcm_s24_3be = 8,
    pcm_s32le = 9,
    pcm_s32be = 10,
    pcm_u32le = 11,
    pcm_u32be = 12,
    float_le = 13,
    float_be = 14,
};

enum class SampleLayout : int32_t {
    // Frame by frame, channel by channel.
    interleaved = 0,
    // One buffer per channel.
    planar = 1,
};

enum class ResamplingQuality : int32_t { garbage = 0, low = 1, medium = 2, high = 3 };

// "pcm_u8" .. "float_be"; "<invalid>" for any other value, 0 included.
GLIM_EXPORT const char* toStr(SampleFormat format);
GLIM_EXPORT const char* toStr(SampleLayout layout);
GLIM_EXPORT const char* toStr(ResamplingQuality quality);
// Bytes of one sample of one channel; 0 for a value that is no format.
GLIM_EXPORT unsigned int audioSampleSize(SampleFormat format);

} // namespace tessarine

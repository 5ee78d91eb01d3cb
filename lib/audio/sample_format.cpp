/*
 * Maps the audio enums to printable names and a sample format to its size in bytes, using tables
 * that follow the order of the enum values.
 */
#include "glimvane/audio/sample_format.h"

#include "util/indexed_names.h"

namespace tessarine {

const char* toStr(SampleFormat format) {
    static const char* const names[] = {
        "pcm_u8",      "pcm_s8",      "pcm_u16le", "pcm_u16be", "pcm_s16le",
        "pcm_s16be",   "pcm_s24_3le", "pcm_s24_3be", "pcm_s32le", "pcm_s32be",
        "pcm_u32le",   "pcm_u32be",   "float_le",  "float_be"};
    return indexedName(names, format, 1);
}

const char* toStr(SampleLayout layout) {
    static const char* const names[] = {"interleaved", "planar"};
    return indexedName(names, layout);
}

const char* toStr(ResamplingQuality quality) {
    static const char* const names[] = {"garbage", "low", "medium", "high"};
    return indexedName(names, quality);
}

// Formats count from 1, so value 7 reads index 6 and gives 3 bytes; 0 and values above 14 give 0.
unsigned int audioSampleSize(SampleFormat format) {
    static constexpr unsigned int sizes[] = {1, 1, 2, 2, 2, 2, 3, 3, 4, 4, 4, 4, 4, 4};
    const auto index = static_cast<int32_t>(format) - 1;
    return index >= 0 && index < 14 ? sizes[index] : 0;
}

} // namespace tessarine

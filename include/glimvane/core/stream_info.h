#pragma once
// Description of one stream of a media, filled by a demuxer and read by the decode pipeline,
// decoders and the audio renderer.
#include "glimvane/core/media_types.h"
#include "glimvane/core/surface.h"
#include "glimvane/serialize/byte_buffer.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <map>
#include <string>

namespace tessarine {

struct GLIM_EXPORT StreamInfo {
    // A fresh description is neither video nor audio.
    StreamType type = StreamType::other;
    // The demuxer's own values; copied, not read by this library.
    uint32_t producerValues[3] = {0, 0, 0};
    std::string name;
    // Key of the decoder lookup; a stream without one gets no decoder.
    std::string codec;
    // Printed after the codec name when a pipeline logs the stream.
    std::string codecDescription;
    SurfaceType surfaceType = SurfaceType::error;
    // The demuxer's own values; copied, not read by this library.
    int64_t producerWord = 0;
    bool producerFlags[2] = {false, false};
    ByteBuffer producerData;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pictureValues[2] = {0, 0};
    double fps = 0.0;
    int64_t timeValues[2] = {0, 0};
    // 1 for a still picture.
    int32_t frameCount = 0;
    int32_t channels = 0;
    int32_t sampleRate = 0;
    int32_t audioValue = 0;
    std::map<std::string, std::string> metadata;
};

} // namespace tessarine

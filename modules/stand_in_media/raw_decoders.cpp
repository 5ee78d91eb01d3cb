/*
 * Unpacks uncompressed packets into surfaces by replacing only the decode step of
 * PassThroughDecoder, whose sendFrame() and receiveFrame() still hold and deliver the frame. The
 * layout comes from the stored stream description, not from the packet, so the two must agree.
 * Video planes are copied from where they lie back to back, and interleaved sound samples become
 * planar floats.
 */
#include "raw_decoders.h"

#include "packet.h"

#include "stand_in_type.h"

#include <cstring>

namespace tessarine::modules {

void RawVideoDecoder::registerType() {
    registerStandInType<RawVideoDecoder, PassThroughDecoder>("RawVideoDecoder");
}

void RawAudioDecoder::registerType() {
    registerStandInType<RawAudioDecoder, PassThroughDecoder>("RawAudioDecoder");
}

Frame RawVideoDecoder::decode(const Frame& packet) {
    auto surface = std::make_unique<Surface>(stream_.surfaceType);
    surface->width = uint32_t(stream_.width);
    surface->height = uint32_t(stream_.height);
    const int width = stream_.width;
    // Halved sizes round up so that an odd last column or row keeps its chroma. A 5x5 yuv420
    // picture has 3x3 chroma planes, with u at byte 25 and v at byte 34.
    const int chromaWidth = stream_.surfaceType == SurfaceType::yuv444 ? width : (width + 1) / 2;
    const int chromaHeight =
        stream_.surfaceType == SurfaceType::yuv420 ? (stream_.height + 1) / 2 : stream_.height;
    const uint8_t* data = packet.getBuffer()->data;
    const uint8_t* u = data + size_t(width) * size_t(stream_.height);
    const uint8_t* v = u + size_t(chromaWidth) * size_t(chromaHeight);
    // Grey packets carry no chroma, so the u and v offsets worked out above are replaced by null
    // planes.
    const bool mono = stream_.surfaceType == SurfaceType::gray;
    const uint8_t* planes[3] = {data, mono ? nullptr : u, mono ? nullptr : v};
    const int linesizes[3] = {width, chromaWidth, chromaWidth};
    if (surface->allocate(MallocAllocator::get().get(), 0))
        surface->copyPlanes(planes, linesizes);
    Frame frame(std::move(surface), packet.getPts());
    copyTiming(packet, frame);
    frame.setFPS(float(stream_.fps));
    return frame;
}

Frame RawAudioDecoder::decode(const Frame& packet) {
    const std::string& codec = stream_.codec;
    const uint32_t bytes = codec == "pcm_u8"      ? 1
                           : codec == "pcm_s16le" ? 2
                           : codec == "pcm_s24le" ? 3
                                                  : 4;
    const auto channels = uint32_t(stream_.channels);
    const Buffer* buffer = packet.getBuffer();
    // Division drops an incomplete last group: 10 bytes of 16-bit stereo give 2 samples per
    // channel.
    const auto samples = uint32_t(buffer->size / (bytes * channels));
    auto surface = std::make_unique<Surface>(SurfaceType::audio);
    surface->rate = uint32_t(stream_.sampleRate);
    surface->channels = channels;
    surface->samples = samples;
    if (surface->allocate(MallocAllocator::get().get(), 0)) {
        auto* out = reinterpret_cast<float*>(surface->buffer->data);
        const uint8_t* in = buffer->data;
        for (uint32_t s = 0; s < samples; ++s) {
            for (uint32_t c = 0; c < channels; ++c, in += bytes) {
                float value = 0;
                if (codec == "pcm_u8") {
                    value = (float(in[0]) - 128.0f) / 128.0f;
                } else if (codec == "pcm_s16le") {
                    // The cast to 16 bits restores the sign: bytes 00 80 become -32768, hence
                    // -1.0.
                    value = float(int16_t(in[0] | in[1] << 8)) / 32768.0f;
                } else if (codec == "pcm_s24le") {
                    // The three bytes go to the top of the word so that the shift back down
                    // extends the sign: FF FF FF becomes FFFFFF00, then -1.
                    const int32_t v = int32_t(uint32_t(in[0]) << 8 | uint32_t(in[1]) << 16 |
                                              uint32_t(in[2]) << 24) >>
                                      8;
                    value = float(v) / 8388608.0f;
                } else if (codec == "pcm_s32le") {
                    int32_t v;
                    std::memcpy(&v, in, 4);
                    value = float(double(v) / 2147483648.0);
                } else {
                    std::memcpy(&value, in, 4);
                }
                // Each channel fills its own run: with 960 samples, the second channel starts at
                // index 960.
                out[size_t(c) * samples + s] = value;
            }
        }
    }
    Frame frame(std::move(surface), packet.getPts());
    copyTiming(packet, frame);
    return frame;
}

} // namespace tessarine::modules

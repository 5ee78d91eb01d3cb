#pragma once
// Decoders of the raw file streams: Y4M pictures into planar YUV or grey surfaces, WAV samples
// into planar float sound.
#include "passthrough_decoder.h"

namespace tessarine::modules {

class RawVideoDecoder : public PassThroughDecoder {
public:
    static void registerType();

protected:
    Frame decode(const Frame& packet) override;
};

class RawAudioDecoder : public PassThroughDecoder {
public:
    static void registerType();

protected:
    Frame decode(const Frame& packet) override;
};

} // namespace tessarine::modules

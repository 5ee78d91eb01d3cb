#pragma once
// RIFF WAVE files (".wav"): one sound stream of integer PCM (8, 16, 24, 32 bits) or 32-bit
// float, in packets of 1024 sample frames, codec "pcm_u8", "pcm_s16le", "pcm_s24le",
// "pcm_s32le" or "pcm_f32le".
#include "file_demuxer.h"

namespace tessarine::modules {

class WavDemuxer : public FileDemuxer {
public:
    static constexpr uint64_t PacketSamples = 1024;
    static void registerType();

protected:
    bool index(std::ifstream& file, uint64_t fileSize) override;
};

} // namespace tessarine::modules

/*
 * Indexes a RIFF WAVE file by walking its chunks and computing where each packet lies, without
 * reading the samples. The "fmt " chunk gives the sample layout and the "data" chunk the byte
 * range; the walk stops at "data", so a format that comes after it is not seen and the file is
 * refused. A known format then sets the codec of stream_, and the byte range is cut into packets_
 * with times in nanoseconds.
 */
#include "wav_demuxer.h"

#include "stand_in_type.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tessarine::modules {

namespace {
// The top byte is widened to unsigned before the shift, since 0x80 or more shifted by 24 as an int
// would reach the sign bit.
uint32_t le32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
} // namespace

void WavDemuxer::registerType() { registerStandInType<WavDemuxer, Demuxer>("WavDemuxer"); }

bool WavDemuxer::index(std::ifstream& file, uint64_t fileSize) {
    unsigned char riff[12];
    if (!file.read(reinterpret_cast<char*>(riff), 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return false;
    uint16_t format = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
    uint64_t dataOffset = 0;
    uint64_t dataSize = 0;
    unsigned char chunk[8];
    while (file.read(reinterpret_cast<char*>(chunk), 8)) {
        const uint32_t size = le32(chunk + 4);
        const auto start = uint64_t(file.tellg());
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[40] = {};
            if (size < 16 || !file.read(reinterpret_cast<char*>(fmt), std::min<uint32_t>(size, 40)))
                return false;
            format = le16(fmt);
            channels = le16(fmt + 2);
            rate = le32(fmt + 4);
            bits = le16(fmt + 14);
            // WAVE_FORMAT_EXTENSIBLE: the real format opens the sub-format GUID.
            if (format == 0xfffe && size >= 26)
                format = le16(fmt + 24);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            dataOffset = start;
            // A size field larger than the rest of the file, as in a truncated recording, is cut
            // to the bytes present.
            dataSize = std::min<uint64_t>(size, fileSize - start);
            break;
        }
        // Chunks are padded to even length: one of 5 bytes is followed by a pad byte, so the next
        // header starts 6 bytes on.
        file.seekg(std::streamoff(start + size + (size & 1)));
    }
    file.clear();
    // The stream's rate is a signed 32-bit value: a larger one would read as negative.
    if (!dataOffset || channels == 0 || rate == 0 ||
        rate > uint32_t(std::numeric_limits<int32_t>::max()))
        return false;
    if (format == 1 && bits == 8)
        stream_.codec = "pcm_u8";
    else if (format == 1 && bits == 16)
        stream_.codec = "pcm_s16le";
    else if (format == 1 && bits == 24)
        stream_.codec = "pcm_s24le";
    else if (format == 1 && bits == 32)
        stream_.codec = "pcm_s32le";
    else if (format == 3 && bits == 32)
        stream_.codec = "pcm_f32le";
    else
        return false;
    // Never zero here, as channels and bits were checked above. The division below drops an
    // incomplete last sample frame.
    const uint64_t frameBytes = uint64_t(channels) * (bits / 8);
    const uint64_t total = dataSize / frameBytes;
    for (uint64_t first = 0; first < total; first += PacketSamples) {
        const uint64_t count = std::min(PacketSamples, total - first);
        Packet packet;
        packet.offset = dataOffset + first * frameBytes;
        packet.size = count * frameBytes;
        // Times are computed from the start of the data, so rounding does not add up: at 44100 Hz
        // the first packet lasts 23219954 ns, the second 23219955.
        packet.pts = int64_t(first * 1000000000ULL / rate);
        packet.duration = int64_t((first + count) * 1000000000ULL / rate) - packet.pts;
        packets_.push_back(packet);
    }
    stream_.type = StreamType::audio;
    stream_.codecDescription = "wav";
    stream_.surfaceType = SurfaceType::audio;
    stream_.channels = channels;
    stream_.sampleRate = int32_t(rate);
    return true;
}

} // namespace tessarine::modules

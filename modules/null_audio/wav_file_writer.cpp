/*
 * Builds a float WAV file block by block: open writes a header for zero samples, and append adds
 * interleaved data and then rewrites that header from dataBytes_. Between calls the file position
 * rests at the end, where the next block belongs.
 */
#include "wav_file_writer.h"

#include "glimvane/audio/sample_interleave.h"

#include <cstring>
#include <limits>

namespace tessarine::modules {

namespace {

// Stores the value in the machine's byte order, which matches WAV's little-endian fields on
// little-endian hosts, and moves p past it.
void put16(uint8_t*& p, uint16_t v) {
    std::memcpy(p, &v, 2);
    p += 2;
}
void put32(uint8_t*& p, uint32_t v) {
    std::memcpy(p, &v, 4);
    p += 4;
}

// Header bytes before the samples: RIFF, "fmt " of 18 bytes, "fact", "data".
constexpr uint32_t HeaderBytes = 12 + 26 + 12 + 8;

} // namespace

WavFileWriter::~WavFileWriter() { close(); }

bool WavFileWriter::open(const std::string& path, uint32_t sampleRate, uint32_t channels) {
    close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_)
        return false;
    sampleRate_ = sampleRate;
    channels_ = channels;
    dataBytes_ = 0;
    if (!writeHeader()) {
        close();
        return false;
    }
    return true;
}

// For stereo at 48000 Hz a frame is 8 bytes and a second 384000. After one block of 256 samples,
// data is 2048, the RIFF size 58 - 8 + 2048 = 2098 and the fact count 256.
bool WavFileWriter::writeHeader() {
    // Sizes are 32-bit in WAV: a longer recording keeps the largest size it can state.
    const uint32_t data =
        uint32_t(std::min<uint64_t>(dataBytes_, std::numeric_limits<uint32_t>::max() - HeaderBytes));
    const uint32_t frameBytes = channels_ * 4;
    uint8_t header[HeaderBytes];
    uint8_t* p = header;
    std::memcpy(p, "RIFF", 4);
    p += 4;
    put32(p, HeaderBytes - 8 + data);
    std::memcpy(p, "WAVEfmt ", 8);
    p += 8;
    // The 16 basic format bytes plus a 16-bit extension size, written as 0 below.
    put32(p, 18);
    put16(p, 3); // IEEE float
    put16(p, uint16_t(channels_));
    put32(p, sampleRate_);
    put32(p, sampleRate_ * frameBytes);
    put16(p, uint16_t(frameBytes));
    put16(p, 32);
    put16(p, 0);
    std::memcpy(p, "fact", 4);
    p += 4;
    put32(p, 4);
    put32(p, frameBytes ? data / frameBytes : 0);
    std::memcpy(p, "data", 4);
    p += 4;
    put32(p, data);
    return std::fseek(file_, 0, SEEK_SET) == 0 &&
           std::fwrite(header, 1, sizeof header, file_) == sizeof header &&
           std::fseek(file_, 0, SEEK_END) == 0;
}

bool WavFileWriter::append(const float* const* channels, uint32_t count) {
    if (!file_)
        return false;
    interleaved_.resize(size_t{count} * channels_);
    interleaveSamples32bit(channels_, count, const_cast<const void**>(
                                                 reinterpret_cast<const void* const*>(channels)),
                           interleaved_.data());
    const size_t bytes = interleaved_.size() * sizeof(float);
    if (std::fwrite(interleaved_.data(), 1, bytes, file_) != bytes)
        return false;
    // Counted only after a full write, so the header never claims bytes from a failed one.
    dataBytes_ += bytes;
    return writeHeader() && std::fflush(file_) == 0;
}

// Harmless when nothing is open, which open and the destructor rely on.
void WavFileWriter::close() {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
}

} // namespace tessarine::modules

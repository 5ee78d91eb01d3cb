#pragma once
// Appends planar float blocks to a WAV file of interleaved 32-bit float samples. The header is
// brought up to date after every block, so the file is complete whenever it is read.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tessarine::modules {

class WavFileWriter {
public:
    WavFileWriter() = default;
    ~WavFileWriter();
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    // Starts a new file, replacing one of that name; false when it cannot be written.
    bool open(const std::string& path, uint32_t sampleRate, uint32_t channels);
    bool isOpen() const { return file_ != nullptr; }
    // count samples of each channel.
    bool append(const float* const* channels, uint32_t count);
    void close();

private:
    bool writeHeader();

    std::FILE* file_ = nullptr;
    uint32_t sampleRate_ = 0;
    uint32_t channels_ = 0;
    uint64_t dataBytes_ = 0;
    std::vector<float> interleaved_;
};

} // namespace tessarine::modules

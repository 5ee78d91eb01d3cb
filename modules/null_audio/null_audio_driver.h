#pragma once
// An audio driver without a device: it takes blocks at its sample rate, in real time or (for
// tests) as fast as they come, discards them or appends them to a WAV file, and captures
// silence.
#include "wav_file_writer.h"

#include "glimvane/core/audio_driver.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace tessarine::modules {

class NullAudioDriver : public AudioDriver {
public:
    NullAudioDriver();
    ~NullAudioDriver() override;

    bool open() override;
    void close() override;
    bool getInputFormat(AudioFormat& format) const override;
    bool getOutputFormat(AudioFormat& format) const override;
    void shutdown() override;
    bool start() override;
    bool stop() override;
    int64_t readSamples(float* const* channels, unsigned int count) override;
    int64_t writeSamples(float* const* channels, unsigned int count) override;

    static void registerType();

    std::string getWavFile() const;
    // "" discards the samples; a new name starts a new file with the next block.
    void setWavFile(const std::string& path);
    int64_t getSamplesWritten() const;
    int64_t getSamplesRead() const;

private:
    // Reads and writes a member under the driver's lock: the driver thread reads them too.
    template <typename V, V NullAudioDriver::*Member>
    friend class LockedAccessor;

    bool fillFormat(AudioFormat& format, int64_t channelCount) const;
    // Nanoseconds until the samples moved so far are due at the sample rate; 0 when they are
    // (or when the driver runs as fast as blocks come).
    int64_t waitFor(uint64_t samplesMoved);

    mutable std::mutex mutex_;
    // Properties; the formats take effect when the thread starts.
    int64_t sampleRate_ = 48000;
    // 0: no playback.
    int64_t channels_ = 2;
    // 0: no capture.
    int64_t inputChannels_ = 2;
    int64_t blockSize_ = 256;
    // False: blocks are taken as fast as they come.
    bool realtime_ = true;
    std::string wavFile_;
    WavFileWriter writer_;
    bool writerFailed_ = false;
    uint64_t samplesWritten_ = 0;
    uint64_t samplesRead_ = 0;
    // Monotonic time of the first block since the thread started; 0 before it.
    int64_t startTime_ = 0;
};

} // namespace tessarine::modules

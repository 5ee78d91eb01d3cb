#pragma once
// Between a decode pipeline and the audio driver: the pipeline's thread hands decoded audio
// frames in, the renderer converts their rate, keeps them in step with a clock (nudging the
// conversion ratio or skipping samples), fills gaps with silence and queues the result in a
// ring; once per block the audio thread takes the next block out.
//
// Producer side (one thread): init, sendFrame, update, flush, writeSilence and the locked
// getters. Consumer side (the audio thread): renderAudio, then getRenderedAudio; neither
// allocates nor waits for the producer.
#include "glimvane/core/object.h"
#include "glimvane/util/export.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tessarine {

class AudioDriver;
class AudioResampler;
class Frame;
class SynchronizableClock;
struct AudioData;
struct AudioFormat;
struct StreamInfo;

class GLIM_EXPORT AudioRenderer : public Object {
public:
    static constexpr uint32_t MaxChannels = 16;
    // Samples per channel that the ring and one output block hold.
    static constexpr uint32_t RingSamples = 4096;
    // Samples per channel fetched from the resampler at once.
    static constexpr uint32_t ResampleBlock = 2048;

    // Correction states: how the rate is nudged to follow the clock.
    static constexpr int32_t InStep = 0;
    static constexpr int32_t SlowedSlightly = -1;
    static constexpr int32_t SlowedMore = -2;
    static constexpr int32_t SpedUpSlightly = 1;
    static constexpr int32_t SpedUpMore = 2;
    static constexpr int32_t SkippingSamples = 3;

    AudioRenderer(const Ref<AudioDriver>& driver, const Ref<SynchronizableClock>& clock);
    ~AudioRenderer() override;

    static void registerType();

    // Producer side.
    bool init(const AudioFormat& output, const StreamInfo& stream);
    void sendFrame(const Frame& frame);
    void update();
    bool hasSpace() const;
    bool hasPendingFrame() const;
    size_t getAvailableSpace() const;
    void flush();
    uint32_t writeSilence(int64_t duration);
    uint32_t resampleAudio(const AudioData& input);
    void resampleCurrentFrameAudio();
    void processResampledAudio();
    void bufferAudio(const AudioData& block);
    void updateDriftCorrection();
    void setAudioDriver(const Ref<AudioDriver>& driver);

    // Consumer side.
    int64_t renderAudio(const AudioData& request);
    // The first min(channels, 16) output channels, the rest null; valid until the next
    // renderAudio.
    std::array<float*, MaxChannels> getRenderedAudio(uint32_t channels);

    // Nanoseconds; 0 while the output rate is 0.
    int64_t getPendingResamplerTime() const;
    int64_t getPendingBufferedTime() const;
    int64_t getDriverLatencyTime() const;
    int64_t getCurrentDriftTime() const;
    int32_t getCurrentCorrectionState() const;
    int64_t getRenderedSamplesCount() const;
    int64_t getBufferedSamplesCount() const;
    // The drift-correction factor applied to the output rate (1 when in step).
    float getRateFactor() const;
    // Null until init has created one.
    AudioResampler* getResampler() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace tessarine

#pragma once
// The sample-rate converter that an audio renderer feeds: planar float samples of one rate in,
// samples of another rate out. Implementations come from modules; the renderer looks its
// resampler up by the type name "SoundTouch".
#include "glimvane/core/object.h"
#include "glimvane/util/export.h"

#include <cstdint>

namespace tessarine {

class GLIM_EXPORT AudioResampler : public Object {
public:
    // The renderer hands at most this many channels.
    static constexpr int MaxChannels = 16;

    AudioResampler();
    ~AudioResampler() override;

    // (Re)prepares for the current rates and channel count and discards buffered samples;
    // false when the implementation cannot work with them.
    virtual bool initialize() = 0;
    // Input samples taken but not yet turned into output.
    virtual uint32_t unprocessedSamples() const = 0;
    // Output samples ready to be received.
    virtual uint32_t availableSamples() const = 0;
    // Called after the rates changed while audio flows. Nothing by default.
    virtual void updateRates();
    // Drops buffered samples without changing the settings.
    virtual void clear() = 0;
    // Offers count samples per channel (one pointer per channel, as many as set); returns
    // how many it took, 0 when it takes nothing more now.
    virtual uint32_t putSamples(const float* const* channels, uint32_t count) = 0;
    // Writes at most maxCount converted samples per channel; returns how many.
    virtual uint32_t receiveSamples(float* const* channels, uint32_t maxCount) = 0;

    // Stored only; they take effect on initialize or updateRates.
    void setInputRate(int rate) { inputRate_ = rate; }
    void setOutputRate(int rate) { outputRate_ = rate; }
    void setChannels(int channels) { channels_ = channels; }
    int getInputRate() const { return inputRate_; }
    int getOutputRate() const { return outputRate_; }
    int getChannels() const { return channels_; }
    // A hint for implementations that trade quality for time: 2 (medium) unless set.
    int getQuality() const { return quality_; }
    void setQuality(int quality) { quality_ = quality; }

    static void registerType();

private:
    int32_t inputRate_ = 0;
    int32_t outputRate_ = 0;
    int32_t channels_ = 0;
    int32_t quality_ = 2;
};

} // namespace tessarine

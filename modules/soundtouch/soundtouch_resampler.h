#pragma once
// The renderer's resampler over the SoundTouch library: a pure rate change (tempo and pitch
// follow the rate), which is what converting between sample rates is.
#include "glimvane/audio/audio_resampler.h"

#include <memory>
#include <vector>

namespace soundtouch {
class SoundTouch;
}

namespace tessarine::modules {

class SoundTouchResampler : public AudioResampler {
public:
    SoundTouchResampler();
    ~SoundTouchResampler() override;

    bool initialize() override;
    uint32_t unprocessedSamples() const override;
    uint32_t availableSamples() const override;
    void updateRates() override;
    void clear() override;
    uint32_t putSamples(const float* const* channels, uint32_t count) override;
    uint32_t receiveSamples(float* const* channels, uint32_t maxCount) override;

    static void registerType();

private:
    // Samples per channel moved through the interleaving buffer at once.
    static constexpr uint32_t Chunk = 4096;

    bool applyRates();

    // SoundTouch's filters take fewer channels than the renderer may give, so the channels are
    // split into groups of at most GroupChannels, one engine each; all engines see the same
    // counts and so stay in step.
    static constexpr uint32_t GroupChannels = 8;
    struct Group {
        std::unique_ptr<soundtouch::SoundTouch> engine;
        uint32_t first = 0;
        uint32_t channels = 0;
    };

    std::vector<Group> groups_;
    std::vector<float> interleaved_;
};

} // namespace tessarine::modules

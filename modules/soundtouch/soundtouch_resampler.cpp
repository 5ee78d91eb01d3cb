#include "soundtouch_resampler.h"

#include "glimvane/core/typeinfo.h"

#include <SoundTouch.h>

#include <algorithm>

namespace tessarine::modules {

SoundTouchResampler::SoundTouchResampler() = default;
SoundTouchResampler::~SoundTouchResampler() = default;

bool SoundTouchResampler::initialize() {
    const int channels = getChannels();
    if (channels < 1 || channels > MaxChannels || getInputRate() <= 0 || getOutputRate() <= 0)
        return false;
    engine_ = std::make_unique<soundtouch::SoundTouch>();
    channels_ = uint32_t(channels);
    engine_->setChannels(channels_);
    // Lower qualities use the cheaper sample-rate filter.
    engine_->setSetting(SETTING_USE_AA_FILTER, getQuality() >= 1 ? 1 : 0);
    interleaved_.assign(size_t(Chunk) * channels_, 0.0f);
    return applyRates();
}

bool SoundTouchResampler::applyRates() {
    if (!engine_ || getInputRate() <= 0 || getOutputRate() <= 0)
        return false;
    engine_->setSampleRate(uint32_t(getInputRate()));
    // Played at this rate, input of the input rate yields output of the output rate.
    engine_->setRate(double(getInputRate()) / double(getOutputRate()));
    return true;
}

uint32_t SoundTouchResampler::unprocessedSamples() const {
    return engine_ ? engine_->numUnprocessedSamples() : 0;
}

uint32_t SoundTouchResampler::availableSamples() const {
    return engine_ ? engine_->numSamples() : 0;
}

void SoundTouchResampler::updateRates() { applyRates(); }

void SoundTouchResampler::clear() {
    if (engine_)
        engine_->clear();
}

uint32_t SoundTouchResampler::putSamples(const float* const* channels, uint32_t count) {
    if (!engine_)
        return 0;
    const uint32_t n = std::min(count, Chunk);
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t c = 0; c < channels_; ++c)
            interleaved_[size_t(i) * channels_ + c] = channels[c][i];
    engine_->putSamples(interleaved_.data(), n);
    return n;
}

uint32_t SoundTouchResampler::receiveSamples(float* const* channels, uint32_t maxCount) {
    if (!engine_)
        return 0;
    uint32_t received = 0;
    while (received < maxCount) {
        const uint32_t want = std::min(maxCount - received, Chunk);
        const uint32_t got = engine_->receiveSamples(interleaved_.data(), want);
        for (uint32_t i = 0; i < got; ++i)
            for (uint32_t c = 0; c < channels_; ++c)
                channels[c][received + i] = interleaved_[size_t(i) * channels_ + c];
        received += got;
        if (got < want)
            break;
    }
    return received;
}

void SoundTouchResampler::registerType() {
    TypeInfo* type = TypeInfo::add("SoundTouch", typeid(SoundTouchResampler),
                                   TypeInfo::get(typeid(AudioResampler)));
    if (type)
        type->setFactory(new ObjectFactoryImpl<SoundTouchResampler>);
}

} // namespace tessarine::modules

/*
 * Converts sample rates by interleaving planar input into SoundTouch engines and splitting their
 * output back into planes. initialize has to succeed first; until then there are no groups, and
 * the counting and moving methods return 0. One scratch buffer serves both directions, so
 * putSamples and receiveSamples must not run at the same time.
 */
#include "soundtouch_resampler.h"

#include "glimvane/core/typeinfo.h"

#include <SoundTouch.h>

#include <algorithm>

namespace tessarine::modules {

// Defaulted here rather than in the header, because destroying the unique_ptr members needs the
// complete SoundTouch type.
SoundTouchResampler::SoundTouchResampler() = default;
SoundTouchResampler::~SoundTouchResampler() = default;

bool SoundTouchResampler::initialize() {
    const int channels = getChannels();
    // Cleared before the checks, so a failed call leaves no engines from an earlier setup.
    groups_.clear();
    if (channels < 1 || channels > MaxChannels || getInputRate() <= 0 || getOutputRate() <= 0)
        return false;
    for (uint32_t first = 0; first < uint32_t(channels); first += GroupChannels) {
        Group group;
        // Ten channels, for example, give a group of 8 starting at 0 and one of 2 starting at 8.
        group.first = first;
        group.channels = std::min(GroupChannels, uint32_t(channels) - first);
        group.engine = std::make_unique<soundtouch::SoundTouch>();
        group.engine->setChannels(group.channels);
        // Lower qualities skip the anti-alias filter.
        group.engine->setSetting(SETTING_USE_AA_FILTER, getQuality() >= 1 ? 1 : 0);
        groups_.push_back(std::move(group));
    }
    interleaved_.assign(size_t(Chunk) * GroupChannels, 0.0f);
    return applyRates();
}

bool SoundTouchResampler::applyRates() {
    if (groups_.empty() || getInputRate() <= 0 || getOutputRate() <= 0)
        return false;
    for (Group& group : groups_) {
        // From 44100 to 48000 the rate is 0.91875, so 441 input samples become about 480.
        group.engine->setSampleRate(uint32_t(getInputRate()));
        // Played at this rate, input of the input rate yields output of the output rate.
        group.engine->setRate(double(getInputRate()) / double(getOutputRate()));
    }
    return true;
}

uint32_t SoundTouchResampler::unprocessedSamples() const {
    return groups_.empty() ? 0 : groups_.front().engine->numUnprocessedSamples();
}

// The smallest count over the engines is what can be taken from each of them; UINT32_MAX is just
// the start value for that minimum.
uint32_t SoundTouchResampler::availableSamples() const {
    uint32_t available = groups_.empty() ? 0 : UINT32_MAX;
    for (const Group& group : groups_)
        available = std::min(available, group.engine->numSamples());
    return available;
}

void SoundTouchResampler::updateRates() { applyRates(); }

void SoundTouchResampler::clear() {
    for (Group& group : groups_)
        group.engine->clear();
}

// Takes at most Chunk samples and returns how many, so the caller has to offer the rest again:
// 10000 go in as 4096, 4096 and 1808.
uint32_t SoundTouchResampler::putSamples(const float* const* channels, uint32_t count) {
    if (groups_.empty())
        return 0;
    const uint32_t n = std::min(count, Chunk);
    for (Group& group : groups_) {
        for (uint32_t i = 0; i < n; ++i)
            for (uint32_t c = 0; c < group.channels; ++c)
                interleaved_[size_t(i) * group.channels + c] = channels[group.first + c][i];
        group.engine->putSamples(interleaved_.data(), n);
    }
    return n;
}

uint32_t SoundTouchResampler::receiveSamples(float* const* channels, uint32_t maxCount) {
    // Capping by availableSamples means each engine can deliver the full want, which is why
    // received advances by want and not by got.
    const uint32_t n = std::min(maxCount, availableSamples());
    uint32_t received = 0;
    while (received < n) {
        const uint32_t want = std::min(n - received, Chunk);
        for (Group& group : groups_) {
            const uint32_t got = group.engine->receiveSamples(interleaved_.data(), want);
            for (uint32_t i = 0; i < got; ++i)
                for (uint32_t c = 0; c < group.channels; ++c)
                    channels[group.first + c][received + i] =
                        interleaved_[size_t(i) * group.channels + c];
        }
        received += want;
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

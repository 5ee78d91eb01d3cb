/*
 * Keeps one queue of input floats per channel and a fractional read position shared by all of
 * them, so the channels stay in step. A successful initialize has to come first, since putSamples
 * and receiveSamples return 0 while there are no queues. After that putSamples appends, and
 * receiveSamples interpolates, advances the position and drops what it has passed. The two static
 * fields are shared by all instances and let a test force partial puts or a failing initialize.
 */
#pragma once
// A deterministic stand-in for the renderer's resampler: linear interpolation between
// neighbouring input samples, registered under the name the renderer looks up. At equal rates
// it passes samples through unchanged and without delay, so tests can predict every sample.
#include "glimvane/audio/audio_resampler.h"
#include "glimvane/core/typeinfo.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tessarine::testing {

class LinearResampler : public AudioResampler {
public:
    // Input samples per channel it holds at most; putSamples takes no more.
    static inline uint32_t capacity = 1 << 16;
    // What the next initialize answers.
    static inline bool failInitialize = false;

    bool initialize() override {
        if (failInitialize || getChannels() < 1 || getInputRate() <= 0 || getOutputRate() <= 0)
            return false;
        queues_.assign(size_t(getChannels()), {});
        position_ = 0.0;
        return true;
    }
    uint32_t unprocessedSamples() const override {
        return queues_.empty() ? 0 : uint32_t(queues_[0].size() - size_t(position_));
    }
    uint32_t availableSamples() const override {
        return uint32_t(double(unprocessedSamples()) / step());
    }
    void clear() override {
        for (auto& queue : queues_)
            queue.clear();
        position_ = 0.0;
    }
    uint32_t putSamples(const float* const* channels, uint32_t count) override {
        if (queues_.empty())
            return 0;
        const uint32_t n = std::min<uint32_t>(count, capacity - uint32_t(queues_[0].size()));
        for (size_t c = 0; c < queues_.size(); ++c)
            queues_[c].insert(queues_[c].end(), channels[c], channels[c] + n);
        return n;
    }
    uint32_t receiveSamples(float* const* channels, uint32_t maxCount) override {
        if (queues_.empty())
            return 0;
        const size_t size = queues_[0].size();
        uint32_t produced = 0;
        while (produced < maxCount) {
            const size_t i = size_t(position_);
            const double fraction = position_ - double(i);
            // A position between two samples needs the right-hand neighbour too. With a step of
            // 0.5 and two queued samples, positions 0, 0.5 and 1 are produced; 1.5 has to wait for
            // the next putSamples.
            if (i >= size || (fraction > 0 && i + 1 >= size))
                break;
            for (size_t c = 0; c < queues_.size(); ++c) {
                const auto& q = queues_[c];
                channels[c][produced] =
                    fraction > 0 ? float(q[i] * (1 - fraction) + q[i + 1] * fraction) : q[i];
            }
            ++produced;
            position_ += step();
        }
        // Only whole samples behind the position go. In that example one sample is erased and 0.5
        // remains, so the last sample stays as left neighbour and the next call continues without
        // a jump.
        const size_t consumed = std::min(size_t(position_), size);
        for (auto& queue : queues_)
            queue.erase(queue.begin(), queue.begin() + long(consumed));
        position_ -= double(consumed);
        return produced;
    }

    static void registerAsSoundTouch() {
        if (TypeInfo* type = TypeInfo::add("SoundTouch", typeid(LinearResampler),
                                           TypeInfo::get(typeid(AudioResampler))))
            type->setFactory(new ObjectFactoryImpl<LinearResampler>);
    }

private:
    // Input samples per output sample, for example 44100 / 48000 = 0.91875.
    double step() const { return double(getInputRate()) / double(getOutputRate()); }

    std::vector<std::vector<float>> queues_;
    double position_ = 0.0;
};

} // namespace tessarine::testing

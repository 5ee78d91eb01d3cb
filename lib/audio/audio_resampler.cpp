/*
 * Adds the class to the type registry under its name, passing along the entry found for Object as
 * well.
 */
#include "glimvane/audio/audio_resampler.h"

#include "glimvane/core/typeinfo.h"

namespace tessarine {

AudioResampler::AudioResampler() = default;
AudioResampler::~AudioResampler() = default;

void AudioResampler::updateRates() {}

void AudioResampler::registerType() {
    TypeInfo::add("AudioResampler", typeid(AudioResampler), TypeInfo::get(typeid(Object)));
}

} // namespace tessarine

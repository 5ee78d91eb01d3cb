/*
 * Groups type registrations by area. Decoder and Demuxer look up Object as their parent, so
 * registerCore has to run before registerEngine.
 */
#include "glimvane/core/engine_registration.h"

#include "glimvane/audio/audio_renderer.h"
#include "glimvane/audio/audio_resampler.h"
#include "glimvane/core/decoder.h"
#include "glimvane/core/demuxer.h"
#include "glimvane/core/renderer.h"
#include "glimvane/core/video_driver.h"

namespace tessarine {

void registerEngine() {
    Decoder::registerType();
    Demuxer::registerType();
}

void registerVideo() {
    VideoDriver::registerType();
    Renderer::registerType();
    HwAccelerator::registerType();
}

// Application::registerTypes registers these two singly instead of calling this.
void registerAudio() {
    AudioResampler::registerType();
    AudioRenderer::registerType();
}

} // namespace tessarine

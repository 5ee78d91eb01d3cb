#pragma once
// Registration of the media engine's base types, run by the application frame.
#include "glimvane/util/export.h"

namespace tessarine {

// "Decoder", then "Demuxer".
GLIM_EXPORT void registerEngine();
// "VideoDriver", then "Renderer", then "HwAccelerator".
GLIM_EXPORT void registerVideo();
// "AudioResampler", then "AudioRenderer".
GLIM_EXPORT void registerAudio();

} // namespace tessarine

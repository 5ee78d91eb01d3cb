#pragma once
// Library start-up, called once by the application frame.
#include "glimvane/util/export.h"

#include <mutex>

namespace tessarine {

// First call empties the globals store; later calls only log.
GLIM_EXPORT void init_libglim();

// Shared by code outside the library (server programs, modules) around its use of FFmpeg.
// The library itself never locks it.
extern GLIM_EXPORT std::mutex ffmpeg_mutex;

} // namespace tessarine

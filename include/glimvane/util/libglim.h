#pragma once
// Library start-up, called once by the application frame.
#include <mutex>

namespace tessarine {

// First call empties the globals store; later calls only log.
void init_libglim();

// Shared by code outside the library (server programs, modules) around its use of FFmpeg.
// The library itself never locks it.
extern std::mutex ffmpeg_mutex;

} // namespace tessarine

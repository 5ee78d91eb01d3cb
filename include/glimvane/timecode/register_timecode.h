#pragma once
// Registration of the timecode area's types, once per process.
#include "glimvane/util/export.h"

namespace tessarine {

// TimecodeSource, then TimecodesObject.
GLIM_EXPORT void registerTimecode();

} // namespace tessarine

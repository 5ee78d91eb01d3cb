#pragma once
// Frame arithmetic of the time of day for cue triggering: frames of a day, wrapping at
// midnight and conversion between rates.
#include "glimvane/timecode/timecode.h"

#include <cstdint>

namespace tessarine {

// Frames from midnight to midnight at the timecode's rate, counted as its text counts them:
// drop-frame numbering at 29.97 and 59.94 (also held as 30000/1001 and 60000/1001) skips 2 or 4
// frame numbers each minute except every tenth, so its day is shorter than the nominal rate
// times 86,400.
int64_t framesPerDay(const Timecode& timecode);
// frames brought into [0, day).
int64_t wrapIntoDay(int64_t frames, int64_t day);
// Nearest whole frame, halves away from zero; NaN gives 0 and values beyond 64 bits saturate.
int64_t roundToFrames(double frames);
// A frame count at rate from as a count at rate to.
int64_t convertFrames(int64_t frames, double from, double to);

} // namespace tessarine

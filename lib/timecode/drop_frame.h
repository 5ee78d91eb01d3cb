#pragma once
// SMPTE drop-frame numbering, one rule for the timecode text and for the length of a day: at
// the NTSC rates (29.97, 59.94, 119.88 and their exact 30000/1001 forms) with the drop-frame
// flag, 2 labels per 30 nominal frames are skipped at the start of every minute except each
// tenth (00 and 01 at 29.97, 00 to 03 at 59.94). Every other rate is counted by its nominal
// rate, whatever the flag says.
#include <cstdint>

namespace tessarine::dropframe {

// Labels skipped at the start of each minute not divisible by ten; 0 when the rate and flag
// are not numbered by the drop-frame rule.
int64_t skippedPerMinute(double frameRate, bool dropFrame);

// The whole number of frame labels per second: the rate rounded up; 0 for rates that give no
// usable count (0, negative, NaN, infinite).
int64_t nominalRate(double frameRate);

// Frames from midnight to midnight: the nominal rate times 86,400, less the labels skipped in
// the 54 dropping minutes of each of the 24 hours. 0 without a usable rate.
int64_t framesPerDay(double frameRate, bool dropFrame);

} // namespace tessarine::dropframe

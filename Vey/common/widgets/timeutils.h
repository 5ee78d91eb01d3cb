#pragma once
// Times in nanoseconds as the views show them: clock time ([-]HH:MM:SS.mmm, hours in full past
// 99), its short form without the milliseconds, frame numbers, and clock texts read back.
// Stateless; callable from any thread.
#include "common/vey_export.h"

#include <QtCore/QString>

namespace tessarine::TimeUtils {

// The frame that shows at that time: whole frames since 0 at the exact rate, truncated toward
// zero. The NTSC rates (29.97, 23.976, 59.94, ...) count as N × 1000 / 1001, so that a frame's
// own start time gives that frame, and whole seconds at whole rates start a frame (1 s at 30
// fps is frame 30). 0 for a rate that is not a positive number.
VEY_EXPORT long long frameNumFromClockTime(long long clockTime, double fps);

VEY_EXPORT QString formatClockTime(long long clockTime);
// formatClockTime without its last field: 01:02:03.004 becomes 01:02:03.
VEY_EXPORT QString formatClockTimeShort(long long clockTime);

// Reads "H:M:S.ms" (blanks before each number, anything after the fourth ignored; the fourth
// number counts milliseconds). A leading "-" makes the time negative. Fails (0, ok false) for
// missing numbers, negative minutes, seconds or milliseconds, and times beyond what 64 bits of
// nanoseconds hold.
VEY_EXPORT long long parseClockTime(const QString& text, bool* ok);
// The same; a failure is logged and gives 0.
VEY_EXPORT long long parseClockTime(const QString& text);

} // namespace tessarine::TimeUtils

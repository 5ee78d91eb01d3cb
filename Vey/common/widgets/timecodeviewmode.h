#pragma once
// How times are shown: clock time, frame number, or SMPTE timecode non-drop or drop-frame.
#include <QtCore/QMetaType>

namespace tessarine {
enum TimecodeViewMode { ClockTime = 0, FrameNumber = 1, SmpteNonDrop = 2, SmpteDropFrame = 3 };
}
Q_DECLARE_METATYPE(tessarine::TimecodeViewMode)

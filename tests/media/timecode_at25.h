#pragma once
// A timecode at 25 frames a second, written as a clock would show it.
#include "glimvane/timecode/timecode.h"

namespace tessarine::test {

inline Timecode at25(int hours, int minutes, int seconds, int frames) {
    return {((hours * 60 + minutes) * 60 + seconds) * 25 + frames, 25.0, false};
}

} // namespace tessarine::test

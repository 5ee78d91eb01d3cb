#pragma once
// The clock of one transition between two playback items: when it starts, how long it lasts
// and where the output clock stands now, in nanoseconds of the output clock.
#include "glimvane/util/export.h"

#include <cstdint>
#include <limits>

namespace tessarine {

class GLIM_EXPORT TransitionSpan {
public:
    // The start of a transition whose start is not known yet.
    static constexpr long long kUnknownStart = std::numeric_limits<long long>::min();

    void setStart(long long start) { start_ = start; }
    bool hasStart() const { return start_ != kUnknownStart; }
    // Shifts a known start by the time passed since the last position, so that progress
    // stands still while the clock moves on.
    void applyOffset(long long now);
    void setDuration(long long duration) { duration_ = duration; }
    long long getDuration() const { return duration_; }
    void setPosition(long long position) { position_ = position; }
    long long getPosition() const { return position_; }

    // Progress in [0, 1]: 0 before the start or with an unknown start; a cut (duration 0)
    // jumps to 1 just after its start.
    double getRelativePosition() const;
    bool isStarted() const;
    // True margin nanoseconds before the end.
    bool isFinished(long long margin) const;

private:
    long long start_ = 0;
    long long duration_ = 0;
    long long position_ = 0;
};

} // namespace tessarine

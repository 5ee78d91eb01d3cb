#pragma once
// The clock of one internal timecode generator: a position in seconds that runs with the
// monotonic clock while the generator plays, stands while it is paused and goes back to the
// start of the day when it stops. Read as a timecode at whatever rate the show asks for, so
// that a change of format keeps the time of day.
#include "glimvane/timecode/timecode.h"

#include <chrono>

namespace tessarine {

class TimecodeGenerator {
public:
    using Clock = std::chrono::steady_clock;

    void play(Clock::time_point now);
    void pause(Clock::time_point now);
    void stop();
    // Keeps playing or standing; a time that is not finite is refused (false).
    bool set(double seconds, Clock::time_point now);

    bool isPlaying() const { return playing_; }
    // The frame that shows at now, wrapped into one day of the rate; the invalid timecode for
    // a rate that is not positive and finite.
    Timecode timecodeAt(Clock::time_point now, double frameRate, bool dropFrame) const;

private:
    double secondsAt(Clock::time_point now) const;

    bool playing_ = false;
    // The position at anchor_; it runs from there while playing.
    double seconds_ = 0.0;
    Clock::time_point anchor_;
};

} // namespace tessarine

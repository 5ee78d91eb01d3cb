#include "timecode_generator.h"

#include "glimvane/timecode/timecode_source.h"

#include <cmath>

namespace tessarine {

namespace {

// A time sent as frames ÷ rate reads back as that frame despite the rounding of the division.
constexpr double kFrameTolerance = 1e-6;

} // namespace

double TimecodeGenerator::secondsAt(Clock::time_point now) const {
    if (!playing_)
        return seconds_;
    return seconds_ + std::chrono::duration<double>(now - anchor_).count();
}

void TimecodeGenerator::play(Clock::time_point now) {
    if (playing_)
        return;
    anchor_ = now;
    playing_ = true;
}

void TimecodeGenerator::pause(Clock::time_point now) {
    seconds_ = secondsAt(now);
    playing_ = false;
}

void TimecodeGenerator::stop() {
    seconds_ = 0.0;
    playing_ = false;
}

bool TimecodeGenerator::set(double seconds, Clock::time_point now) {
    if (!std::isfinite(seconds))
        return false;
    seconds_ = seconds;
    anchor_ = now;
    return true;
}

Timecode TimecodeGenerator::timecodeAt(Clock::time_point now, double frameRate,
                                       bool dropFrame) const {
    Timecode timecode{0, frameRate, dropFrame};
    int64_t day = 0;
    if (!TimecodeSource::framesPerDay(timecode, day))
        return {};
    // Reduced into one day before the conversion, so that any finite time gives a count.
    const double frames = std::fmod(secondsAt(now) * frameRate, double(day));
    if (!std::isfinite(frames))
        return timecode;
    int64_t count = static_cast<int64_t>(std::floor(frames + kFrameTolerance));
    count %= day;
    if (count < 0)
        count += day;
    timecode.frameCount = count;
    return timecode;
}

} // namespace tessarine

#include "media/timecode_day.h"

#include "media/json_integers.h"

#include <cmath>

namespace tessarine {

int64_t framesPerDay(const Timecode& timecode) {
    constexpr int64_t secondsPerDay = 86'400;
    const double rate = timecode.frameRate;
    const int64_t nominal = roundToFrames(rate);
    const bool dropFrameRate = nominal > 0 && nominal % 30 == 0 &&
                               std::abs(rate - double(nominal) * 1000.0 / 1001.0) < 0.01;
    if (timecode.dropFrame && dropFrameRate) {
        // 54 of the 60 minutes of each hour skip nominal / 15 frame numbers.
        const int64_t skippedPerMinute = nominal / 15;
        return nominal * secondsPerDay - skippedPerMinute * 54 * 24;
    }
    return roundToFrames(std::ceil(rate)) * secondsPerDay;
}

int64_t wrapIntoDay(int64_t frames, int64_t day) {
    if (day <= 0)
        return frames;
    const int64_t rest = frames % day;
    return rest < 0 ? rest + day : rest;
}

int64_t roundToFrames(double frames) {
    return truncateToInt64(std::round(frames));
}

int64_t convertFrames(int64_t frames, double from, double to) {
    if (from == to)
        return frames;
    return roundToFrames(double(frames) / from * to);
}

} // namespace tessarine

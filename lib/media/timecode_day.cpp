#include "media/timecode_day.h"

#include "media/json_integers.h"
#include "timecode/drop_frame.h"

#include <cmath>

namespace tessarine {

int64_t framesPerDay(const Timecode& timecode) {
    // Counted as the timecode's text counts it; rates too large for a day keep the old product.
    const double rate = timecode.frameRate;
    if (const int64_t day = dropframe::framesPerDay(rate, timecode.dropFrame);
        day > 0 && rate < 1e12)
        return day;
    return roundToFrames(std::ceil(rate)) * 86'400;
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

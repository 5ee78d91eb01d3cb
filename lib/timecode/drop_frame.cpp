/*
 * Derives labels per second, labels skipped per minute and the length of a day from a frame rate;
 * the day length is built from the other two.
 */
#include "timecode/drop_frame.h"

#include <algorithm>
#include <cmath>

namespace tessarine::dropframe {

int64_t nominalRate(double frameRate) {
    // Written as a negated comparison so that NaN is rejected too.
    if (!(frameRate > 0.0) || !std::isfinite(frameRate))
        return 0;
    return static_cast<int64_t>(std::min(std::ceil(frameRate), 1e12));
}

int64_t skippedPerMinute(double frameRate, bool dropFrame) {
    if (!dropFrame || !(frameRate > 0.0) || !(frameRate < 1e6))
        return 0;
    // The NTSC rates lie 1/1001 below a multiple of 30; 29.97 and 59.94 as written count too.
    const int64_t nominal = static_cast<int64_t>(std::llround(frameRate));
    if (nominal <= 0 || nominal % 30 != 0)
        return 0;
    if (std::abs(frameRate - double(nominal) * 1000.0 / 1001.0) >= 0.01)
        return 0;
    return nominal / 15;
}

int64_t framesPerDay(double frameRate, bool dropFrame) {
    const int64_t nominal = nominalRate(frameRate);
    if (nominal > INT64_MAX / 86400)
        return 0;
    // At 29.97 with the flag: 30 * 86400 - 2 * 54 * 24 = 2589408.
    return nominal * 86400 - skippedPerMinute(frameRate, dropFrame) * 54 * 24;
}

} // namespace tessarine::dropframe

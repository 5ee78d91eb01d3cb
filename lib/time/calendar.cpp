#include "time/calendar.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <stdexcept>

namespace tessarine::calendar {

namespace {

// value - offset, held to the range of int: tm counts years from 1900 and months from 0.
int shifted(int value, int offset) {
    return static_cast<int>(std::clamp<int64_t>(int64_t(value) - offset, INT_MIN, INT_MAX));
}

} // namespace

tm makeTm(int year, int month, int day, int hour, int minute, int second) {
    tm broken{};
    broken.tm_year = shifted(year, 1900);
    broken.tm_mon = shifted(month, 1);
    broken.tm_mday = day;
    broken.tm_hour = hour;
    broken.tm_min = minute;
    broken.tm_sec = second;
    broken.tm_isdst = -1;
    return broken;
}

int64_t posixTime(int year, int month, int day, int hour, int minute, int second) {
    tm broken = makeTm(year, month, day, hour, minute, second);
    return timegm(&broken);
}

tm normalised(int year, int month, int day, int hour, int minute, int second) {
    // Fields that tm cannot hold, and results whose year an int cannot hold, have no date.
    bool const fits = int64_t(year) - 1900 >= INT_MIN && month != INT_MIN;
    tm broken = makeTm(year, month, day, hour, minute, second);
    // -1 is also the true value of 1969-12-31 23:59:59; only errno tells a failure apart.
    errno = 0;
    if (!fits || (timegm(&broken) == time_t(-1) && errno != 0) ||
        broken.tm_year > INT_MAX - 1900) {
        throw std::runtime_error("could not construct date");
    }
    return broken;
}

} // namespace tessarine::calendar

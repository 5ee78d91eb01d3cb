#include "time/calendar.h"

#include <cerrno>
#include <stdexcept>

namespace tessarine::calendar {

tm makeTm(int year, int month, int day, int hour, int minute, int second) {
    tm broken{};
    broken.tm_year = year - 1900;
    broken.tm_mon = month - 1;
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

void normalise(tm& broken) {
    // -1 is also the true value of 1969-12-31 23:59:59; only errno tells a failure apart.
    errno = 0;
    if (timegm(&broken) == time_t(-1) && errno != 0) {
        throw std::runtime_error("could not construct date");
    }
}

} // namespace tessarine::calendar

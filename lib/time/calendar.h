#pragma once
// The tm bridge shared by Date and DateTime.
#include <cstdint>
#include <ctime>

namespace tessarine::calendar {

// Fields as given, tm_isdst = -1.
tm makeTm(int year, int month, int day, int hour, int minute, int second);
// timegm of the fields, without checking for its failure value.
int64_t posixTime(int year, int month, int day, int hour, int minute, int second);
// timegm normalises tm in place; throws std::runtime_error "could not construct date" on failure.
void normalise(tm& broken);

} // namespace tessarine::calendar

#pragma once
// The tm bridge shared by Date and DateTime.
#include <cstdint>
#include <ctime>

namespace tessarine::calendar {

// Fields as given (year and month held to what tm can take), tm_isdst = -1.
tm makeTm(int year, int month, int day, int hour, int minute, int second);
// timegm of the fields, without checking for its failure value.
int64_t posixTime(int year, int month, int day, int hour, int minute, int second);
// The fields normalised by timegm; throws std::runtime_error "could not construct date" when
// they or the result do not fit.
tm normalised(int year, int month, int day, int hour, int minute, int second);

} // namespace tessarine::calendar

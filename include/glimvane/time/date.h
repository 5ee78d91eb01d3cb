#pragma once
// Plain calendar values: a day, and a day with a time of day to the second. Calendar
// arithmetic is timegm's (proleptic Gregorian, UTC, no leap seconds); failures throw
// std::runtime_error.
#include "glimvane/util/export.h"

#include <cstdint>
#include <ctime>
#include <string>

namespace tessarine {

class DateTime;

class GLIM_EXPORT Date {
public:
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;

    Date() = default;
    // Normalised: month 13 is January of the next year, day 0 the last day of the month before.
    Date(int year, int month, int day);
    // The date part, as stored.
    Date(DateTime const& dateTime);
    Date(std::string const& text);
    Date(char const* text);

    // Reads "YYYY-MM-DD" from the first ten characters; not normalised.
    static Date fromString(std::string text);

    std::string toString() const;
    // Seconds since 1970-01-01 UTC of the day's midnight.
    int64_t toPosixTime() const;
    // Inclusive; the bounds may come in either order.
    bool inRange(Date const& a, Date const& b) const;

    bool operator==(Date const& other) const;
    bool operator!=(Date const& other) const;
    // Ordered by instant, so a parsed February 30 sorts with March 1.
    bool operator<(Date const& other) const;
    bool operator<=(Date const& other) const;
    Date& operator++();
};

// Values that come from ISO text or from the current time are in UTC.
class GLIM_EXPORT DateTime {
public:
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;

    DateTime() = default;
    // Normalised as Date's constructor is; hour 24 is midnight of the next day.
    DateTime(int year, int month, int day, int hour, int minute, int second);
    DateTime(std::string const& text);
    DateTime(char const* text);

    // Reads "YYYY-MM-DD HH:MM:SS"; a fraction after the seconds is ignored. Not normalised.
    static DateTime fromString(std::string const& text);
    // ISO 8601 with an optional fraction (dropped) and zone "Z", "+hh:mm" or "-hh:mm"
    // (none means UTC); the result is in UTC.
    static DateTime fromIsoString(std::string const& text);
    static DateTime fromLocalTime(tm const& broken);
    // Now, in UTC, so that toIsoString labels it truthfully.
    static DateTime fromCurrentTime();

    std::string toString() const;
    // "YYYY-MM-DDTHH:MM:SS.000000000+00:00"; empty if formatting fails.
    std::string toIsoString() const;
    Date date() const;
    // Nanoseconds since midnight.
    int64_t time() const;
    int64_t toPosixTime() const;
    bool inRange(DateTime const& a, DateTime const& b) const;

    bool operator==(DateTime const& other) const;
    bool operator!=(DateTime const& other) const;
    bool operator<(DateTime const& other) const;
    bool operator<=(DateTime const& other) const;
};

} // namespace tessarine

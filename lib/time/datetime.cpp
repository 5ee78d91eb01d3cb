/*
 * Holds a date and time in whole seconds and converts it to and from plain text, ISO text, tm and
 * POSIX seconds. Plain text is read straight into the fields. ISO text is first checked for shape,
 * then read, shifted from its own zone to the one timezone::getIsoString reports, and normalised
 * by the numeric constructor. That constructor also serves the tm conversions, so an hour below 0
 * or above 23 carries into the day. Ordering compares POSIX seconds, and equality compares fields.
 */
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iomanip>
#include <sstream>
#include <string_view>
#include <stdexcept>
#include <utility>

#include "glimvane/time/date.h"
#include "glimvane/time/timezone.h"
#include "time/calendar.h"

namespace tessarine {

namespace {

// The six fields as get_time reads them from text + "."; false when the text does not fit.
bool readFields(std::string const& text, char const* format, tm& broken) {
    // The format has to end in "." as well. The added dot must then match right after the seconds,
    // so trailing text makes the read fail.
    std::istringstream stream(text + ".");
    broken = tm{};
    stream >> std::get_time(&broken, format);
    return !(stream.fail() || stream.bad());
}

DateTime fromTm(tm const& broken) {
    DateTime result;
    result.year = broken.tm_year + 1900;
    result.month = broken.tm_mon + 1;
    result.day = broken.tm_mday;
    result.hour = broken.tm_hour;
    result.minute = broken.tm_min;
    result.second = broken.tm_sec;
    return result;
}

bool isDigit(char c) {
    // Compared by hand because std::isdigit is undefined for negative char values, which bytes
    // outside ASCII can have.
    return c >= '0' && c <= '9';
}

int twoDigits(std::string_view text) {
    // Reads the first two characters without a check, so the caller must have made sure that both
    // are digits. Anything after them is ignored, which lets zoneOffset pass the whole rest of the
    // zone.
    return (text[0] - '0') * 10 + (text[1] - '0');
}

// A zone designator as a whole: "Z" or a sign with "hh:mm" below 24 hours. Anything else (a
// missing colon, text after the minutes, a "|" for a sign, "+99:99") is refused rather than
// read as some other offset.
std::pair<int, int> zoneOffset(std::string_view zone) {
    if (zone == "Z") {
        return {0, 0};
    }
    bool const numeric = zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') &&
                         isDigit(zone[1]) && isDigit(zone[2]) && zone[3] == ':' &&
                         isDigit(zone[4]) && isDigit(zone[5]);
    if (numeric) {
        int const hours = twoDigits(zone.substr(1));
        int const minutes = twoDigits(zone.substr(4));
        if (hours < 24 && minutes < 60) {
            int const sign = zone[0] == '-' ? -1 : 1;
            // The sign goes to both parts: "-03:30" gives -3 hours and -30 minutes, not -3 hours
            // and +30.
            return {sign * hours, sign * minutes};
        }
    }
    throw std::runtime_error("failed to parse timezone");
}

// "YYYY-MM-DDTHH:MM:SS", digits and separators in place; the fields are checked later.
bool hasWallTimeShape(std::string_view text) {
    constexpr std::string_view shape = "dddd-dd-ddTdd:dd:dd";
    if (text.size() < shape.size()) {
        return false;
    }
    for (std::size_t i = 0; i < shape.size(); ++i) {
        // In the shape "d" stands for a digit, and the other characters must match exactly. Text
        // beyond the 19 characters is left for the caller to judge.
        if (shape[i] == 'd' ? !isDigit(text[i]) : text[i] != shape[i]) {
            return false;
        }
    }
    return true;
}

// Read by hand in one pass: a regular expression over the zone's tail recursed once per
// character and overflowed the stack on long texts.
DateTime parseIso(std::string const& text) {
    std::string_view rest(text);
    if (!hasWallTimeShape(rest)) {
        throw std::runtime_error("unexpected format");
    }
    std::string const wallTime(rest.substr(0, 19));
    rest.remove_prefix(19);
    if (!rest.empty() && rest.front() == '.') {
        // The fraction is checked for shape only: values hold whole seconds.
        std::size_t digits = 1;
        while (digits < rest.size() && isDigit(rest[digits])) {
            ++digits;
        }
        // A count of 1 is a dot without digits, and one above 10 means more than nine digits. The
        // nine zeros that toIsoString writes just fit.
        if (digits == 1 || digits > 10) {
            throw std::runtime_error("unexpected format");
        }
        rest.remove_prefix(digits);
    }
    if (!rest.empty() && rest.front() != '+' && rest.front() != '-' && rest.front() != 'Z') {
        throw std::runtime_error("unexpected format");
    }
    tm broken;
    if (!readFields(wallTime, "%Y-%m-%dT%H:%M:%S.", broken)) {
        throw std::runtime_error("invalid date time: " + wallTime);
    }
    std::string const currentZone = timezone::getIsoString();
    // Text without a zone is taken to be in the current one, so the two offsets cancel out and the
    // time stays as written.
    auto const [zoneHours, zoneMinutes] = zoneOffset(rest.empty() ? currentZone : rest);
    auto const [currentHours, currentMinutes] = zoneOffset(currentZone);
    DateTime const parsed = fromTm(broken);
    // Subtracting the text's offset gives UTC, and adding the current one gives the time in that
    // zone. With the current zone at "Z", 2024-01-01T00:15:00+01:00 yields hour -1, which the
    // constructor turns into 2023-12-31 23:15:00.
    return DateTime(parsed.year, parsed.month, parsed.day,
                    parsed.hour + currentHours - zoneHours,
                    parsed.minute + currentMinutes - zoneMinutes, parsed.second);
}

} // namespace

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second) {
    *this = fromTm(calendar::normalised(year, month, day, hour, minute, second));
}

DateTime::DateTime(std::string const& text) : DateTime(fromString(text)) {}

DateTime::DateTime(char const* text) : DateTime(fromString(text)) {}

DateTime DateTime::fromString(std::string const& text) {
    tm broken;
    if (!readFields(text, "%Y-%m-%d %H:%M:%S.", broken)) {
        throw std::runtime_error("invalid date time" + text);
    }
    return fromTm(broken);
}

DateTime DateTime::fromIsoString(std::string const& text) {
    try {
        // Errors from the shape check, the zone and the normalising all leave with the same
        // prefix, so callers have one type of exception to handle.
        return parseIso(text);
    } catch (std::exception const& error) {
        throw std::runtime_error(std::string("invalid iso datetime format: ") + error.what());
    }
}

DateTime DateTime::fromLocalTime(tm const& broken) {
    // The fields are taken as they stand, without a zone conversion and without regard to
    // tm_isdst. fromCurrentTime relies on this when it passes in UTC fields.
    return DateTime(broken.tm_year + 1900, broken.tm_mon + 1, broken.tm_mday, broken.tm_hour,
                    broken.tm_min, broken.tm_sec);
}

DateTime DateTime::fromCurrentTime() {
    // Broken down in UTC: every DateTime is a UTC value, and toIsoString says so.
    time_t const now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    tm broken{};
    gmtime_r(&now, &broken);
    return fromLocalTime(broken);
}

std::string DateTime::toString() const {
    char text[96];
    std::snprintf(text, sizeof text, "%4d-%02d-%02d %02d:%02d:%02d", year, month, day, hour,
                  minute, second);
    return text;
}

std::string DateTime::toIsoString() const {
    try {
        std::ostringstream stream;
        // setfill lasts for the whole stream, but setw applies only to the next value, so it is
        // repeated for each field.
        stream << std::setfill('0') << std::setw(4) << year << '-' << std::setw(2) << month << '-'
               << std::setw(2) << day << 'T' << std::setw(2) << hour << ':' << std::setw(2)
               << minute << ':' << std::setw(2) << second << '.' << std::setw(9) << 0
               << timezone::getIsoString();
        return stream.str();
    } catch (std::exception const&) {
        // A failure shows up as an empty string, not as an exception.
        return {};
    }
}

Date DateTime::date() const {
    return Date(*this);
}

int64_t DateTime::time() const {
    // Nanoseconds since midnight: 01:02:03 is 3723 seconds and gives 3,723,000,000,000. Widening
    // before the multiplication keeps the result from overflowing int.
    return (int64_t(hour) * 3600 + int64_t(minute) * 60 + second) * 1'000'000'000LL;
}

int64_t DateTime::toPosixTime() const {
    return calendar::posixTime(year, month, day, hour, minute, second);
}

bool DateTime::inRange(DateTime const& a, DateTime const& b) const {
    int64_t const first = a.toPosixTime();
    int64_t const second = b.toPosixTime();
    int64_t const self = toPosixTime();
    // Both ends are included, and a may be later than b.
    return std::min(first, second) <= self && self <= std::max(first, second);
}

bool DateTime::operator==(DateTime const& other) const {
    return year == other.year && month == other.month && day == other.day &&
           hour == other.hour && minute == other.minute && second == other.second;
}

bool DateTime::operator!=(DateTime const& other) const {
    return !(*this == other);
}

bool DateTime::operator<(DateTime const& other) const {
    return toPosixTime() < other.toPosixTime();
}

bool DateTime::operator<=(DateTime const& other) const {
    return toPosixTime() <= other.toPosixTime();
}

} // namespace tessarine

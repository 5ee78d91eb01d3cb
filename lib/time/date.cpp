/*
 * Holds a calendar day as year, month and day, with parsing, printing and comparison. The numeric
 * constructor rolls overflowing fields into a real date, while fromString copies the fields as
 * they were read. Ordering and ranges go through toPosixTime, the seconds at midnight UTC, whereas
 * equality compares the three fields.
 */
#include "glimvane/time/date.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <sstream>
#include <stdexcept>

#include "time/calendar.h"

namespace tessarine {

Date::Date(int year, int month, int day) {
    // Fields out of range carry over: 2023, 2, 29 becomes 2023-03-01, and month 13 becomes January
    // of the next year.
    tm const broken = calendar::normalised(year, month, day, 0, 0, 0);
    this->year = broken.tm_year + 1900;
    this->month = broken.tm_mon + 1;
    this->day = broken.tm_mday;
}

Date::Date(DateTime const& dateTime)
    : year(dateTime.year), month(dateTime.month), day(dateTime.day) {}

Date::Date(std::string const& text) : Date(fromString(text)) {}

Date::Date(char const* text) : Date(fromString(text)) {}

Date Date::fromString(std::string text) {
    // Only the date is read, so a date-time text gives its day.
    if (text.size() > 10) {
        text.resize(10);
    }
    // The "." makes the parse fail when anything but the end follows the day.
    std::istringstream stream(text + ".");
    tm broken{};
    stream >> std::get_time(&broken, "%Y-%m-%d.");
    if (stream.fail() || stream.bad()) {
        throw std::runtime_error("invalid date: " + text);
    }
    Date result;
    result.year = broken.tm_year + 1900;
    result.month = broken.tm_mon + 1;
    result.day = broken.tm_mday;
    return result;
}

std::string Date::toString() const {
    // Three int values of at most 11 characters, two dashes and the terminator need 36 bytes, so
    // no value is cut off.
    char text[48];
    std::snprintf(text, sizeof text, "%4d-%02d-%02d", year, month, day);
    return text;
}

int64_t Date::toPosixTime() const {
    return calendar::posixTime(year, month, day, 0, 0, 0);
}

bool Date::inRange(Date const& a, Date const& b) const {
    int64_t const first = a.toPosixTime();
    int64_t const second = b.toPosixTime();
    int64_t const self = toPosixTime();
    // Both ends count as inside, and a and b may come in either order.
    return std::min(first, second) <= self && self <= std::max(first, second);
}

bool Date::operator==(Date const& other) const {
    return year == other.year && month == other.month && day == other.day;
}

bool Date::operator!=(Date const& other) const {
    return !(*this == other);
}

bool Date::operator<(Date const& other) const {
    return toPosixTime() < other.toPosixTime();
}

bool Date::operator<=(Date const& other) const {
    return toPosixTime() <= other.toPosixTime();
}

Date& Date::operator++() {
    // Normalised first, so that the day has room for one more.
    Date const normal(year, month, day);
    *this = Date(normal.year, normal.month, normal.day + 1);
    return *this;
}

} // namespace tessarine

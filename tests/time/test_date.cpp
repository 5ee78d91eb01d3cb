/*
 * Checks dates and date-times by building them from numbers or text and comparing their fields,
 * printed forms and epoch seconds with fixed expectations. Numeric construction and increment
 * carry excess values through the calendar or throw, whereas parsed text keeps its fields as
 * written. The comparison tests depend on that difference: equality looks at the fields, while
 * ordering looks at the instant they denote. A small helper turns a thrown error into its text, so
 * that tables can list the expected outcome.
 */
#include "glimvane/time/date.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>

namespace tessarine {
namespace {

// The text of the std::runtime_error the call throws, or "no exception".
template <typename Call>
std::string runtimeErrorOf(Call call) {
    // Catches std::runtime_error and types derived from it; anything else leaves the helper and
    // fails the test.
    try {
        call();
    } catch (std::runtime_error const& error) {
        return error.what();
    }
    return "no exception";
}

// Both arrays hold year, month and day.
struct NumericCase {
    int in[3];
    int out[3];
};

TEST(Date, NumericConstructorNormalisesThroughTheCalendar) {
    NumericCase const cases[] = {
        {{2023, 2, 29}, {2023, 3, 1}},   // common year
        {{2024, 2, 29}, {2024, 2, 29}},  // leap year
        {{2024, 13, 1}, {2025, 1, 1}},   // month beyond December
        {{2024, 3, 0}, {2024, 2, 29}},   // day 0 is the last of the month before
        {{2024, 1, -1}, {2023, 12, 30}},
        {{2000, 2, 29}, {2000, 2, 29}},  // divisible by 400
        {{1900, 2, 29}, {1900, 3, 1}},   // divisible by 100 only
    };
    for (auto const& c : cases) {
        Date const d(c.in[0], c.in[1], c.in[2]);
        EXPECT_EQ(d, Date(c.out[0], c.out[1], c.out[2]))
            << c.in[0] << "-" << c.in[1] << "-" << c.in[2] << " gave " << d.toString();
        // The expected date above went through the same constructor, so a mistake made on both
        // sides would still compare equal. Checking the fields against plain numbers rules that
        // out.
        EXPECT_EQ(d.year, c.out[0]);
        EXPECT_EQ(d.month, c.out[1]);
        EXPECT_EQ(d.day, c.out[2]);
    }
}

TEST(Date, IncrementCrossesMonthYearAndLeapDay) {
    struct {
        Date from;
        Date next;
    } const cases[] = {
        {{2023, 12, 31}, {2024, 1, 1}},
        {{2024, 2, 28}, {2024, 2, 29}},
        {{2024, 2, 29}, {2024, 3, 1}},
        {{2023, 2, 28}, {2023, 3, 1}},
        {{2024, 4, 30}, {2024, 5, 1}},
    };
    // Taken by value because the table is const and the increment changes the date in place.
    for (auto c : cases) {
        Date& result = ++c.from;
        // The prefix form must return the object itself and not a copy.
        EXPECT_EQ(&result, &c.from);
        EXPECT_EQ(c.from, c.next) << c.from.toString();
    }
}

TEST(Date, FromStringReadsTheFirstTenCharacters) {
    struct {
        char const* text;
        Date expected;
    } const cases[] = {
        {"2024-01-15", {2024, 1, 15}},
        {"2024-01-15garbage", {2024, 1, 15}},
        {"2024-01-15 10:30:00", {2024, 1, 15}},
        {"2024-01-15T10:30:00Z", {2024, 1, 15}},
    };
    // Parsing is reached by three routes, the function and the constructors from a C string and a
    // std::string, and all must agree.
    for (auto const& c : cases) {
        EXPECT_EQ(Date::fromString(c.text), c.expected) << c.text;
        EXPECT_EQ(Date(c.text), c.expected) << c.text;
        EXPECT_EQ(Date(std::string(c.text)), c.expected) << c.text;
    }
    // Not normalised: the parsed day may not exist.
    Date const february30 = Date::fromString("2024-02-30");
    EXPECT_EQ(february30.month, 2);
    EXPECT_EQ(february30.day, 30);
    // February 2024 has 29 days, so day 30 denotes the same instant as 1 March. The fields differ,
    // so the two are unequal, yet neither comes before the other and <= holds both ways. Code that
    // sorts parsed dates cannot take "not less" in both directions to mean equal.
    EXPECT_NE(february30, Date(2024, 3, 1));
    EXPECT_FALSE(february30 < Date(2024, 3, 1));
    EXPECT_TRUE(february30 <= Date(2024, 3, 1));
    EXPECT_TRUE(Date(2024, 3, 1) <= february30);
}

TEST(Date, FromStringFailuresNameTheShortenedText) {
    struct {
        char const* text;
        char const* message;
    } const cases[] = {
        {"15/01/2024", "invalid date: 15/01/2024"},
        {"2024-13-01", "invalid date: 2024-13-01"},
        {"", "invalid date: "},
        {"2024/01/15 extra", "invalid date: 2024/01/15"},
    };
    // The message repeats at most the ten characters that were parsed, so " extra" is missing from
    // the last one.
    for (auto const& c : cases)
        EXPECT_EQ(runtimeErrorOf([&] { Date::fromString(c.text); }), c.message) << c.text;
}

TEST(Date, TextFormsAndPosixTime) {
    EXPECT_EQ(Date(2024, 1, 5).toString(), "2024-01-05");
    // A year below 1000 is padded with a space here but with a zero in the ISO form, which the
    // next check cuts down to its ten date characters.
    EXPECT_EQ(Date(999, 1, 5).toString(), " 999-01-05");
    EXPECT_EQ(DateTime(999, 1, 5, 0, 0, 0).toIsoString().substr(0, 10), "0999-01-05");
    EXPECT_EQ(Date(1970, 1, 1).toPosixTime(), 0);
    EXPECT_EQ(Date(2024, 1, 15).toPosixTime(), 1705276800); // date -u -d 2024-01-15 +%s
    // Days before the epoch count downwards, one day being 86,400 seconds.
    EXPECT_EQ(Date(1969, 12, 31).toPosixTime(), -86400);
}

TEST(Date, InRangeIsInclusiveInEitherOrder) {
    Date const low(2024, 1, 1), high(2024, 1, 31);
    struct {
        Date value;
        bool inside;
    } const cases[] = {
        {{2024, 1, 1}, true}, {{2024, 1, 31}, true}, {{2024, 1, 15}, true},
        {{2023, 12, 31}, false}, {{2024, 2, 1}, false},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(c.value.inRange(low, high), c.inside) << c.value.toString();
        // The same answer is required with the bounds swapped, so callers need not sort them.
        EXPECT_EQ(c.value.inRange(high, low), c.inside) << c.value.toString();
    }
}

TEST(Date, DatePartOfADateTime) {
    DateTime const dt(2024, 1, 15, 10, 30, 0);
    EXPECT_EQ(dt.date(), Date(2024, 1, 15));
    EXPECT_EQ(Date(dt), Date(2024, 1, 15));
}

TEST(DateTime, NumericConstructorNormalises) {
    EXPECT_EQ(DateTime(2024, 1, 15, 24, 0, 0), DateTime(2024, 1, 16, 0, 0, 0));
    // Second 60 carries through every field in turn, from the minute up to the year.
    EXPECT_EQ(DateTime(2023, 12, 31, 23, 59, 60), DateTime(2024, 1, 1, 0, 0, 0));
    EXPECT_EQ(DateTime(2024, 3, 1, 0, -1, 0), DateTime(2024, 2, 29, 23, 59, 0));
    // The last second before the epoch is -1 as a posix time, which is not a failure.
    DateTime const beforeEpoch(1969, 12, 31, 23, 59, 59);
    EXPECT_EQ(beforeEpoch.toPosixTime(), -1);
    EXPECT_EQ(beforeEpoch.toString(), "1969-12-31 23:59:59");
}

TEST(DateTime, ConstructorThrowsWhenTheCalendarOverflows) {
    // A month of 2147483647 adds about 178 million years to a year that is already the largest
    // int, so the result cannot be stored.
    EXPECT_EQ(runtimeErrorOf([] { DateTime(2147483647, 2147483647, 1, 0, 0, 0); }),
              "could not construct date");
    EXPECT_THROW(Date(2147483647, 2147483647, 1), std::runtime_error);
}

// Fields at the ends of int either normalise to a date an int can hold or are refused with
// the calendar's error; none may overflow on the way (the sanitizer build checks that).
TEST(DateTime, ExtremeFieldsNormaliseOrAreRefused) {
    constexpr int lo = INT_MIN, hi = INT_MAX;
    // The rows sit on both sides of the limits. Year 1900 + INT_MIN is exactly INT_MIN when
    // counted from 1900 and is accepted, while INT_MIN itself would fall 1900 below the range. At
    // the top, 31 December of year INT_MAX still fits, so a day 32, an hour 24 or a month 13 is
    // what pushes it over.
    struct {
        int fields[6];
        bool refused;
    } const cases[] = {
        {{lo, 1, 1, 0, 0, 0}, true},     // the year cannot be counted from 1900
        {{2024, lo, 1, 0, 0, 0}, true},  // nor the month from 1
        {{hi, 13, 1, 0, 0, 0}, true},    // the next year does not fit
        {{hi, 12, 32, 0, 0, 0}, true},
        {{hi, 12, 31, 24, 0, 0}, true},
        {{lo, lo, lo, lo, lo, lo}, true},
        {{hi, hi, hi, hi, hi, hi}, true},
        {{2024, 1, hi, 0, 0, 0}, false}, // some millions of years on
        {{2024, 1, lo, 0, 0, 0}, false},
        {{2024, 1, 1, hi, hi, hi}, false},
        {{2024, hi, 1, 0, 0, 0}, false},
        {{1900 + lo, 1, 1, 0, 0, 0}, false},
    };
    for (auto const& c : cases) {
        auto const& f = c.fields;
        SCOPED_TRACE(::testing::Message() << f[0] << " " << f[1] << " " << f[2] << " " << f[3]
                                          << " " << f[4] << " " << f[5]);
        // The object is built only for the exception it may throw and is dropped at once.
        std::string const dateTimeError =
            runtimeErrorOf([&] { DateTime(f[0], f[1], f[2], f[3], f[4], f[5]); });
        EXPECT_EQ(dateTimeError, c.refused ? "could not construct date" : "no exception");
        // A date has no time of day, so only rows with a zero time can be repeated with it. The
        // row with hour 24 must be left out: without its hour it is a valid date.
        if (f[3] == 0) {
            EXPECT_EQ(runtimeErrorOf([&] { Date(f[0], f[1], f[2]); }),
                      c.refused ? "could not construct date" : "no exception");
        }
    }
}

// The increment normalises first: a stored day of INT_MAX has no room for one more.
TEST(Date, IncrementOfExtremeFields) {
    // The fields are set one by one because the numeric constructor would normalise the day
    // straight away.
    Date extreme;
    extreme.year = 2024;
    extreme.month = 1;
    extreme.day = INT_MAX;
    Date const normal(2024, 1, INT_MAX);
    ++extreme;
    // A normalised day is at most 31, so adding 1 cannot overflow, and the constructor carries it
    // into the next month if needed.
    EXPECT_EQ(extreme, Date(normal.year, normal.month, normal.day + 1));
    // The last day whose year fits an int; the next one would need INT_MAX + 1.
    Date last(INT_MAX, 12, 31);
    EXPECT_EQ(runtimeErrorOf([&] { ++last; }), "could not construct date");
}

TEST(DateTime, FromStringReadsTheWholeText) {
    struct {
        char const* text;
        DateTime expected;
    } const cases[] = {
        {"2024-01-15 10:30:00", {2024, 1, 15, 10, 30, 0}},
        {"2024-01-15 10:30:00.250", {2024, 1, 15, 10, 30, 0}}, // fraction dropped
        {"2024-12-31 23:59:59", {2024, 12, 31, 23, 59, 59}},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(DateTime::fromString(c.text), c.expected) << c.text;
        EXPECT_EQ(DateTime(c.text), c.expected) << c.text;
    }
    struct {
        char const* text;
        char const* message;
    } const failures[] = {
        {"2024-01-15T10:30:00", "invalid date time2024-01-15T10:30:00"},
        {"2024-01-15 10:30", "invalid date time2024-01-15 10:30"},
        {"2024-01-15 25:00:00", "invalid date time2024-01-15 25:00:00"},
        {"2024-01-15 10:30:00 x", "invalid date time2024-01-15 10:30:00 x"},
    };
    // Unlike a date, a date-time must match to the end of its text, so a trailing " x" or missing
    // seconds are errors. The message carries the full text and has no separator before it.
    for (auto const& c : failures)
        EXPECT_EQ(runtimeErrorOf([&] { DateTime::fromString(c.text); }), c.message) << c.text;
}

TEST(DateTime, TextFormsTimeOfDayAndPosixTime) {
    DateTime const dt(2024, 1, 15, 10, 30, 0);
    EXPECT_EQ(dt.toString(), "2024-01-15 10:30:00");
    EXPECT_EQ(dt.toIsoString(), "2024-01-15T10:30:00.000000000+00:00");
    // Nanoseconds since midnight: 1 * 3600 + 2 * 60 + 3 = 3,723 seconds. The next line is the
    // largest whole second of a day, 86,400 - 1.
    EXPECT_EQ(DateTime(2024, 1, 15, 1, 2, 3).time(), 3'723'000'000'000LL);
    EXPECT_EQ(DateTime(2024, 1, 15, 23, 59, 59).time(), 86'399'000'000'000LL);
    // Midnight of that day, 1705276800, plus 10.5 hours or 37,800 seconds.
    EXPECT_EQ(dt.toPosixTime(), 1705314600); // date -u -d 2024-01-15T10:30:00Z +%s
}

TEST(DateTime, ComparisonsAndRange) {
    DateTime const a(2024, 1, 15, 10, 30, 0), b(2024, 1, 15, 10, 30, 1);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(a <= a);
    EXPECT_FALSE(a < a);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a == DateTime(2024, 1, 15, 10, 30, 0));
    EXPECT_TRUE(a.inRange(a, b));
    EXPECT_TRUE(b.inRange(b, a));
    // One second before the lower bound, with the bounds given in reverse.
    EXPECT_FALSE(DateTime(2024, 1, 15, 10, 29, 59).inRange(b, a));
    // Parsed values are compared as instants but equal only field by field.
    DateTime const unnormalised = DateTime::fromString("2024-01-15 10:29:60");
    // Parsing accepts second 60 and keeps it, so the fields differ from 10:30:00 although 10:29
    // plus 60 seconds is the same instant.
    EXPECT_NE(unnormalised, DateTime(2024, 1, 15, 10, 30, 0));
    EXPECT_TRUE(unnormalised <= a);
    EXPECT_TRUE(a <= unnormalised);
}

} // namespace
} // namespace tessarine

// ISO 8601 parsing and printing, checked against GNU date and Python as black-box oracles.
// Their outputs were recorded once (coreutils 9.1 `date -u -d TEXT +%Y-%m-%dT%H:%M:%S`,
// Python 3.11.7 `datetime.fromisoformat(TEXT)` moved to UTC when it has a zone) and are
// kept here, so the test needs neither program.
#include "glimvane/time/date.h"
#include "glimvane/time/timezone.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>

namespace tessarine {
namespace {

constexpr char const* kRejected = "";

struct IsoCase {
    char const* text;
    char const* gnuDate;  // recorded output, kRejected when date refused the text
    char const* python;   // recorded output, kRejected when fromisoformat raised
    // Where this parser deliberately differs from both oracles: its own result, or the text
    // of its exception. Null when it agrees with them.
    char const* own;
};

// The ISO form without fraction and zone, as the oracles were asked to print.
std::string utcText(DateTime const& value) {
    return value.toIsoString().substr(0, 19);
}

IsoCase const kIsoCases[] = {
    {"2024-01-15T10:30:00+02:00", "2024-01-15T08:30:00", "2024-01-15T08:30:00", nullptr},
    {"2024-01-15T23:30:00-01:00", "2024-01-16T00:30:00", "2024-01-16T00:30:00", nullptr},
    {"2024-01-15T10:30:00Z", "2024-01-15T10:30:00", "2024-01-15T10:30:00", nullptr},
    {"2024-01-15T10:30:00", "2024-01-15T10:30:00", "2024-01-15T10:30:00", nullptr},
    {"2024-01-15T10:30:00.123456789Z", "2024-01-15T10:30:00", "2024-01-15T10:30:00", nullptr},
    {"2024-01-15T10:30:00.5+05:30", "2024-01-15T05:00:00", "2024-01-15T05:00:00", nullptr},
    {"2024-03-01T00:15:00+01:00", "2024-02-29T23:15:00", "2024-02-29T23:15:00", nullptr},
    {"2023-03-01T00:15:00+01:00", "2023-02-28T23:15:00", "2023-02-28T23:15:00", nullptr},
    {"2023-12-31T23:59:59-00:30", "2024-01-01T00:29:59", "2024-01-01T00:29:59", nullptr},
    {"1999-12-31T22:00:00-05:45", "2000-01-01T03:45:00", "2000-01-01T03:45:00", nullptr},
    {"2024-01-01T00:00:00+14:00", "2023-12-31T10:00:00", "2023-12-31T10:00:00", nullptr},
    {"2024-06-30T12:00:00-12:00", "2024-07-01T00:00:00", "2024-07-01T00:00:00", nullptr},
    {"1970-01-01T00:59:59+01:00", "1969-12-31T23:59:59", "1969-12-31T23:59:59", nullptr},
    {"0999-01-05T00:00:00Z", "0999-01-05T00:00:00", "0999-01-05T00:00:00", nullptr},
    {"2038-01-19T03:14:08Z", "2038-01-19T03:14:08", "2038-01-19T03:14:08", nullptr},
    {"2024-13-01T00:00:00Z", kRejected, kRejected,
     "invalid iso datetime format: invalid date time: 2024-13-01T00:00:00"},
    {"2024-01-15T24:00:00Z", kRejected, kRejected,
     "invalid iso datetime format: invalid date time: 2024-01-15T24:00:00"},
    {"2024-01-15T10:30:00|02:00", kRejected, kRejected,
     "invalid iso datetime format: unexpected format"},
    {"2024-01-15T10:30:00+02:00Z", kRejected, kRejected,
     "invalid iso datetime format: failed to parse timezone"},
    // Deliberate differences: the format is stricter than both oracles (ten fraction digits,
    // no colon in the zone, a space for the "T", a lower-case "z", no time at all) ...
    {"2024-01-15T10:30:00.1234567890Z", "2024-01-15T10:30:00", "2024-01-15T10:30:00",
     "invalid iso datetime format: unexpected format"},
    {"2024-01-15T10:30:00+0200", "2024-01-15T08:30:00", "2024-01-15T08:30:00",
     "invalid iso datetime format: failed to parse timezone"},
    {"2024-01-15 10:30:00", "2024-01-15T10:30:00", "2024-01-15T10:30:00",
     "invalid iso datetime format: unexpected format"},
    {"2024-01-15T10:30:00z", "2024-01-15T10:30:00", kRejected,
     "invalid iso datetime format: unexpected format"},
    {"2024-01-15", "2024-01-15T00:00:00", "2024-01-15T00:00:00",
     "invalid iso datetime format: unexpected format"},
    // ... and laxer on fields in range for the text reader, which the calendar then rolls over.
    {"2024-02-30T00:00:00Z", kRejected, kRejected, "2024-03-01T00:00:00"},
    {"2024-01-15T10:30:60Z", kRejected, kRejected, "2024-01-15T10:31:00"},
};

std::optional<std::string> parseOutcome(char const* text, std::string& error) {
    try {
        return utcText(DateTime::fromIsoString(text));
    } catch (std::runtime_error const& failure) {
        error = failure.what();
        return std::nullopt;
    }
}

void checkIsoTable() {
    for (auto const& c : kIsoCases) {
        SCOPED_TRACE(c.text);
        std::string error;
        std::optional<std::string> const result = parseOutcome(c.text, error);
        if (c.own == nullptr) {
            ASSERT_STREQ(c.gnuDate, c.python) << "oracles disagree: record a deliberate result";
            if (*c.gnuDate == '\0') {
                ADD_FAILURE() << "both oracles reject; record the expected error text";
            } else {
                ASSERT_TRUE(result.has_value()) << error;
                EXPECT_EQ(*result, c.gnuDate);
            }
        } else if (result) {
            EXPECT_EQ(*result, c.own);
        } else {
            EXPECT_EQ(error, c.own);
        }
    }
}

TEST(DateTimeIso, AgreesWithGnuDateAndPython) {
    checkIsoTable();
}

TEST(DateTimeIso, PrintedFormParsesBackToTheSameValue) {
    DateTime const values[] = {
        {2024, 1, 15, 10, 30, 0}, {2024, 2, 29, 23, 59, 59}, {1969, 12, 31, 23, 59, 59},
        {999, 1, 5, 0, 0, 0},     {2024, 13, 1, 24, 0, 0},   {1970, 1, 1, 0, 0, 0},
    };
    for (auto const& value : values) {
        std::string const text = value.toIsoString();
        EXPECT_EQ(text.size(), 35u) << text;
        EXPECT_EQ(DateTime::fromIsoString(text), value) << text;
    }
}

TEST(DateTimeIso, EveryFailureIsARuntimeErrorWithThePrefix) {
    char const* const texts[] = {"", "T", "2024-01-15T10:30:00+", "2024-01-15T10:30:00-02",
                                 "2024-01-15T10:30:00Z+02:00", "x2024-01-15T10:30:00"};
    for (char const* text : texts) {
        try {
            DateTime::fromIsoString(text);
            ADD_FAILURE() << "no exception for " << text;
        } catch (std::runtime_error const& error) {
            EXPECT_EQ(std::string(error.what()).rfind("invalid iso datetime format: ", 0), 0u)
                << error.what();
        }
    }
}

// Zones whose hours or minutes are out of range are refused rather than moved by days.
TEST(DateTimeIso, ZoneFieldsMustBeInRange) {
    std::string error;
    for (char const* zone : {"+99:99", "+24:00", "-24:00", "+00:60", "-12:99"}) {
        EXPECT_FALSE(parseOutcome((std::string("2024-01-15T10:30:00") + zone).c_str(), error))
            << zone;
        EXPECT_EQ(error, "invalid iso datetime format: failed to parse timezone") << zone;
    }
    EXPECT_EQ(parseOutcome("2024-01-15T10:30:00+23:59", error), "2024-01-14T10:31:00");
    EXPECT_EQ(parseOutcome("2024-01-15T10:30:00-23:59", error), "2024-01-16T10:29:00");
}

// Long texts are refused like short ones, without exhausting the stack.
TEST(DateTimeIso, LongTextsAreRefused) {
    std::string const tail(200000, '9');
    std::string error;
    for (std::string const& text :
         {"2024-01-15T10:30:00+" + tail, "2024-01-15T10:30:00Z" + tail,
          "2024-01-15T10:30:00." + tail, "2024-01-15T10:30:00" + tail, tail}) {
        EXPECT_FALSE(parseOutcome(text.c_str(), error)) << text.substr(0, 24);
        EXPECT_EQ(error.rfind("invalid iso datetime format: ", 0), 0u) << error;
    }
}

TEST(Timezone, AlwaysUtc) {
    EXPECT_EQ(timezone::getCurrentName(), "unsupported");
    EXPECT_EQ(timezone::getCurrentOffset(), 0);
    EXPECT_EQ(timezone::getIsoString(), "+00:00");
}

// Sets TZ for the life of the object and restores it after, so other tests keep their zone.
class ZoneOverride {
public:
    explicit ZoneOverride(char const* zone) {
        if (char const* old = std::getenv("TZ")) {
            saved_ = old;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneOverride() {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

// Every DateTime is UTC: the current time must not come out as local wall time with a
// "+00:00" label, whatever zone the process runs in.
TEST(DateTimeZone, CurrentTimeIsUtcUnderAnyZone) {
    for (char const* zone : {"UTC0", "IST-5:30", "EST5EDT,M3.2.0,M11.1.0", "NPT-5:45"}) {
        SCOPED_TRACE(zone);
        ZoneOverride const override(zone);
        int64_t const before = std::chrono::duration_cast<std::chrono::seconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count();
        DateTime const now = DateTime::fromCurrentTime();
        int64_t const after = std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::system_clock::now().time_since_epoch())
                                  .count();
        EXPECT_LE(before, now.toPosixTime());
        EXPECT_LE(now.toPosixTime(), after);
        // The saved text names the same instant.
        int64_t const reread = DateTime::fromIsoString(now.toIsoString()).toPosixTime();
        EXPECT_LE(before, reread);
        EXPECT_LE(reread, after);
    }
}

TEST(DateTimeZone, ParsingDoesNotDependOnTheProcessZone) {
    ZoneOverride const override("IST-5:30");
    checkIsoTable();
    EXPECT_EQ(DateTime(2024, 1, 15, 10, 30, 0).toPosixTime(), 1705314600);
    EXPECT_EQ(DateTime(2024, 1, 15, 10, 30, 0).toIsoString(), "2024-01-15T10:30:00.000000000+00:00");
}

TEST(DateTimeZone, FromLocalTimeTakesTheBrokenDownFields) {
    tm broken{};
    broken.tm_year = 124;
    broken.tm_mon = 0;
    broken.tm_mday = 31;
    broken.tm_hour = 23;
    broken.tm_min = 60;
    broken.tm_sec = 0;
    EXPECT_EQ(DateTime::fromLocalTime(broken), DateTime(2024, 2, 1, 0, 0, 0));
}

} // namespace
} // namespace tessarine

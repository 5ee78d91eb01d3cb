/*
 * Checks the conversion between frame counts and timecode text in both directions: formatTimecode
 * writes the fields, Timecode::fromString reads them, and the equality operator compares the
 * results. The format tables fix the exact text at field, minute and day boundaries, and the parse
 * tables fix what is clamped, what is refused and what is logged. Two further tests send counts
 * through both functions, so a change to the counting on one side alone shows up there. Each test
 * loops over its own table and depends on no other test, and where logging matters a new capture
 * is made for each text.
 */
#include "glimvane/timecode/timecode.h"
#include "glimvane/util/log.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tessarine {
namespace {

// Frames in one hour at 25 per second, 90000. The 100-hour row below builds on it: 100 of these
// plus 24 frames gives "100:00:00:24", so the formatter neither wraps at a day nor cuts the hours
// to two digits.
constexpr int64_t kHourAt25 = 25 * 3600;

// Fields come from the size of the count, with the sign put in front. 90061 at 25 is 3602 seconds
// and 11 frames, hence "01:00:02:11"; -90 is 3 seconds and 15 frames behind a minus. The INT64_MIN
// row guards the sign handling, as its magnitude is one more than an int64_t can hold and a plain
// negation would overflow.
TEST(TimecodeFormat, FieldsSeparatorsAndPlaceholders) {
    const struct {
        int64_t frames;
        // Chooses ";" before the frames, except at rate 1000, where the "." of the milliseconds
        // wins. It changes the counting only at the NTSC rates.
        bool dropFrame;
        // When false, dashes replace the digits, but the last separator still follows the rate and
        // the drop-frame flag.
        bool isSet;
        // Rate 1000 turns the last field into three-digit milliseconds: 1500 becomes
        // "00:00:01.500".
        double rate;
        const char* text;
    } cases[] = {
        {0, false, true, 25.0, "00:00:00:00"},
        {90061, false, true, 25.0, "01:00:02:11"},
        {-90, false, true, 25.0, "-00:00:03:15"},
        {-1, false, true, 25.0, "-00:00:00:01"},
        {kHourAt25 * 100 + 24, false, true, 25.0, "100:00:00:24"},
        {1500, false, true, 1000.0, "00:00:01.500"},
        {-61001, false, true, 1000.0, "-00:01:01.001"},
        {1500, true, true, 1000.0, "00:00:01.500"},
        // The rate rounded up gives the labels per second.
        {1800, false, true, 29.97, "00:01:00:00"},
        {24, false, true, 23.976, "00:00:01:00"},
        {23, false, true, 23.976, "00:00:00:23"},
        {119, false, true, 120.0, "00:00:00:119"},
        // Drop-frame counting at every NTSC rate; elsewhere the flag only sets ";".
        {25, true, true, 25.0, "00:00:01;00"},
        {1800, true, true, 30.0, "00:01:00;00"},
        {3600, true, true, 60.0, "00:01:00;00"},
        {1800, true, true, 30000.0 / 1001.0, "00:01:00;02"},
        {3600, true, true, 59.94, "00:01:00;04"},
        {3600, true, true, 60000.0 / 1001.0, "00:01:00;04"},
        {7200, true, true, 119.88, "00:01:00;08"},
        {3600, false, true, 59.94, "00:01:00:00"},
        // No usable rate: all fields zero.
        {1234, false, true, -5.0, "00:00:00:00"},
        {0, false, false, 25.0, "--:--:--:--"},
        {0, true, false, 29.97, "--:--:--;--"},
        {0, false, false, 1000.0, "--:--:--.---"},
        {0, true, false, 1000.0, "--:--:--.---"},
        {0, false, false, 0.0, "--:--:--:--"},
        {INT64_MIN, false, true, 25.0, "-102481911520608:37:12:08"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatTimecode(c.frames, c.dropFrame, c.isSet, c.rate), c.text)
            << c.frames << " at " << c.rate << (c.dropFrame ? " drop" : "");
    }
}

// Minute 0 holds 1800 frames, and each minute not divisible by ten holds 1798, because two labels
// are skipped. Ten minutes are therefore 1800 + 9 x 1798 = 17982 frames, an hour 107892 and a day
// 2589408. The rows sit on both sides of these edges, where an error of one frame would show.
// Negative counts mirror the positive ones.
TEST(TimecodeFormat, DropFrameBoundaries) {
    const struct {
        int64_t frames;
        const char* text;
    } cases[] = {
        {0, "00:00:00;00"},
        {1, "00:00:00;01"},
        {29, "00:00:00;29"},
        {30, "00:00:01;00"},
        {1798, "00:00:59;28"},
        {1799, "00:00:59;29"},
        {1800, "00:01:00;02"},   // labels 00 and 01 of minute 1 are skipped
        {1801, "00:01:00;03"},
        {3597, "00:01:59;29"},
        {3598, "00:02:00;02"},
        {16183, "00:08:59;29"},
        {16184, "00:09:00;02"},
        {17981, "00:09:59;29"},
        {17982, "00:10:00;00"},  // minute 10 keeps them
        {17983, "00:10:00;01"},
        {19781, "00:10:59;29"},
        {19782, "00:11:00;02"},
        {107891, "00:59:59;29"},
        {107892, "01:00:00;00"},
        {107893, "01:00:00;01"},
        {109692, "01:01:00;02"},
        {2589407, "23:59:59;29"},
        {2589408, "24:00:00;00"},
        {-1800, "-00:01:00;02"},
        {-17982, "-00:10:00;00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatTimecode(c.frames, true, true, 29.97), c.text) << c.frames;
}

// The same edges with four labels skipped per minute: 3600 + 9 x 3596 = 35964 frames in ten
// minutes, 215784 in an hour and 5178816 in a day.
TEST(TimecodeFormat, DropFrameBoundariesAt5994) {
    const struct {
        int64_t frames;
        const char* text;
    } cases[] = {
        {0, "00:00:00;00"},       {3599, "00:00:59;59"},    {3600, "00:01:00;04"},
        {7195, "00:01:59;59"},    {7196, "00:02:00;04"},    {35963, "00:09:59;59"},
        {35964, "00:10:00;00"},   {35965, "00:10:00;01"},   {215784, "01:00:00;00"},
        {5178815, "23:59:59;59"}, {5178816, "24:00:00;00"}, {-3600, "-00:01:00;04"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatTimecode(c.frames, true, true, 59.94), c.text) << c.frames;
}

// At every drop-frame rate, every frame of the first hour and more has a label of its own,
// the labels run in time order, the skipped labels never appear, and reading a label gives its
// frame back.
TEST(TimecodeDropFrame, LabelsAreUniqueOrderedAndReadBack) {
    const struct {
        double rate;
        int skipped;
    } rates[] = {{29.97, 2}, {30000.0 / 1001.0, 2}, {59.94, 4}, {60000.0 / 1001.0, 4}};
    for (const auto& r : rates) {
        // Labels per second, derived from the skipped labels: 2 x 15 = 30 and 4 x 15 = 60.
        const int64_t nominal = r.skipped * 15;
        std::string previous;
        // The bound is an hour and a minute of undropped labels. At 30 labels that is 109800
        // frames, past the hour mark at 107892, so the change of hour is covered too.
        for (int64_t frame = 0; frame <= nominal * 3600 + nominal * 60; ++frame) {
            const std::string text = formatTimecode(frame, true, true, r.rate);
            // Comparing text gives time order only because the fields have a fixed width in this
            // range. The empty starting string sorts before the first label.
            ASSERT_LT(previous, text) << frame << " at " << r.rate;
            const int minute = std::stoi(text.substr(3, 2));
            const bool secondZero = text.compare(6, 2, "00") == 0;
            // Labels are skipped only in second 00 of minutes not divisible by ten, so there the
            // frame field has to start at the skipped count or above. The fixed positions 3, 6 and
            // 9 hold minutes, seconds and frames.
            if (secondZero && minute % 10 != 0)
                ASSERT_GE(std::stoi(text.substr(9)), r.skipped) << text << " at " << r.rate;
            const Timecode back = Timecode::fromString(text, r.rate);
            ASSERT_EQ(back.frameCount, frame) << text << " at " << r.rate;
            ASSERT_TRUE(back.dropFrame);
            previous = text;
        }
    }
}

// Each field is clamped by itself: 75 seconds count as 59, and frame 30 at 25 per second as 24.
// Hours past the day give its last frame, 2159999 at 25, with the sign kept. A "." makes the rate
// 1000 whatever rate is passed, even 0. A skipped label is still read by the same arithmetic:
// "00:01:00;00" at 29.97 is 1800 - 2 = 1798, the frame whose own label is "00:00:59;28".
TEST(TimecodeParse, FieldsRatesAndClamping) {
    const struct {
        const char* text;
        double rate;
        Timecode expected;
    } cases[] = {
        {"01:02:03:04", 25.0, {25 * 3723 + 4, 25.0, false}},
        {"-00:00:01:00", 25.0, {-25, 25.0, false}},
        {"00:00:75:00", 25.0, {25 * 59, 25.0, false}},
        {"00:99:00:00", 25.0, {25 * 60 * 59, 25.0, false}},
        {"00:00:00:30", 25.0, {24, 25.0, false}},
        {"25:00:00:00", 25.0, {25 * 86400 - 1, 25.0, false}},
        {"24:00:00:00", 25.0, {25 * 86400 - 1, 25.0, false}},
        {"23:59:59:24", 25.0, {25 * 86400 - 1, 25.0, false}},
        {"-99:00:00:00", 25.0, {-(25 * 86400 - 1), 25.0, false}},
        {"00:00:01.500", 25.0, {1500, 1000.0, false}},
        {"-00:01:01.001", 30.0, {-61001, 1000.0, false}},
        {"00:00:00.999", 0.0, {999, 1000.0, false}},
        {"00:00:01:00", 23.976, {24, 23.976, false}},
        {"00:01:00;02", 29.97, {1800, 29.97, true}},
        {"00:01:00;00", 29.97, {1798, 29.97, true}},
        {"00:10:00;00", 29.97, {17982, 29.97, true}},
        {"01:00:00;00", 29.97, {107892, 29.97, true}},
        {"-00:01:00;02", 29.97, {-1800, 29.97, true}},
        {"24:00:00;00", 29.97, {2589407, 29.97, true}},
        {"00:00:00;45", 29.97, {29, 29.97, true}},
        // ";" always sets the flag; drop-frame counting needs an NTSC rate.
        {"00:00:01;00", 25.0, {25, 25.0, true}},
        {"00:01:00;00", 30.0, {1800, 30.0, true}},
        {"00:01:00:02", 29.97, {1802, 29.97, false}},
        {"00:01:00;04", 59.94, {3600, 59.94, true}},
        {"00:10:00;00", 59.94, {35964, 59.94, true}},
        {"01:00:00;00", 59.94, {215784, 59.94, true}},
        {"24:00:00;00", 59.94, {5178815, 59.94, true}},
        {"00:01:00;02", 30000.0 / 1001.0, {1800, 30000.0 / 1001.0, true}},
        {"00:01:00:04", 59.94, {3604, 59.94, false}},
    };
    for (const auto& c : cases) {
        // Made anew for each row, so the check below also shows that clamping is silent for that
        // very text.
        test::LogCapture capture;
        const Timecode parsed = Timecode::fromString(c.text, c.rate);
        EXPECT_EQ(parsed.frameCount, c.expected.frameCount) << c.text;
        EXPECT_EQ(parsed.frameRate, c.expected.frameRate) << c.text;
        EXPECT_EQ(parsed.dropFrame, c.expected.dropFrame) << c.text;
        EXPECT_TRUE(capture.entries().empty()) << c.text;
    }
}

// These are the texts formatTimecode writes for an unset timecode, so reading them is no error:
// the result is invalid even though a usable rate is passed, and nothing is logged.
TEST(TimecodeParse, PlaceholdersGiveNoTimecodeQuietly) {
    for (const char* text : {"--:--:--:--", "--:--:--;--", "--:--:--.---"}) {
        test::LogCapture capture;
        const Timecode parsed = Timecode::fromString(text, 25.0);
        EXPECT_FALSE(parsed.isValid()) << text;
        EXPECT_EQ(parsed.frameCount, 0);
        EXPECT_FALSE(parsed.dropFrame);
        EXPECT_TRUE(capture.entries().empty()) << text;
    }
}

// The pattern is strict: two digits per field, three after a ".", at most one leading minus, and
// no spaces or other characters around it. Each text breaks one of these rules or uses a wrong
// separator.
TEST(TimecodeParse, MalformedTextLogsAndGivesNoTimecode) {
    const char* texts[] = {
        "1:02:03:04",    "00:00:01,00",   "00:00:01:0",    "00:00:01:000",  "00:00:01.50",
        "00:00:01.5000", " 00:00:01:00",  "00:00:01:00 ",  "00:00:01:00x",  "+00:00:01:00",
        "--00:00:01:00", "000:00:01:00",  "00:00:01",      "",              "aa:bb:cc:dd",
        "00-00-01-00",   "00:00:01;0a",
    };
    for (const char* text : texts) {
        test::LogCapture capture;
        const Timecode parsed = Timecode::fromString(text, 25.0);
        EXPECT_EQ(parsed.frameRate, 0.0) << text;
        EXPECT_EQ(parsed.frameCount, 0) << text;
        EXPECT_FALSE(parsed.dropFrame) << text;
        const std::vector<LogEntry> logged = capture.entries();
        // Has to stop the test on a mismatch, because the next line indexes the first entry.
        ASSERT_EQ(logged.size(), 1u) << text;
        const LogEntry& entry = logged[0];
        EXPECT_EQ(entry.level, LogLevel::ERROR);
        EXPECT_STREQ(entry.location.file, "timecode");
        EXPECT_STREQ(entry.location.function, "fromString");
        EXPECT_EQ(entry.message, std::string("Failed to parse timecode: '") + text +
                                     "' does not match expected timecode format");
    }
}

// The text is well formed, but frames can't be counted without a positive rate. Only the "." form
// brings a rate of its own.
TEST(TimecodeParse, NoRateNoTimecode) {
    for (double rate : {0.0, -25.0}) {
        const Timecode parsed = Timecode::fromString("00:00:01:00", rate);
        EXPECT_FALSE(parsed.isValid());
        EXPECT_EQ(parsed.frameCount, 0);
    }
}

TEST(TimecodeText, FormatThenParseRoundTrips) {
    const double rates[] = {23.976, 24.0, 25.0, 29.97, 30.0, 50.0, 59.94, 60.0, 1000.0};
    // The largest count has to stay below the shortest day among the rates, 24 x 86400 = 2073600
    // frames at 23.976. A larger one would be clamped on reading and would not come back.
    const int64_t counts[] = {0, 1, 59, 1000, 123456, -7, -98765, 2000000};
    for (double rate : rates) {
        for (int64_t count : counts) {
            const Timecode timecode{count, rate, false};
            const Timecode back = Timecode::fromString(timecode.toString(), rate);
            EXPECT_EQ(back, timecode) << timecode.toString() << " at " << rate;
        }
    }
}

// An invalid timecode equals nothing, not even one with identical fields, so equality can't be
// used to test for "no timecode". A difference in rate or drop-frame flag alone also makes two
// timecodes unequal.
TEST(TimecodeEquality, OnlyValidTimecodesWithEqualFields) {
    const struct {
        Timecode a;
        Timecode b;
        bool equal;
    } cases[] = {
        {{10, 25.0, false}, {10, 25.0, false}, true},
        {{10, 25.0, false}, {11, 25.0, false}, false},
        {{10, 25.0, false}, {10, 24.0, false}, false},
        {{10, 29.97, true}, {10, 29.97, false}, false},
        {{0, 0.0, false}, {0, 0.0, false}, false},
        {{5, 0.0, true}, {5, 0.0, true}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.toString() << " vs " << c.b.toString();
        // The comparison has to give the same answer with its sides swapped.
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

} // namespace
} // namespace tessarine

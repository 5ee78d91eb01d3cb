// Times as the views show them: clock texts, their short form, frame numbers and SMPTE
// timecodes, clock texts read back, and the formatter that keeps one time's text current.
#include "widget_test_support.h"

#include "common/config/configuration.h"
#include "common/widgets/timestampformatter.h"
#include "common/widgets/timeutils.h"

#include "glimvane/timecode/timecode_enums.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include <climits>

namespace tessarine {
namespace {

// Times here are 64-bit counts of nanoseconds; the LL suffix keeps products such as 1000 * kHour
// in 64 bits.
constexpr long long kSecond = 1000000000LL;
constexpr long long kHour = 3600 * kSecond;

// As an example, 3,723,004,000,000 ns is 3,723 s and 4 ms, or 1 h 2 min 3 s 4 ms. Dropping parts
// goes towards zero for negative times too, so -1.5 s is -00:00:01 in the short form. LLONG_MIN
// has no positive counterpart in 64 bits, so its row fails if the formatter simply negates the
// time.
TEST(TimeUtils, FormatsClockTime) {
    const struct {
        long long time;
        const char* text;
        const char* shortText;
    } cases[] = {
        {0, "00:00:00.000", "00:00:00"},
        {3723004000000LL, "01:02:03.004", "01:02:03"},
        {-1500000000LL, "-00:00:01.500", "-00:00:01"},
        {360000 * kSecond, "100:00:00.000", "100:00:00"},
        // Sub-millisecond parts are dropped, never rounded.
        {1999999, "00:00:00.001", "00:00:00"},
        // Past 596 hours, where 32 bits of milliseconds end.
        {597 * kHour + 1000000, "597:00:00.001", "597:00:00"},
        {LLONG_MIN, "-2562047:47:16.854", "-2562047:47:16"},
        {LLONG_MAX, "2562047:47:16.854", "2562047:47:16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TimeUtils::formatClockTime(c.time), QString::fromLatin1(c.text));
        EXPECT_EQ(TimeUtils::formatClockTimeShort(c.time), QString::fromLatin1(c.shortText));
    }
}

// All four numbers are required, and a minus counts only in front of the whole text. Minutes may
// exceed 59: 75 of them give 4,500 s. The largest accepted row lies 775,807 ns below LLONG_MAX,
// while 2,562,048 hours no longer fit into 64 bits. A failure gives 0.
TEST(TimeUtils, ParsesClockTime) {
    const struct {
        const char* text;
        bool ok;
        long long time;
    } cases[] = {
        {"01:02:03.004", true, 3723004000000LL},
        {"-00:00:01.500", true, -1500000000LL},
        {"-01:00:00.000", true, -kHour},
        // The fourth number counts milliseconds.
        {"00:00:01.5", true, 1005000000LL},
        {"00:75:00.000", true, 75 * 60 * kSecond},
        {" 1: 2: 3. 4", true, 3723004000000LL},
        {"00:00:00.000xyz", true, 0},
        // Past 596 hours: 32 bits of milliseconds would have wrapped.
        {"597:00:00.001", true, 597 * kHour + 1000000},
        {"-1000:00:00.000", true, -1000 * kHour},
        {"2562047:47:16.854", true, 9223372036854000000LL},
        {"2562048:00:00.000", false, 0},
        {"99999999999:00:00.000", false, 0},
        {"1:2:3", false, 0},
        {"00:-1:00.000", false, 0},
        {"00:00:-1.000", false, 0},
        {"00:00:00.-1", false, 0},
        {"00-00:00.000", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts as the opposite of the expected result, so a parser that never writes the flag
        // fails the row.
        bool ok = !c.ok;
        EXPECT_EQ(TimeUtils::parseClockTime(QString::fromLatin1(c.text), &ok), c.time);
        EXPECT_EQ(ok, c.ok);
        // The flag may be left out; the time returned, including the 0 for unreadable text, must
        // be the same.
        EXPECT_EQ(TimeUtils::parseClockTime(QString::fromLatin1(c.text)), c.time);
    }
}

// The frame is the last one started at that time, counted towards zero for negative times: -1 ns
// is still frame 0. At 23.976 a frame lasts 1001/24000 s, or 41,708,333.3 ns, so frame 1 is first
// reached at 41,708,334. For LLONG_MAX at 30 the product of time and rate exceeds 64 bits although
// the frame number fits. A rate of zero or below gives frame 0.
TEST(TimeUtils, CountsFramesFromTheirStartTimes) {
    const struct {
        long long time;
        double fps;
        long long frame;
    } cases[] = {
        {kSecond, 25, 25},
        {2 * kSecond, 25, 50},
        // A whole second starts frame 0 of the next second.
        {kSecond, 30, 30},
        {kSecond - 1, 30, 29},
        {kSecond, 24, 24},
        {kSecond, 60, 60},
        {kSecond, 29.97, 29},
        {kSecond, 23.976, 23},
        // NTSC frames start every 1001/30000 s: frame 1 at 33,366,667 ns, frame 1800 at 60.06 s.
        {33366667, 29.97, 1},
        {33366666, 29.97, 0},
        {60060000000LL, 29.97, 1800},
        {60060000000LL - 1, 29.97, 1799},
        {41708334, 23.976, 1},
        {-kSecond, 30, -30},
        {-1, 30, 0},
        // Past 596 hours and to the end of 64 bits, without overflow.
        {1000 * kHour, 25, 90000000},
        {LLONG_MAX, 30, 276701161105LL},
        {kSecond, 0, 0},
        {kSecond, -25, 0},
    };
    for (const auto& c : cases) {
        // The rows have no names, so a failure is identified by its time and rate.
        SCOPED_TRACE(std::to_string(c.time) + " ns at " + std::to_string(c.fps));
        EXPECT_EQ(TimeUtils::frameNumFromClockTime(c.time, c.fps), c.frame);
    }
}

TEST(TimestampFormatter, FormatsByShowFormatAndByMode) {
    const struct {
        long long time;
        TimecodeFormat format;
        const char* text;
    } byFormat[] = {
        {3723004000000LL, TimecodeFormat::Realtime, "01:02:03.004"},
        {3723004000000LL, TimecodeFormat::Unknown, "01:02:03.004"},
        {3723004000000LL, static_cast<TimecodeFormat>(42), "01:02:03.004"},
        {kSecond, TimecodeFormat::Fps30, "00:00:01:00"},
        {kSecond + kSecond / 2, TimecodeFormat::Fps25, "00:00:01:12"},
        {kSecond, TimecodeFormat::Fps24, "00:00:01:00"},
        {kSecond, TimecodeFormat::Fps23_976, "00:00:00:23"},
        {kSecond, TimecodeFormat::Fps29_97NDF, "00:00:00:29"},
        // Frame 1800 of 29.97 is 00:01:00;02 in drop-frame counting.
        {60060000000LL, TimecodeFormat::Fps29_97DF, "00:01:00;02"},
        {60060000000LL, TimecodeFormat::Fps29_97NDF, "00:01:00:00"},
        {-kSecond, TimecodeFormat::Fps25, "-00:00:01:00"},
        {600 * kHour, TimecodeFormat::Fps25, "600:00:00:00"},
        // Frame numbers beyond 32 bits give no text rather than a wrapped one.
        {24000 * kHour, TimecodeFormat::Fps25, ""},
        {-24000 * kHour, TimecodeFormat::Fps25, ""},
    };
    // Half a frame is dropped: 1.5 s at 25 is 37.5 frames, so frame 37, shown as 1 s and 12
    // frames. At 25, 600 hours are 54,000,000 frames and fit into 32 bits; 24,000 hours are
    // 2,160,000,000 and exceed 2,147,483,647. Realtime, Unknown and the undefined value 42 all
    // give clock time.
    for (const auto& c : byFormat) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TimestampFormatter::toString(c.time, c.format), QString::fromLatin1(c.text));
    }
    const struct {
        long long time;
        TimecodeViewMode mode;
        double fps;
        const char* text;
    } byMode[] = {
        {2 * kSecond, ClockTime, 25, "00:00:02.000"},
        {2 * kSecond, FrameNumber, 25, "50"},
        {kSecond, FrameNumber, 30, "30"},
        {1000 * kHour, FrameNumber, 25, "90000000"},
        {kSecond, SmpteNonDrop, 30, "00:00:01:00"},
        {60060000000LL, SmpteDropFrame, 29.97, "00:01:00;02"},
        {-2 * kSecond, SmpteNonDrop, 25, "-00:00:02:00"},
    };
    // Here the mode picks the kind of text and the rate is passed separately; clock time comes out
    // without frames whatever the rate.
    for (const auto& c : byMode) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TimestampFormatter::toString(c.time, c.mode, c.fps), QString::fromLatin1(c.text));
    }
}

TEST(TimestampFormatter, FollowsTheDisplayModeOption) {
    Configuration* configuration = test::configuration();
    // Set before the formatter is built, so that its first text does not depend on the mode left
    // in the shared configuration.
    configuration->setValue(TIMECODE_DISPLAY_MODE, 0);
    TimestampFormatter formatter(2 * kSecond, 25, configuration);
    EXPECT_EQ(formatter.formattedTimestamp(), QStringLiteral("00:00:02.000"));
    QSignalSpy texts(&formatter, &TimestampFormatter::formattedTimestampChanged);
    QSignalSpy times(&formatter, &TimestampFormatter::timeChanged);

    configuration->setValue(TIMECODE_DISPLAY_MODE, 1);
    EXPECT_EQ(formatter.formattedTimestamp(), QStringLiteral("50"));
    EXPECT_EQ(texts.count(), 1);
    // Setting both values makes at least one of the two calls a real change, whatever was stored
    // before.
    configuration->setValue(DRAGGER_ROUND_TO_STEP_SIZE, false);
    configuration->setValue(DRAGGER_ROUND_TO_STEP_SIZE, true);
    EXPECT_EQ(texts.count(), 1) << "other options do not format again";

    // Setting the time it already has must emit neither signal.
    formatter.setTime(2 * kSecond);
    EXPECT_EQ(times.count(), 0);
    EXPECT_EQ(texts.count(), 1);
    // The same frame: only the time changes.
    formatter.setTime(2 * kSecond + 1000);
    // At 25 a frame lasts 40,000,000 ns, so 1,000 ns more still falls in frame 50. The two signals
    // are independent: the time is reported, the unchanged text is not.
    EXPECT_EQ(times.count(), 1);
    EXPECT_EQ(texts.count(), 1);
    formatter.setTime(3 * kSecond);
    EXPECT_EQ(formatter.formattedTimestamp(), QStringLiteral("75"));
    EXPECT_EQ(texts.count(), 2);
    // Mode 2 shows a timecode: 3 s at 25 is frame 75, three full seconds and frame 0.
    configuration->setValue(TIMECODE_DISPLAY_MODE, 2);
    EXPECT_EQ(formatter.formattedTimestamp(), QStringLiteral("00:00:03:00"));
    // The configuration outlives this test, so the mode goes back to clock time.
    configuration->setValue(TIMECODE_DISPLAY_MODE, 0);
}

// Without a show configuration or a configuration the time shows as clock time.
TEST(TimestampFormatter, WithoutSourceShowsClockTime) {
    // The typed null selects the constructor that takes a show configuration.
    TimestampFormatter plain(kSecond, static_cast<GUIShowConfiguration*>(nullptr));
    EXPECT_EQ(plain.formattedTimestamp(), QStringLiteral("00:00:01.000"));
    QSignalSpy texts(&plain, &TimestampFormatter::formattedTimestampChanged);
    // Even without a source a new time must update the text and report it once.
    plain.setTime(-kSecond);
    EXPECT_EQ(plain.formattedTimestamp(), QStringLiteral("-00:00:01.000"));
    EXPECT_EQ(texts.count(), 1);
}

} // namespace
} // namespace tessarine

/*
 * Checks the conversion between frame numbers and SMPTE texts in both directions. One
 * parameterized test walks a whole day at five rates and compares each frame with the SDK's
 * Timecode; the others pin down known texts, signs, malformed input and equality. Drop frame skips
 * counts, not frames: at 30 the first two counts of each minute are left out, except in every
 * tenth minute.
 */
#include "util/smptetimecode.h"

#include "glimvane/timecode/timecode.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

using namespace tessarine;

namespace {

// One rate to walk through. fps is the whole number SmpteTimecode counts with, sdkRate the real
// rate the SDK takes, so 29.97 goes with 30.
struct DayCase {
    const char* name;
    uint16_t fps;
    SmpteTimecodeType type;
    double sdkRate;
    // A drop-frame day at 30 leaves out 2 counts in 1440 - 144 = 1296 minutes: 30 * 86400 - 2592 =
    // 2589408. At 60 it is 4 counts: 5184000 - 5184 = 5178816.
    int64_t framesPerDay;
};

// Printed by its name: the default print shows the bytes of the name's pointer, which change at
// every run, and ctest's discovered names carry that print.
void PrintTo(const DayCase& c, std::ostream* out) { *out << c.name; }

class SmpteTimecodeDay : public ::testing::TestWithParam<DayCase> {};

// Every frame of a day formats as the SDK's own timecode text, and both read it back to the
// frame.
TEST_P(SmpteTimecodeDay, AgreesWithSdkTextAndReadsBack) {
    const DayCase c = GetParam();
    int mismatches = 0;
    // Stops after five mismatches, since a systematic error would otherwise report millions of
    // frames.
    for (int64_t n = 0; n < c.framesPerDay && mismatches < 5; ++n) {
        const SmpteTimecode timecode(c.type, int(n), c.fps);
        const std::string text = timecode.toString();
        const std::string sdk = Timecode{n, c.sdkRate, c.type == DropFrame}.toString();
        if (text != sdk) {
            ADD_FAILURE() << c.name << " frame " << n << ": " << text << " vs SDK " << sdk;
            ++mismatches;
            // A text that already differs from the SDK's is not read back, so one frame gives one
            // failure.
            continue;
        }
        if (!(SmpteTimecode::fromString(text, c.fps) == timecode)) {
            ADD_FAILURE() << c.name << " frame " << n << " does not read back from " << text;
            ++mismatches;
        }
        const Timecode read = Timecode::fromString(text, c.sdkRate);
        // The frame number alone is not enough: the SDK must also recognise drop frame from the
        // text.
        if (read.frameCount != n || read.dropFrame != (c.type == DropFrame)) {
            ADD_FAILURE() << c.name << " frame " << n << ": the SDK reads " << text << " as "
                          << read.frameCount;
            ++mismatches;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, SmpteTimecodeDay,
                         // Names of digits alone would be taken by ctest's discovery for
                         // indexes and replaced by the parameter's print.
                         ::testing::Values(DayCase{"25fps", 25, NonDropFrame, 25.0, 25 * 86400},
                                           DayCase{"29_97fpsDF", 30, DropFrame, 29.97, 2589408},
                                           DayCase{"30fps", 30, NonDropFrame, 30.0, 30 * 86400},
                                           DayCase{"30000_1001fpsDF", 30, DropFrame,
                                                   30000.0 / 1001.0, 2589408},
                                           DayCase{"59_94fpsDF", 60, DropFrame, 59.94, 5178816}),
                         [](const auto& info) { return std::string(info.param.name); });

// For example, 90061 at 25 is 3602 seconds and 11 frames, so 01:00:02:11. Frame 1800 in drop frame
// at 30 skips two counts and reads 00:01:00;02, but ten minutes hold 18000 - 18 = 17982 frames and
// end on ;00. The frame field has one digit at 10, two at 25 and three at 120. Drop frame at 25
// prints like non-drop, with a colon.
TEST(SmpteTimecode, FormatsTheKnownTexts) {
    struct Row {
        SmpteTimecodeType type;
        int frame;
        uint16_t fps;
        const char* text;
    } rows[] = {
        {NonDropFrame, 90061, 25, "01:00:02:11"},
        {DropFrame, 1798, 30, "00:00:59;28"},
        {DropFrame, 1799, 30, "00:00:59;29"},
        {DropFrame, 1800, 30, "00:01:00;02"},
        {DropFrame, 17982, 30, "00:10:00;00"},
        {DropFrame, 17983, 30, "00:10:00;01"},
        {DropFrame, 107892, 30, "01:00:00;00"},
        // At 60 the first four counts of a minute are skipped.
        {DropFrame, 3599, 60, "00:00:59;59"},
        {DropFrame, 3600, 60, "00:01:00;04"},
        {DropFrame, 35964, 60, "00:10:00;00"},
        {DropFrame, 215784, 60, "01:00:00;00"},
        {NonDropFrame, -1, 25, "-00:00:00:01"},
        {DropFrame, -1800, 30, "-00:01:00;02"},
        {DropFrame, -1799, 30, "-00:00:59;29"},
        {NonDropFrame, 123, 120, "00:00:01:003"},
        {DropFrame, 30, 25, "00:00:01:05"},
        {NonDropFrame, 7, 0, "00:00:00:7"},
        {NonDropFrame, 7, 10, "00:00:00:7"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SmpteTimecode(row.type, row.frame, row.fps).toString(), row.text)
            << row.frame << " at " << row.fps;
}

// The separator before the frames decides the type: a semicolon gives drop frame, a colon
// non-drop. A leading blank and text after the timecode are ignored. -01:30:00:00 at 25 is 5400 *
// 25 = 135000 frames, negated as a whole.
TEST(SmpteTimecode, ParsesTextsAndKeepsTheSign) {
    struct Row {
        const char* text;
        uint16_t fps;
        SmpteTimecode expected;
    } rows[] = {
        {"00:01:00;02", 30, {DropFrame, 1800, 30}},
        {"00:10:00;00", 30, {DropFrame, 17982, 30}},
        {"00:01:00;04", 60, {DropFrame, 3600, 60}},
        {"00:10:00;00", 60, {DropFrame, 35964, 60}},
        {"01:00:00:11", 25, {NonDropFrame, 90011, 25}},
        // A leading minus negates the whole timecode, not only its hours.
        {"-00:00:00:01", 25, {NonDropFrame, -1, 25}},
        {"-01:30:00:00", 25, {NonDropFrame, -135000, 25}},
        {"-00:01:00;02", 30, {DropFrame, -1800, 30}},
        {" 00:00:01:05 trailing", 25, {NonDropFrame, 30, 25}},
    };
    for (const Row& row : rows) {
        const SmpteTimecode parsed = SmpteTimecode::fromString(row.text, row.fps);
        EXPECT_TRUE(parsed == row.expected)
            << row.text << " gave " << parsed.frameNumber << " type " << parsed.type;
    }
}

TEST(SmpteTimecode, MalformedTextThrows) {
    // Returns the exception's text, or "no exception" when nothing was thrown, so a missing throw
    // shows up as a plain mismatch.
    const auto message = [](const char* text) {
        try {
            SmpteTimecode::fromString(text, 25);
        } catch (const std::runtime_error& error) {
            return std::string(error.what());
        }
        return std::string("no exception");
    };
    EXPECT_EQ(message("1:2:3"), "invalid timecode");
    EXPECT_EQ(message(""), "invalid timecode");
    EXPECT_EQ(message("aa:bb:cc:dd"), "invalid timecode");
    // The numbers are well formed here, so the complaint names the separator instead.
    EXPECT_EQ(message("00:00:01.05"), "invalid timecode separator: .");
}

TEST(SmpteTimecode, DropFrameTextAtAnOddRateWarnsAndGivesZero) {
    test::LogCapture log;
    // The semicolon asks for drop frame, which 25 can't have. This is no exception: the result
    // keeps the DropFrame type with frame 0, and a warning is logged.
    const SmpteTimecode parsed = SmpteTimecode::fromString("00:00:10;00", 25);
    EXPECT_TRUE(parsed == SmpteTimecode(DropFrame, 0, 25));
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Drop frame not supported for fps=25"));
}

TEST(SmpteTimecode, TypeTakesPartInEquality) {
    // Same frame and rate, but the two types stand for different texts, so they must not compare
    // equal.
    EXPECT_FALSE(SmpteTimecode(DropFrame, 5, 30) == SmpteTimecode(NonDropFrame, 5, 30));
    EXPECT_TRUE(SmpteTimecode(DropFrame, 5, 30) == SmpteTimecode(DropFrame, 5, 30));
}

} // namespace

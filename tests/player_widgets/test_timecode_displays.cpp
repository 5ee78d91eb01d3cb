// The feed's timecode displays: texts in each timecode style, the option followed everywhere at
// once, the remaining time from rounded milliseconds, and the second row when room runs out.
#include "player_widgets_fixture.h"

#include "common/player/endpointtimecodes.h"
#include "common/player/playbacktimecodes.h"
#include "common/player/timecodedisplay.h"
#include "common/widgets/zvlabel.h"

#include <QtWidgets/QGridLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tessarine::test {
namespace {

using TimecodeDisplayTest = PlayerWidgetTest;

// Every row gets a new display, so no text carries over from the row before. Mode 0 shows
// milliseconds, mode 1 a plain frame count, mode 2 non-drop timecode, and mode 3 drop-frame with a
// semicolon before the frames.
TEST_F(TimecodeDisplayTest, EachStyleFormatsTheTimeAtTheRate) {
    struct Case {
        int mode;
        double seconds;
        double fps;
        const char* text;
    };
    // Part frames are cut off, not rounded: 3661.5 s at 25 fps is 01:01:01 and 12.5 frames, shown
    // as 12. At 29.97 fps, 60.07 s is frame 1800, where non-drop reads 00:01:00:00 and drop-frame
    // is already at ;02. 60.0 s is still frame 1798, which is 59 * 30 + 28, just before the first
    // skip. Huge times are held at 9.2e18 ns either way, inside a signed 64-bit integer, and at 1
    // fps that is 9200000000 frames.
    const Case cases[] = {
        {0, 1.5, 25, "00:00:01.500"},
        {0, -2.25, 25, "-00:00:02.250"},
        // 1.5e9 ns over frames of 40 ms, integer division.
        {1, 1.5, 25, "37"},
        {1, 1.0, 30, "30"},
        {2, 3661.5, 25, "01:01:01:12"},
        // Frame 1800: drop-frame skips two counts a minute (but each tenth) at 30.
        {3, 60.07, 29.97, "00:01:00;02"},
        // Any mode past the known ones is drop-frame.
        {7, 60.07, 29.97, "00:01:00;02"},
        {2, 60.07, 29.97, "00:01:00:00"},
        // A time that is no number, or one past 64 bits of nanoseconds, from a broken peer.
        {0, std::nan(""), 25, "00:00:00.000"},
        {1, 1e300, 1, "9200000000"},
        {1, -1e300, 1, "-9200000000"},
        {3, 60.0, 29.97, "00:00:59;28"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "mode " << c.mode << " at " << c.seconds << " s, " << c.fps << " fps");
        TimecodeDisplay display;
        display.setTimecodeViewMode(static_cast<TimecodeViewMode>(c.mode));
        display.setFps(c.fps);
        display.setTime(c.seconds);
        EXPECT_EQ(display.text().toStdString(), c.text);
    }
}

TEST_F(TimecodeDisplayTest, ANewDisplayShowsZeroAtThirtyInTheConfiguredStyle) {
    // The option is set before the display is built, because the test is about what a new display
    // starts with: neither the style nor the rate is set on it here.
    configuration()->setValue(TIMECODE_DISPLAY_MODE, 2);
    TimecodeDisplay display;
    EXPECT_EQ(display.text(), QStringLiteral("00:00:00:00"));
    display.setTime(1.0);
    EXPECT_EQ(display.text(), QStringLiteral("00:00:01:00"));
}

TEST_F(TimecodeDisplayTest, AFrameCountBeyondTheTimecodeLeavesTheLastText) {
    TimecodeDisplay display;
    display.setTimecodeViewMode(SmpteNonDrop);
    display.setFps(30);
    display.setTime(2.0);
    ASSERT_EQ(display.text(), QStringLiteral("00:00:02:00"));
    // A new rate reformats the stored time without another setTime(): 2.0 s becomes frame 2000,
    // and the frame field widens to three digits because frames now run up to 999.
    display.setFps(1000);
    ASSERT_EQ(display.text(), QStringLiteral("00:00:02:000"));
    // Frame 2147483647 at 1000 fps.
    display.setClockTime(2147483647LL * 1000000);
    EXPECT_EQ(display.text(), QStringLiteral("00:00:02:000"));
    // One frame below the largest 32-bit signed int is still formatted. A frame at 1000 fps lasts
    // 1000000 ns, so this is 2147483 s and 646 frames, and 596 * 3600 + 31 * 60 + 23 = 2147483.
    // The hours do not wrap at 24.
    display.setClockTime(2147483646LL * 1000000);
    EXPECT_EQ(display.text(), QStringLiteral("596:31:23:646"));
}

TEST_F(TimecodeDisplayTest, EveryDisplayReformatsAtOnceWhenTheOptionChanges) {
    TimecodeDisplay single;
    single.setFps(25);
    single.setTime(1.5);
    PlaybackTimecodes playback;
    playback.setFps(25);
    playback.setPosition(1.5);
    playback.setOutpoint(4.0);
    EndpointTimecodes points;
    points.inpoint()->setFps(25);
    points.inpoint()->setTime(0.5);
    points.outpoint()->setFps(25);
    points.outpoint()->setTime(4.0);
    // Reads the five displays afresh at each call and joins them, so one failed comparison shows
    // which of them did not follow the option.
    const auto texts = [&] {
        return QStringList{single.text(), playback.playhead()->text(), playback.remaining()->text(),
                           points.inpoint()->text(), points.outpoint()->text()}
            .join(QLatin1Char(' '))
            .toStdString();
    };
    ASSERT_EQ(texts(), "00:00:01.500 00:00:01.500 00:00:02.500 00:00:00.500 00:00:04.000");
    // No setter is called from here on, so a changed text can only come from the displays reacting
    // to the option.
    configuration()->setValue(TIMECODE_DISPLAY_MODE, 1);
    // At 25 fps the remaining 2.5 s are 62.5 frames, cut to 62, and the in point's 0.5 s are 12.5,
    // cut to 12. In the next style the same 62 frames read as 2 s and 12 frames.
    EXPECT_EQ(texts(), "37 37 62 12 100");
    configuration()->setValue(TIMECODE_DISPLAY_MODE, 2);
    EXPECT_EQ(texts(), "00:00:01:12 00:00:01:12 00:00:02:12 00:00:00:12 00:00:04:00");
    // Another option changes nothing.
    configuration()->setValue(TEXT_SIZE, QVariant::fromValue(Large));
    EXPECT_EQ(texts(), "00:00:01:12 00:00:01:12 00:00:02:12 00:00:00:12 00:00:04:00");
}

TEST_F(TimecodeDisplayTest, TheRemainingTimeCountsOnlyBeforeASetOutpoint) {
    struct Case {
        const char* name;
        double position;
        std::optional<double> outpoint;
        const char* playhead;
        const char* remaining;
    };
    // Past the out point the remaining time stops at zero, although a display can show negative
    // times. In the last case each time is rounded before the subtraction, 2001 - 1000 = 1001 ms;
    // subtracting the seconds first would leave 1.0002 s and show 00:00:01.000.
    const Case cases[] = {
        {"no out point", 3.0, std::nullopt, "00:00:03.000", "00:00:00.000"},
        {"at the out point", 3.0, 3.0, "00:00:03.000", "00:00:00.000"},
        {"past the out point", 5.0, 3.0, "00:00:05.000", "00:00:00.000"},
        // Both from whole milliseconds: 1000 and 2001 ms.
        {"rounded", 1.0004, 2.0006, "00:00:01.000", "00:00:01.001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaybackTimecodes timecodes;
        timecodes.setPosition(c.position);
        // Without a value the setter is not called at all, so the first case covers an object that
        // never had an out point.
        if (c.outpoint)
            timecodes.setOutpoint(*c.outpoint);
        EXPECT_EQ(timecodes.playhead()->text().toStdString(), c.playhead);
        EXPECT_EQ(timecodes.remaining()->text().toStdString(), c.remaining);
    }
}

TEST_F(TimecodeDisplayTest, ARateOfZeroFirstIsIgnoredAndTheDisplaysKeepThirty) {
    configuration()->setValue(TIMECODE_DISPLAY_MODE, 1);
    PlaybackTimecodes timecodes;
    // The zero comes before any valid rate, so there is no earlier rate to keep but the initial
    // 30, and 2.0 s must read as 60 frames.
    timecodes.setFps(0);
    timecodes.setPosition(2.0);
    EXPECT_EQ(timecodes.playhead()->fps(), 30.0);
    EXPECT_EQ(timecodes.playhead()->text(), QStringLiteral("60"));
    // A valid rate is still accepted after the ignored one. It reaches both displays and reformats
    // the held position: 2.0 s * 50 = 100.
    timecodes.setFps(50);
    EXPECT_EQ(timecodes.playhead()->text(), QStringLiteral("100"));
    EXPECT_EQ(timecodes.remaining()->fps(), 50.0);
}

TEST_F(TimecodeDisplayTest, ObjectNamesFollowTheGivenName) {
    PlaybackTimecodes playback;
    playback.setObjectNames(QStringLiteral("program-FeedWidget-PlaybackTimecodes"));
    EndpointTimecodes points;
    points.setObjectNames(QStringLiteral("preview-FeedWidget-EndpointTimecodes"));
    // Comparing pointers checks that the name sits on the right display, not merely that some
    // child bears it.
    EXPECT_EQ(playback.findChild<TimecodeDisplay*>(
                  QStringLiteral("program-FeedWidget-PlaybackTimecodes-Playhead")),
              playback.playhead());
    EXPECT_EQ(playback.findChild<TimecodeDisplay*>(
                  QStringLiteral("program-FeedWidget-PlaybackTimecodes-Remaining")),
              playback.remaining());
    EXPECT_EQ(points.findChild<TimecodeDisplay*>(
                  QStringLiteral("preview-FeedWidget-EndpointTimecodes-Inpoint")),
              points.inpoint());
    EXPECT_EQ(points.findChild<TimecodeDisplay*>(
                  QStringLiteral("preview-FeedWidget-EndpointTimecodes-Outpoint")),
              points.outpoint());
}

// Where "Time left:" and its display go after a resize that leaves free pixels beside the two
// columns (each a caption above its digits): beside the playhead's, or below it.
TEST_F(TimecodeDisplayTest, TheRemainingTimeStacksUnderThePlayheadWhen23PixelsOrLessAreFree) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* timecodes = new PlaybackTimecodes(&window);
    // QWidget::resize() does not go below the minimum size, so no explicit minimum may hold back
    // the narrow widths tried below.
    timecodes->setMinimumSize(0, 0);
    layout->addWidget(timecodes);
    window.resize(800, 60);
    window.show();
    // Qt defers resize events for hidden widgets, so the window has to be on screen before the
    // steps resize its child.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QGridLayout* grid = qobject_cast<QGridLayout*>(timecodes->layout());
    ASSERT_NE(grid, nullptr);
    const auto cellOf = [&](QWidget* widget) {
        // The -1 values stay as they are for a widget outside the grid, which then compares as
        // cell (-1, -1) and fails the check.
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(widget), &row, &column, &rowSpan, &columnSpan);
        return std::pair{row, column};
    };
    ASSERT_EQ(cellOf(timecodes->remaining()), std::pair(1, 2));
    auto* playheadLabel = qobject_cast<QLabel*>(grid->itemAtPosition(0, 0)->widget());
    auto* remainingLabel = qobject_cast<QLabel*>(grid->itemAtPosition(0, 2)->widget());
    ASSERT_NE(playheadLabel, nullptr);
    ASSERT_NE(remainingLabel, nullptr);
    EXPECT_EQ(playheadLabel->text(), QStringLiteral("Playhead (abs):"));
    EXPECT_EQ(remainingLabel->text(), QStringLiteral("Time left:"));
    EXPECT_EQ(cellOf(timecodes->playhead()), std::pair(1, 0));
    // Each column needs the wider of its caption and its digits. Measuring this from the size
    // hints keeps the steps independent of the font: a step's free pixels are added on top of this
    // sum.
    const int columns =
        std::max(playheadLabel->sizeHint().width(), timecodes->playhead()->sizeHint().width()) +
        std::max(remainingLabel->sizeHint().width(), timecodes->remaining()->sizeHint().width());

    struct Step {
        int free;
        bool stacked;
    };
    // The widths cross the limit in both directions, by one pixel and in large jumps, so the
    // arrangement has to follow from the present width and not from the previous arrangement.
    const Step steps[] = {{24, false},  {23, true}, {0, true},  {24, false},
                          {200, false}, {23, true}, {60, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << step.free << " px free");
        // No event loop runs between the resize and the checks, so the cells must already have
        // changed when resize() returns.
        timecodes->resize(columns + step.free, timecodes->height());
        // Each caption stays right above its display.
        EXPECT_EQ(cellOf(remainingLabel), step.stacked ? std::pair(2, 0) : std::pair(0, 2));
        EXPECT_EQ(cellOf(timecodes->remaining()), step.stacked ? std::pair(3, 0) : std::pair(1, 2));
        EXPECT_EQ(cellOf(playheadLabel), std::pair(0, 0));
        EXPECT_EQ(cellOf(timecodes->playhead()), std::pair(1, 0));
    }
}

} // namespace
} // namespace tessarine::test

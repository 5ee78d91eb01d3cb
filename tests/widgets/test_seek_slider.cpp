// The seek slider: time and pixel mapping, seeking by click, drag and arrow keys, the in and
// out markers, and the fill and transition bands it paints.
#include "widget_test_support.h"

#include "common/widgets/seekslider.h"
#include "common/widgets/seekslidermarkers.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace tessarine;

namespace {

// A shown 212 px slider over 100 units, loaded the way its owner loads it.
class SeekSliderTest : public ::testing::Test {
protected:
    // At this width the track runs from pixel 6 to pixel 206, so 100 units cover 200 px and one
    // unit is 2 px. The pixel numbers in the tests below rest on that. The window must be active,
    // or the focus checks would fail.
    void SetUp() override {
        slider.resize(212, 27);
        load(100, 0, 100, 0);
        ASSERT_TRUE(test::showActive(slider));
        // Confirms that showing the slider didn't change its width, which would shift every pixel
        // number.
        ASSERT_EQ(slider.width(), 212);
    }

    // The order matters because each setter clamps against values already set: the outpoint is cut
    // to the duration, and the position is held between the two points. So the duration goes first
    // and the position last.
    void load(double duration, double in, double out, double position) {
        slider.setDuration(duration);
        slider.setOutpoint(out);
        slider.setInpoint(in);
        slider.setPosition(position);
    }

    // A point halfway down the slider, y = 13 at a height of 27.
    QPoint track(int x) const { return QPoint(x, slider.height() / 2); }

    SeekSlider slider;
};

// Takes the first argument of each recorded signal, in order, so a test can compare the whole
// sequence in one go and notice extra or missing signals.
QList<double> doublesOf(const QSignalSpy& spy) {
    QList<double> values;
    for (const QList<QVariant>& call : spy)
        values << call.at(0).toDouble();
    return values;
}

TEST_F(SeekSliderTest, TimesAndPixelsMapBothWays) {
    // The pixel is 6 + time * 2, so 50 gives 106. Fractions and pixels outside the track are
    // clamped to its ends: 2.0 of the duration still gives 206, and pixel 5 gives time 0.
    EXPECT_EQ(slider.timecodeToPixelPos(0), 6);
    EXPECT_EQ(slider.timecodeToPixelPos(100), 206);
    EXPECT_EQ(slider.timecodeToPixelPos(50), 106);
    EXPECT_EQ(slider.durationPercentToPixelPos(2.0), 206);
    EXPECT_EQ(slider.durationPercentToPixelPos(-1.0), 6);
    EXPECT_DOUBLE_EQ(slider.pixelPosToTimecode(5), 0);
    EXPECT_DOUBLE_EQ(slider.pixelPosToTimecode(106), 50);
    EXPECT_DOUBLE_EQ(slider.pixelPosToTimecode(207), 100);
    // The 5 px playhead sits centred on its pixel.
    slider.setPosition(50);
    // 106 less 2 px, so the playhead covers pixels 104 to 108 with 106 in the middle.
    EXPECT_EQ(slider.playhead()->x(), 104);
    EXPECT_EQ(slider.playhead()->width(), 5);

    // With no duration there is nothing to divide by. Every time then maps to the left end and
    // every pixel to time 0. A negative duration is stored as 0.
    slider.setDuration(0);
    EXPECT_EQ(slider.timecodeToPixelPos(40), 6);
    slider.setDuration(-5);
    EXPECT_EQ(slider.duration(), 0);
    EXPECT_DOUBLE_EQ(slider.pixelPosToTimecode(300), 0);
}

TEST_F(SeekSliderTest, PointsAndPositionAreClampedToEachOther) {
    slider.setInpoint(-3);
    EXPECT_EQ(slider.inpoint(), 0);
    slider.setInpoint(20);
    slider.setOutpoint(10);
    EXPECT_EQ(slider.outpoint(), 20) << "below the inpoint: equal to it";
    slider.setOutpoint(150);
    EXPECT_EQ(slider.outpoint(), 100) << "beyond the duration: the duration";
    slider.setOutpoint(80);
    slider.setPosition(90);
    EXPECT_EQ(slider.position(), 80);
    // Time 80 lies at pixel 166, so the playhead starts at 164. It follows the clamped position,
    // not the 90 that was asked for.
    EXPECT_EQ(slider.playhead()->x(), slider.timecodeToPixelPos(80) - 2);
    slider.setPosition(5);
    EXPECT_EQ(slider.position(), 20);
    // The in marker's time lies 40 % into it, the out marker's 60 %.
    EXPECT_EQ(slider.inMarker()->x(), slider.timecodeToPixelPos(20) - 3);
    EXPECT_EQ(slider.outMarker()->x(), slider.timecodeToPixelPos(80) - 5);
}

// Follows one seek from press to release. The signals come as one seekStarting, a seekPosition for
// the press and for each move, and one seekEnding. The spies have to exist before the press, or
// its signals would be missed.
TEST_F(SeekSliderTest, ClickAndDragOnTheTrackSeek) {
    QSignalSpy starting(&slider, &SeekSlider::seekStarting);
    QSignalSpy seeks(&slider, &SeekSlider::seekPosition);
    QSignalSpy ending(&slider, &SeekSlider::seekEnding);
    QTest::mousePress(&slider, Qt::LeftButton, {}, track(106));
    EXPECT_EQ(starting.count(), 1);
    EXPECT_EQ(doublesOf(seeks), (QList<double>{50}));
    EXPECT_EQ(slider.position(), 50);
    EXPECT_TRUE(slider.playhead()->hasFocus());
    QTest::mouseMove(&slider, track(156));
    // Pixel 156 is (156 - 6) / 2 = 75.
    EXPECT_EQ(doublesOf(seeks), (QList<double>{50, 75}));
    EXPECT_EQ(slider.playhead()->x(), 154);
    // While dragging, the owner's reports only wait for the release.
    slider.setPosition(70);
    EXPECT_EQ(slider.position(), 75);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, track(156));
    EXPECT_EQ(ending.count(), 1);
    EXPECT_EQ(slider.position(), 70) << "the last position the owner reported";
    EXPECT_FALSE(slider.isPlayheadDragging());
}

TEST_F(SeekSliderTest, ArrowKeysMoveTheFocusedPart) {
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        double position;
    };
    slider.setPosition(50);
    slider.playhead()->setFocus(Qt::OtherFocusReason);
    QSignalSpy seeks(&slider, &SeekSlider::seekPosition);
    // The steps build on each other, so their order counts. A plain arrow moves 0.1, Shift moves 1
    // and Alt moves 10: 50, 50.1, 60.1, 59.1, 59.0.
    const Step steps[] = {{Qt::Key_Right, Qt::NoModifier, 50.1},
                          {Qt::Key_Right, Qt::AltModifier, 60.1},
                          {Qt::Key_Left, Qt::ShiftModifier, 59.1},
                          {Qt::Key_Left, Qt::NoModifier, 59.0}};
    for (const Step& step : steps) {
        QTest::keyClick(slider.playhead(), step.key, step.modifiers);
        // Compared with a tolerance because 0.1 has no exact binary form and the sums drift
        // slightly.
        EXPECT_NEAR(slider.position(), step.position, 1e-9);
        EXPECT_NEAR(seeks.last().at(0).toDouble(), step.position, 1e-9);
    }

    QSignalSpy inSet(&slider, &SeekSlider::inpointSet);
    // The arrow keys act on whichever part has the focus, so the same keys now move the inpoint
    // from 0 to 10.
    slider.inMarker()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(slider.inMarker(), Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(slider.inpoint(), 10);
    ASSERT_EQ(inSet.count(), 1);
    EXPECT_EQ(inSet.at(0).at(0).toDouble(), 10);
    // From 10 this goes to 9, and the next step would reach -1 but stops at 0.
    QTest::keyClick(slider.inMarker(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(slider.inMarker(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(slider.inpoint(), 0) << "never below 0";

    QSignalSpy outSet(&slider, &SeekSlider::outpointSet);
    slider.outMarker()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(slider.outMarker(), Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(slider.outpoint(), 100) << "never beyond the duration";
    QTest::keyClick(slider.outMarker(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(slider.outpoint(), 99);
    // The first key press was already at the limit and changed nothing, yet it is reported as 100.
    // Owners must expect a signal that repeats the current value.
    EXPECT_EQ(doublesOf(outSet), (QList<double>{100, 99}));
}

TEST_F(SeekSliderTest, MarkersAreDraggedAndReportedOnRelease) {
    load(100, 20, 80, 50);
    // load() has just moved the markers, so their grab areas are refreshed before the test reads
    // where to press.
    slider.updateMarkerSweetSpots();
    QSignalSpy inSet(&slider, &SeekSlider::inpointSet);
    QSignalSpy outSet(&slider, &SeekSlider::outpointSet);
    const QPoint inGrab = slider.inMarker()->sweetSpot().center();
    QTest::mousePress(&slider, Qt::LeftButton, {}, inGrab);
    QTest::mouseMove(&slider, track(86));
    // Pixel 86 is (86 - 6) / 2 = 40, and the marker starts 3 px to the left of it.
    EXPECT_EQ(slider.inpoint(), 40);
    EXPECT_EQ(slider.inMarker()->x(), 86 - 3);
    slider.setInpoint(10);
    EXPECT_EQ(slider.inpoint(), 40) << "the owner waits while the marker is held";
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, track(86));
    // One report, with the final value. The move during the drag didn't send its own.
    EXPECT_EQ(doublesOf(inSet), (QList<double>{40}));

    // The out marker pushed past the playhead takes the player with it.
    QSignalSpy starting(&slider, &SeekSlider::seekStarting);
    QSignalSpy ending(&slider, &SeekSlider::seekEnding);
    const QPoint outGrab = slider.outMarker()->sweetSpot().center();
    QTest::mousePress(&slider, Qt::LeftButton, {}, outGrab);
    QTest::mouseMove(&slider, track(116));
    // Pixel 116 is time 55, still to the right of the position at 50, so the player is left alone.
    EXPECT_DOUBLE_EQ(slider.outpoint(), 55);
    EXPECT_EQ(starting.count(), 0);
    QTest::mouseMove(&slider, track(96));
    EXPECT_DOUBLE_EQ(slider.outpoint(), 45);
    // Pixel 96 is time 45, which is now before the position. That starts a seek in the middle of
    // the marker drag, and the release has to end it once, in addition to reporting the outpoint.
    EXPECT_EQ(starting.count(), 1);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, track(96));
    ASSERT_EQ(outSet.count(), 1);
    EXPECT_DOUBLE_EQ(outSet.at(0).at(0).toDouble(), 45);
    EXPECT_EQ(ending.count(), 1);
}

// With the points at 50 and 55 the markers stand only 10 px apart, at pixels 106 and 116. The
// press at pixel 60, left of both, must not seek.
TEST_F(SeekSliderTest, CloseMarkersLeaveNoTrackAndMarkersAtTheStartStayGrabbable) {
    load(100, 50, 55, 50);
    QSignalSpy seeks(&slider, &SeekSlider::seekPosition);
    QTest::mousePress(&slider, Qt::LeftButton, {}, track(60));
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, track(60));
    EXPECT_EQ(seeks.count(), 0);

    // The inpoint has to go first. While it is still 50, an outpoint of 0 would be raised to 50.
    slider.setInpoint(0);
    slider.setOutpoint(0);
    slider.updateMarkerSweetSpots();
    // Both markers now stand at pixel 6. The in marker's area ends to the left of it and the out
    // marker's area covers it, so each can still be grabbed. The areas are 27 px wide, three times
    // the marker itself.
    EXPECT_LT(slider.inMarker()->sweetSpot().right(), 6);
    EXPECT_TRUE(slider.outMarker()->sweetSpot().contains(QPoint(6, 13)));
    EXPECT_EQ(slider.inMarker()->sweetSpot().size(), QSize(27, 27));
}

TEST_F(SeekSliderTest, FillAndTransitionBandsArePaintedBetweenTheMarkers) {
    struct Probe {
        int x;
        int y;
        QColor colour;
        bool expected;
    };
    load(100, 20, 80, 50);
    // Transitions are lengths in the slider's time units, so 10 units make a band of 20 px: from
    // the inpoint to the right, and from the outpoint to the left.
    slider.setInTransition(10);
    slider.setOutTransition(10);
    const QColor band(0xFF8158);
    const QColor fill(0x00FF7F);
    const QColor groove(0x616D75);
    // Medium size, height 27: groove rows 12-13, fill rows 11-14, transition rows 7-12.
    const Probe probes[] = {
        {60, 8, band, true},     // in band: pixel 46 up to pixel 66
        {70, 8, band, false},
        {150, 8, band, true},    // out band: pixel 146 up to pixel 166
        {140, 8, band, false},
        {100, 14, fill, true},
        {30, 13, groove, true},  // left of the inpoint only the groove
        {30, 14, fill, false},
    };
    // The picture includes the markers and the playhead. The playhead covers pixels 104 to 108
    // here, so the probes keep clear of it and of both markers.
    const QImage image = slider.grab().toImage();
    test::saveScreenshot(image, QStringLiteral("seek-slider"));
    for (const Probe& probe : probes)
        EXPECT_EQ(test::near(image.pixelColor(probe.x, probe.y), probe.colour, 2), probe.expected)
            << probe.x << "," << probe.y;

    // Long transitions stop at the other marker.
    slider.setInTransition(100);
    slider.setOutTransition(100);
    const QImage clamped = slider.grab().toImage();
    EXPECT_TRUE(test::near(clamped.pixelColor(140, 8), band, 2));
    EXPECT_FALSE(test::near(clamped.pixelColor(180, 8), band, 2));
    EXPECT_FALSE(test::near(clamped.pixelColor(35, 8), band, 2));
}

TEST_F(SeekSliderTest, NamesFollowTheSlidersName) {
    // One call names the slider and its three parts, with the slider's name as the prefix.
    slider.setObjectNames(QStringLiteral("N"));
    EXPECT_EQ(slider.objectName(), QStringLiteral("N"));
    EXPECT_EQ(slider.inMarker()->objectName(), QStringLiteral("N-inMarker"));
    EXPECT_EQ(slider.outMarker()->objectName(), QStringLiteral("N-outMarker"));
    EXPECT_EQ(slider.playhead()->objectName(), QStringLiteral("N-playhead"));
}

TEST(SeekSlider, SizesFollowTheTextSize) {
    struct Row {
        FontSize size;
        int height;
        QSize marker;
        QSize playhead;
    };
    const Row rows[] = {{Small, 21, {7, 21}, {3, 21}},
                        {Medium, 27, {9, 27}, {5, 27}},
                        {Large, 41, {15, 41}, {7, 41}},
                        {Huge, 53, {19, 53}, {9, 53}}};
    // Created once, outside the loop, so an existing slider has to resize itself and its parts
    // when the text size changes.
    SeekSlider slider;
    for (const Row& row : rows) {
        // Holds for one pass of the loop only. The markers and the playhead are as tall as the
        // slider, and their widths are odd at every size, so each has a middle pixel.
        test::TextSizeScope scope(row.size);
        EXPECT_EQ(slider.height(), row.height) << fontSizeName(row.size).toStdString();
        EXPECT_EQ(slider.inMarker()->size(), row.marker);
        EXPECT_EQ(slider.playhead()->size(), row.playhead);
        EXPECT_EQ(slider.sizeHint().height(), row.height);
    }
}

} // namespace

// The popup window and the volume popup: decibels and gain both ways, mute, the ticks, the
// scale's pixels and the sizes per text size.
#include "widget_test_support.h"

#include "common/widgets/pushbutton.h"
#include "common/widgets/volumecontrolpopup.h"
#include "common/widgets/volumeslider.h"
#include "common/widgets/zvlabel.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QFrame>

using namespace tessarine;

namespace {

// Works the volume popup as an operator would and checks that decibels, linear gain, slider
// position and drawn scale agree. A volume set from outside moves the slider only while the popup
// is hidden; a slider move or tick click sets the volume in turn, and the slider's bottom stands
// for mute. Ticks and value label are placed in painting, so tests paint before looking at them.
// Tick lookup gives null for a value without a tick, so tests ask only for values that have one.
PushButton* tickOf(VolumeSlider* slider, int value) {
    for (const auto& [tickValue, button] : slider->ticks())
        if (tickValue == value)
            return button;
    return nullptr;
}

// Paints the slider, which places the ticks and the value label.
void paintSlider(VolumeSlider* slider) { (void)slider->grab(); }

bool showPopup(VolumeControlPopup& popup) {
    popup.show();
    return QTest::qWaitForWindowExposed(&popup);
}

} // namespace

TEST(VolumeControlPopup, TicksRunFromPlusTwelveToMute) {
    VolumeControlPopup popup;
    VolumeSlider* slider = popup.slider();
    EXPECT_EQ(slider->minimum(), -40);
    EXPECT_EQ(slider->maximum(), 12);
    QStringList texts;
    for (const auto& tick : slider->ticks())
        texts << tick.second->text();
    // Top to bottom in steps of 6 dB, zero with a sign; below -30 the scale ends in Mute.
    EXPECT_EQ(texts, (QStringList{"+12 dB", "+6 dB", "+0 dB", "-6 dB", "-12 dB", "-18 dB", "-24 dB",
                                  "-30 dB", "Mute"}));
    EXPECT_EQ(slider->volumeIndicator()->objectName(), QStringLiteral("volumeIndicator"));
}

TEST(VolumeControlPopup, GainAndDecibelsBothWays) {
    struct Case {
        double gain;
        int changes;
        int decibels;
        int slider;
    };
    // At the bottom of the slider lies mute: a hidden popup set that low moves the slider there,
    // which reports mute.
    const int mute = VolumeControlPopup::kMuteDecibels;
    // Gain turns into whole decibels by 20·log10: 2.0 gives 6.02, kept as 6, and reads back as
    // 10^(6/20) = 1.995. A gain of 0.01 is exactly -40 dB, the slider's bottom, so a second change
    // to mute follows the first.
    const Case cases[] = {{1.0, 1, 0, 0},           {2.0, 1, 6, 6},         {0.5, 1, -6, -6},
                          {4.0, 1, 12, 12},         {0.0, 2, mute, -40},    {0.01, 2, mute, -40},
                          {1.0e-3, 2, mute, -40}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.gain);
        VolumeControlPopup popup;
        // No row ends at -20, so each one has to report a change, the 0 dB row included.
        popup.setVolume(-20);
        QSignalSpy changed(&popup, &VolumeControlPopup::volumeChanged);
        ASSERT_TRUE(popup.setProperty("volume", row.gain));
        EXPECT_EQ(changed.count(), row.changes);
        EXPECT_EQ(popup.volumeDecibels(), row.decibels);
        EXPECT_NEAR(popup.property("volume").toDouble(), std::pow(10.0, row.decibels / 20.0), 1e-12);
        EXPECT_EQ(popup.slider()->value(), row.slider) << "hidden, the slider follows";
    }
    VolumeControlPopup popup;
    // The slider can go no lower than -40; its answer to that move must leave the popup at mute
    // and not at -40 dB.
    popup.setVolume(VolumeControlPopup::kMuteDecibels);
    EXPECT_DOUBLE_EQ(popup.volume(), 1e-50);
    EXPECT_EQ(popup.slider()->value(), -40);
    EXPECT_EQ(popup.volumeDecibels(), VolumeControlPopup::kMuteDecibels) << "no loop";
}

TEST(VolumeControlPopup, SliderFollowsOutsideChangesOnlyWhileHidden) {
    VolumeControlPopup popup;
    popup.setVolume(-6);
    EXPECT_EQ(popup.slider()->value(), -6);
    ASSERT_TRUE(showPopup(popup));
    paintSlider(popup.slider());
    EXPECT_EQ(popup.slider()->volumeIndicator()->text(), QStringLiteral("-6 dB"));
    EXPECT_TRUE(tickOf(popup.slider(), -6)->isHidden()) << "the label covers its tick";
    EXPECT_FALSE(tickOf(popup.slider(), -30)->isHidden());
    popup.setVolume(3);
    EXPECT_EQ(popup.slider()->value(), -6) << "the operator's slider is left alone";
    popup.slider()->setValue(-30);
    // The label moves to its new tick, and the old tick comes back, only in a paint.
    paintSlider(popup.slider());
    EXPECT_FALSE(tickOf(popup.slider(), -6)->isHidden());
    EXPECT_TRUE(tickOf(popup.slider(), -30)->isHidden());
    popup.hide();
}

TEST(VolumeControlPopup, TicksSetTheSliderAndTheBottomMutes) {
    VolumeControlPopup popup;
    ASSERT_TRUE(showPopup(popup));
    QSignalSpy changed(&popup, &VolumeControlPopup::volumeChanged);
    tickOf(popup.slider(), 6)->click();
    EXPECT_EQ(popup.slider()->value(), 6);
    EXPECT_EQ(popup.volumeDecibels(), 6);
    EXPECT_EQ(changed.count(), 1);
    tickOf(popup.slider(), 6)->click();
    EXPECT_EQ(changed.count(), 1);

    // Dragged to the bottom: mute.
    VolumeSlider* slider = popup.slider();
    const int x = slider->width() / 2;
    // The press lands where the value 6 lies, the slider's position after the click. The release
    // in the last row, 314, is below row 307, where -40 lies, so the value is held at the minimum.
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(x, slider->valueToY(6)));
    QTest::mouseMove(slider, QPoint(x, slider->height() - 1));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(x, slider->height() - 1));
    EXPECT_EQ(slider->value(), -40);
    EXPECT_EQ(popup.volumeDecibels(), VolumeControlPopup::kMuteDecibels);
    EXPECT_DOUBLE_EQ(popup.property("volume").toDouble(), 1e-50);
    paintSlider(slider);
    EXPECT_EQ(slider->volumeIndicator()->text(), QStringLiteral("Mute"));
    popup.hide();
}

TEST(VolumeControlPopup, ScaleAndHandleAreDrawnWhereTheValuesLie) {
    VolumeControlPopup popup;
    // Set before showing, because a visible popup would leave its slider where it was.
    popup.setVolume(0);
    ASSERT_TRUE(showPopup(popup));
    VolumeSlider* slider = popup.slider();
    const QImage image = slider->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    test::saveScreenshot(popup.grab().toImage(), QStringLiteral("volume-popup"));
    const int cx = slider->width() / 2;
    const QColor scale(0x616D75);
    // The 315 px slider: 8 px to each end, -40 at 307, +12 at 8.
    EXPECT_EQ(slider->height(), 315);
    // Between the ends lie 299 px for 52 dB, 5.75 px each, so 0 dB is 12 · 5.75 = 69 px below row
    // 8.
    EXPECT_EQ(slider->valueToY(-40), 307);
    EXPECT_EQ(slider->valueToY(12), 8);
    EXPECT_EQ(slider->valueToY(0), 77);
    EXPECT_GT(test::countNear(image, QRect(cx - 1, 150, 3, 1), scale, 2), 0) << "the line";
    // A cap's exact place may fall between rows, for -30 dB at 8 + 42 · 5.75 = 249.5, so three
    // rows around each are searched.
    for (int value : {-30, -18, 6})
        EXPECT_GT(test::countNear(image, QRect(cx + 2, slider->valueToY(value) - 1, 2, 3), scale, 2), 0)
            << "cap at " << value;
    // Row 160 is about -14.4 dB, between the ticks at -12 and -18.
    EXPECT_EQ(test::countNear(image, QRect(cx + 2, 160, 2, 3), scale, 2), 0) << "no cap between";
    // The handle at 0 dB: rows 75 to 78, from 2 to 23.
    EXPECT_TRUE(test::near(image.pixelColor(cx - 6, 76), QColor(0xF2F2F3), 2));
    EXPECT_FALSE(test::near(image.pixelColor(cx - 6, 82), QColor(0xF2F2F3), 2));
    popup.hide();
}

TEST(VolumeControlPopup, SizesFollowTheTextSize) {
    VolumeControlPopup popup;
    EXPECT_EQ(popup.slider()->height(), 315);
    EXPECT_EQ(popup.tickColumn()->height(), 335);
    {
        test::TextSizeScope scope(Huge);
        EXPECT_EQ(popup.slider()->height(), 445);
        EXPECT_EQ(popup.tickColumn()->height(), 465);
        const int tickWidth = popup.tickColumn()->width();
        for (const auto& tick : popup.slider()->ticks())
            EXPECT_EQ(tick.second->width(), tickWidth);
    }
    EXPECT_EQ(popup.slider()->height(), 315);
}

TEST(PopupWindow, PressOnTheShadowMarginHidesItAndInsideTheFrameDoesNot) {
    PopupWindow popup;
    popup.resize(200, 150);
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    EXPECT_EQ(popup.topFrame()->objectName(), QStringLiteral("topFrame"));
    EXPECT_TRUE(popup.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(popup.windowFlags() & Qt::Popup);
    // A press that a child ignores goes on to its parent, so the popup may see this one too and
    // must still stay open.
    QTest::mousePress(popup.topFrame(), Qt::LeftButton, {}, popup.topFrame()->rect().center());
    EXPECT_TRUE(popup.isVisible());
    QTest::mouseRelease(popup.topFrame(), Qt::LeftButton, {}, popup.topFrame()->rect().center());
    QTest::mousePress(&popup, Qt::LeftButton, {}, QPoint(3, popup.height() - 5));
    EXPECT_FALSE(popup.isVisible());
}

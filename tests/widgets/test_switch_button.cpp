// The ON/OFF switch: its size and knob at every text size, the sliding knob, and its painted
// states (hovered, pressed, keyboard-focused), read from screenshots without relying on glyphs.
#include "widget_test_support.h"

#include "common/widgets/switchbutton.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>

namespace tessarine {
namespace {

using test::kGround;
using test::TextSizeScope;

// Picture of the switch over the dark ground of the application.
QImage picture(SwitchButton& button) {
    // The image has the button's own size, so a pixel in the picture and a point in the widget
    // share the same coordinates.
    QImage image(button.size(), QImage::Format_ARGB32);
    image.fill(kGround);
    // DrawChildren alone leaves out DrawWindowBackground, so the ground filled in above shows
    // through wherever the switch paints nothing or paints with alpha. The expected OFF colour
    // relies on this.
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Columns of the middle row that show the knob's colour, first and last.
std::pair<int, int> knobSpan(const QImage& image, QColor knob) {
    // Both ends stay -1 when no column matches, so a missing knob gives {-1, -1} and cannot equal
    // an expected span.
    int first = -1;
    int last = -1;
    // The middle row: the rounded corners do not cut into it, and the centred glyphs lie between
    // the knob's ends.
    const int y = image.height() / 2;
    for (int x = 0; x < image.width(); ++x) {
        if (test::near(image.pixelColor(x, y), knob, 6)) {
            if (first < 0)
                first = x;
            // Each match moves the end on, so columns covered by a glyph leave a gap without
            // ending the span.
            last = x;
        }
    }
    return {first, last};
}

TEST(SwitchButton, SizeAndKnobAtEveryTextSize) {
    struct Row {
        FontSize size;
        QSize hint;
        int knob;
    };
    const Row rows[] = {{Small, {36, 18}, 25}, {Medium, {48, 24}, 32}, {Large, {72, 36}, 47},
                        {Huge, {96, 48}, 61}};
    SwitchButton button;
    // Without the slide the knob is at its end as soon as setChecked returns, so the picture can
    // be taken at once.
    button.setAnimationEnabled(false);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size);
        TextSizeScope scope(row.size);
        EXPECT_EQ(button.sizeHint(), row.hint);
        EXPECT_EQ(button.maximumSize(), row.hint);
        // No layout holds this button, so it is resized by hand after each change of text size;
        // picture() takes its dimensions from it.
        button.resize(button.sizeHint());
        button.setChecked(false);
        const QImage off = picture(button);
        test::saveScreenshot(off, QStringLiteral("switch-off-") + fontSizeName(row.size));
        // Built from the bottom up: black at alpha 76 over the ground, then white at alpha 20 over
        // that result.
        const QColor offKnob = test::over(QColor(255, 255, 255, 20), test::over(QColor(0, 0, 0, 76), kGround));
        // The coloured columns stop one short of the knob's width at each end: a knob of 25 spans
        // columns 1 to 23.
        EXPECT_EQ(knobSpan(off, offKnob), std::make_pair(1, row.knob - 2));
        button.setChecked(true);
        const QImage on = picture(button);
        test::saveScreenshot(on, QStringLiteral("switch-on-") + fontSizeName(row.size));
        // The mirror image of the OFF position. For Small, 36 - 25 + 1 = 12, so the span runs from
        // 12 to 34 and column 35 stays free.
        const int x = row.hint.width() - row.knob + 1;
        EXPECT_EQ(knobSpan(on, QColor(0x00FF7F)), std::make_pair(x, x + row.knob - 3));
    }
}

TEST(SwitchButton, KnobSlidesWhenCheckedByCode) {
    SwitchButton button;
    EXPECT_EQ(button.offset(), 0.0F);
    button.setChecked(true);
    // Read before the event loop runs again, while the slide has barely begun; qWaitFor below then
    // processes events until it ends.
    EXPECT_LT(button.offset(), 1.0F) << "the knob slides rather than jumps";
    ASSERT_TRUE(QTest::qWaitFor([&] { return button.offset() == 1.0F; }));
    button.click();
    EXPECT_FALSE(button.isChecked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return button.offset() == 0.0F; }));
    button.setAnimationEnabled(false);
    button.setChecked(true);
    EXPECT_EQ(button.offset(), 1.0F);
}

TEST(SwitchButton, HoverPressAndKeyboardFocusChangeThePicture) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("before"));
    auto* button = new SwitchButton;
    layout->addWidget(before);
    layout->addWidget(button);
    button->setAnimationEnabled(false);
    button->setChecked(true);
    ASSERT_TRUE(test::showActive(window));
    // With a switch of 48 by 24 this samples (38, 21): inside the ON knob, which spans columns 17
    // to 46, and below the centred glyphs.
    const int y = button->height() - 3;
    const int knobX = button->width() - 10;

    QImage image = picture(*button);
    EXPECT_TRUE(test::near(image.pixelColor(knobX, y), QColor(0x00FF7F), 6));
    EXPECT_FALSE(test::near(image.pixelColor(button->width() / 2, 0), QColor(Qt::white), 40));

    QTest::mouseMove(button, button->rect().center());
    // Hovering arrives as an event, so the picture has to wait for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->underMouse(); }));
    image = picture(*button);
    test::saveScreenshot(image, QStringLiteral("switch-hovered"));
    EXPECT_TRUE(test::near(image.pixelColor(knobX, y), QColor(144, 238, 144), 6));

    // The press is held while the picture is taken; the release completes the click and switches
    // OFF, hence the setChecked(true) after it.
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    image = picture(*button);
    test::saveScreenshot(image, QStringLiteral("switch-pressed"));
    EXPECT_TRUE(test::near(image.pixelColor(knobX, y), QColor(Qt::black), 6));
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_FALSE(button->isChecked());
    button->setChecked(true);

    // Focus by a click shows no white border; focus by Tab does.
    EXPECT_TRUE(button->hasFocus());
    EXPECT_FALSE(test::near(picture(*button).pixelColor(button->width() / 2, 0), QColor(Qt::white), 40));
    // The click left the focus on the switch, so it must move away before Tab can bring it back.
    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(button->hasFocus());
    image = picture(*button);
    test::saveScreenshot(image, QStringLiteral("switch-keyboard-focus"));
    EXPECT_TRUE(test::near(image.pixelColor(button->width() / 2, 0), QColor(Qt::white), 40));
}

TEST(SwitchButton, OtherOptionsChangeNothing) {
    SwitchButton button;
    test::configuration()->setValue(TIMECODE_DISPLAY_MODE, 2);
    EXPECT_EQ(button.sizeHint(), QSize(48, 24));
    test::configuration()->resetValue(TIMECODE_DISPLAY_MODE);
}

} // namespace
} // namespace tessarine

// The overlay that dims the window while the server link is down, and the dots of the
// connecting animation.
#include "common/shell/connectinganimation.h"
#include "common/shell/overlaywidget.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace tessarine::test {
namespace {

// Checks the dots ConnectingAnimation writes, and that OverlayWidget holds back input and darkens
// the window under it. SteppedAnimation makes interpolated() public so that exact progress values
// can be tried, while the label test goes through the animation clock. The overlay tests share a
// window with one button, and each calls show() and raise() before it sends input or grabs a
// picture.
class SteppedAnimation : public ConnectingAnimation {
public:
    using ConnectingAnimation::ConnectingAnimation;
    using ConnectingAnimation::interpolated;
};

TEST(ConnectingAnimation, DotsStepAtTheirBoundaries) {
    SteppedAnimation animation;
    EXPECT_EQ(animation.duration(), 1000);
    EXPECT_EQ(animation.loopCount(), -1);
    struct Case {
        double progress;
        const char* text;
    };
    // A boundary belongs to the step below it: 0.3 still gives one dot and 0.3001 two.
    for (const Case& item : {Case{0.0, "."}, Case{0.3, "."}, Case{0.3001, ".."}, Case{0.6, ".."},
                             Case{0.6001, "..."}, Case{1.0, "..."}})
        EXPECT_EQ(
            animation.interpolated(animation.startValue(), animation.endValue(), item.progress)
                .toString(),
            QString::fromLatin1(item.text))
            << item.progress;
}

// Driven on a label's text as the status bar does, through the animation clock, over loops.
TEST(ConnectingAnimation, AnimatesALabelsTextInEveryLoop) {
    QLabel label;
    ConnectingAnimation animation(&label, "text");
    animation.start();
    // Paused, the clock cannot move the time between setCurrentTime() and the check.
    animation.pause();
    struct Case {
        int time;
        const char* text;
    };
    // Each loop lasts 1000 ms, so 1200 is progress 0.2 of the second loop, one dot, and 5450 is
    // 0.45 of the sixth, two dots.
    for (const Case& item : {Case{100, "."}, Case{450, ".."}, Case{900, "..."}, Case{1200, "."},
                             Case{5450, ".."}, Case{5650, "..."}, Case{7999, "..."}}) {
        animation.setCurrentTime(item.time);
        EXPECT_EQ(label.text(), QString::fromLatin1(item.text)) << item.time;
    }
    EXPECT_EQ(animation.state(), QAbstractAnimation::Paused) << "it never ends by itself";
}

// A window with a button under the overlay, which covers the whole window.
class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        button = new QPushButton(QStringLiteral("Beneath"));
        layout->addWidget(button);
        window.resize(300, 200);
        window.setStyleSheet(QStringLiteral("background: white;"));
        overlay = new OverlayWidget(&window);
        // The overlay is in no layout, so it takes its size by hand, after the resize.
        overlay->setGeometry(window.rect());
        window.show();
        QApplication::setActiveWindow(&window);
        // hasFocus() is true only in an active window, so the key test depends on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget window;
    QPushButton* button = nullptr;
    OverlayWidget* overlay = nullptr;
};

TEST_F(OverlayTest, KeysAndClicksDoNotReachTheControlsBeneath) {
    QSignalSpy clicks(button, &QPushButton::clicked);
    overlay->show();
    overlay->raise();
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Space);
    // Shows that Space does click the button, so that an unchanged count later means something.
    ASSERT_EQ(clicks.count(), 1) << "the button takes Space while it has the focus";

    overlay->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(overlay->hasFocus());
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab})
        QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(overlay->hasFocus()) << "Tab does not move the focus to the controls beneath";

    const QPoint centre = button->mapTo(&window, button->rect().center());
    // mouseClick() delivers to the widget it is given, so childAt() finds the one a real click
    // would hit.
    QWidget* under = window.childAt(centre);
    EXPECT_EQ(under, overlay);
    QTest::mouseClick(under, Qt::LeftButton, {}, overlay->mapFrom(&window, centre));
    EXPECT_EQ(clicks.count(), 1);

    overlay->hide();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 2) << "reachable again once the overlay is gone";
}

TEST_F(OverlayTest, DimsWhatLiesBeneath) {
    overlay->show();
    overlay->raise();
    const QImage picture = window.grab().toImage();
    // Red 8, green 20, blue 27 at half opacity over white.
    const QColor dimmed = picture.pixelColor(2, 2);
    // For red, (8 * 127 + 255 * 128) / 255 gives 131; the tolerance of 2 absorbs rounding.
    const auto mix = [](int top) {
        return (top * 127 + 255 * 128) / 255;
    };
    EXPECT_NEAR(dimmed.red(), mix(8), 2);
    EXPECT_NEAR(dimmed.green(), mix(20), 2);
    EXPECT_NEAR(dimmed.blue(), mix(27), 2);
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TranslucentBackground));
    // With this attribute set, clicks would pass through to the button.
    EXPECT_FALSE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(overlay->focusPolicy(), Qt::StrongFocus);
}

} // namespace
} // namespace tessarine::test

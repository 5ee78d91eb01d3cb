// The TAKE button: the progress bar follows the take's progress clipped to 0..1, the sizes
// follow the text size, and keyboard focus is told apart from a click.
#include "take_controls_fixture.h"

#include "common/player/takebutton.h"

#include <QtWidgets/QGraphicsEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace tessarine::test {
namespace {

// Checks clipping and rounding apart. The stored progress keeps its exact value inside 0..1, while
// the shown width is the share rounded to whole pixels, and a width of 0 hides the bar.
TEST_F(TakeControlsTest, TheProgressBarShowsTheTakesShareOfTheWidth) {
    // At a fixed width of 100 a share reads as pixels: 0.004 gives 0.4, rounded to 0 and hidden;
    // 0.005 gives 0.5, rounded up to 1; 0.999 gives 99.9, shown as the full 100.
    TakeButton button;
    button.setFixedSize(100, 95);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    ASSERT_EQ(button.progressBar()->width(), 100);
    ASSERT_FALSE(button.progressBar()->isVisible());
    struct Case {
        double progress;
        double stored;
        int shownWidth; // 0: hidden
    };
    const std::vector<Case> cases = {
        {0.5, 0.5, 50},      {1.7, 1.0, 100},
        {0.0, 0.0, 0},       {0.004, 0.004, 0},
        {0.005, 0.005, 1},   {-1.0, 0.0, 0},
        {0.999, 0.999, 100}, {std::numeric_limits<double>::quiet_NaN(), 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        // From a bar half shown, so that every row changes something.
        button.setTakeProgress(0.25);
        button.setTakeProgress(c.progress);
        // An exact comparison holds because a value within the range is stored unchanged. NaN
        // equals nothing, itself included, so its row can only pass if the button turns it into 0.
        EXPECT_EQ(button.takeProgress(), c.stored);
        EXPECT_EQ(button.progressBar()->isVisible(), c.shownWidth > 0);
        // The bar widget itself stays as wide as the button; only its mask narrows. Measuring the
        // widget's width would give 100 in each row.
        if (c.shownWidth > 0)
            EXPECT_EQ(button.progressBar()->mask().boundingRect(), QRect(0, 0, c.shownWidth, 95));
    }
}

// Writes the progress by property name. setProperty returns true only for a declared property, so
// a rename would fail here. The new value must be readable at once, yet the change signal must
// stay silent, since a write is not a change made by the operator.
TEST_F(TakeControlsTest, TheProgressIsTheServersAndIsNotAnnounced) {
    TakeButton button;
    int announced = 0;
    QObject::connect(&button, &TakeButton::takeProgressChanged, [&] { ++announced; });
    EXPECT_TRUE(button.setProperty("takeProgress", 0.75));
    EXPECT_EQ(button.takeProgress(), 0.75);
    EXPECT_EQ(announced, 0);
}

// The progress is set before the size, so the mask has to be worked out again for the new width:
// 0.5 of 120 is 60. A mask kept from the earlier size would be too narrow.
TEST_F(TakeControlsTest, AResizeKeepsTheBarAtTheTakesShare) {
    TakeButton button;
    button.setTakeProgress(0.5);
    button.setFixedSize(120, 142);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    EXPECT_EQ(button.progressBar()->size(), QSize(120, 142));
    EXPECT_EQ(button.label()->size(), QSize(120, 142));
    EXPECT_EQ(button.progressBar()->mask().boundingRect(), QRect(0, 0, 60, 142));
}

TEST_F(TakeControlsTest, TheButtonSizeFollowsTheTextSize) {
    TakeButton button;
    // The fixture stored Medium before this button existed, so the constructor itself has to read
    // the option; no change signal arrives to set the first size.
    EXPECT_EQ(button.size(), QSize(80, 95));
    EXPECT_EQ(button.label()->property("fontsize").toString(), QStringLiteral("medium"));
    const struct {
        FontSize size;
        QSize expected;
        const char* name;
    } cases[] = {{Small, {60, 73}, "small"},
                 {Large, {120, 142}, "large"},
                 {Huge, {160, 190}, "huge"},
                 {Medium, {80, 95}, "medium"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing waits for the event loop here, so the button must have resized before setValue
        // returns. Each row differs from the one before, and the last returns to Medium, which the
        // check of the other option relies on.
        session->configuration()->setValue(TEXT_SIZE, QVariant::fromValue(c.size));
        EXPECT_EQ(button.minimumSize(), c.expected);
        EXPECT_EQ(button.maximumSize(), c.expected);
        EXPECT_EQ(button.label()->property("fontsize").toString(), QString::fromLatin1(c.name));
    }
    // Another option leaves it.
    session->configuration()->setValue(TAKE_DURATION, 3.0);
    EXPECT_EQ(button.maximumSize(), QSize(80, 95));
}

// The flag has to appear on the button and on its progress bar alike, and to go from both when
// focus leaves. The line edit is there to give the focus somewhere else to go.
TEST_F(TakeControlsTest, KeyboardFocusIsToldApartFromAClick) {
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* button = new TakeButton(&window);
    button->move(0, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    before->setFocus(Qt::OtherFocusReason);
    struct Case {
        const char* name;
        std::function<void()> focus;
        bool keyboard;
    };
    const std::vector<Case> cases = {
        {"Tab", [&] { button->setFocus(Qt::TabFocusReason); }, true},
        {"Backtab", [&] { button->setFocus(Qt::BacktabFocusReason); }, true},
        {"click", [&] { QTest::mouseClick(button, Qt::LeftButton); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting focus on a widget that already has it sends no focus event, so each row starts
        // from the line edit to make the button see a fresh focus-in with its own reason.
        before->setFocus(Qt::OtherFocusReason);
        c.focus();
        ASSERT_TRUE(button->hasFocus());
        EXPECT_EQ(button->property("keyboardfocus").toBool(), c.keyboard);
        EXPECT_EQ(button->progressBar()->property("keyboardfocus").toBool(), c.keyboard);
        before->setFocus(Qt::OtherFocusReason);
        EXPECT_FALSE(button->property("keyboardfocus").toBool());
        EXPECT_FALSE(button->progressBar()->property("keyboardfocus").toBool());
    }
}

TEST_F(TakeControlsTest, PressAndHoverReachTheStyleSheet) {
    TakeButton button;
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    // Reads one flag from the bar and the label together, in that order, so a flag that reaches
    // just one of them fails the comparison.
    const auto look = [&](const char* name) {
        return std::make_pair(button.progressBar()->property(name).toBool(),
                              button.label()->property(name).toBool());
    };
    EXPECT_EQ(look("pressed"), std::make_pair(false, false));
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_EQ(look("pressed"), std::make_pair(true, true));
    // The graphics effect is off exactly while the button is held down and must come back on
    // release.
    EXPECT_FALSE(button.graphicsEffect()->isEnabled());
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(look("pressed"), std::make_pair(false, false));
    EXPECT_TRUE(button.graphicsEffect()->isEnabled());
    // Enter and leave events are sent by hand, so the result doesn't depend on where a real
    // pointer is. sendEvent delivers at once and takes no ownership, so events on the stack will
    // do.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(look("hover"), std::make_pair(true, true));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(look("hover"), std::make_pair(false, false));
}

} // namespace
} // namespace tessarine::test

// The ZvCommon value controls in real windows: the adjustment row's steps, drag and reset,
// the neutral marker, and the progress bar's fill.
#include "qml_test_support.h"

#include <QtTest/QSignalSpy>

namespace tessarine {
namespace {

using test::centreOf;
using test::item;
using test::showWindow;

// The owner writes every proposed value back, as the media views do.
const QByteArray kSlider =
    "  property var proposals: []\n"
    "  ZvSlider { id: slider; x: 10; y: 40; width: 360; from: -1; to: 1; neutral: 0; value: 0\n"
    "    onApplyValue: (v) => { proposals.push(v); value = v } }\n";

// Searches the window's whole object tree by objectName and returns null when nothing matches, so
// callers that go on to use a part should assert it first.
QQuickItem* partOf(QQuickWindow* window, const char* name) {
    return window->findChild<QQuickItem*>(QLatin1String(name));
}

// Follows the value through four key presses: Up adds 0.01, Shift makes the step 0.1 and Alt makes
// it 1. From 0 this gives 0.01, 0.11 and -0.89; the last step would reach -1.89 and is held at -1.
// It relies on kSlider writing each proposal back, as the next step starts from the stored value.
TEST(ZvSlider, ModifiersScaleTheFieldsStep) {
    auto window = showWindow(kSlider, 400, 120);
    ASSERT_TRUE(window);
    // Key events go to the focused item of the active window, so the presses could get lost before
    // activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QQuickItem* slider = item(window.get(), "slider-item");
    QQuickItem* bar = partOf(window.get(), "slider-bar");
    QQuickItem* field = partOf(window.get(), "slider-text");
    ASSERT_TRUE(slider && bar && field && partOf(window.get(), "reset-button") &&
                partOf(window.get(), "slider-handle"));
    // The field has to be in editing mode to take the arrow keys. startEditing is invoked by name
    // through the meta-object.
    QMetaObject::invokeMethod(field, "startEditing");
    QTest::keyClick(window.get(), Qt::Key_Up);
    EXPECT_NEAR(slider->property("value").toReal(), 0.01, 1e-9);
    QTest::keyClick(window.get(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_NEAR(slider->property("value").toReal(), 0.11, 1e-9);
    QTest::keyClick(window.get(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_NEAR(slider->property("value").toReal(), -0.89, 1e-9);
    QTest::keyClick(window.get(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_NEAR(slider->property("value").toReal(), -1, 1e-9); // held at the range's end
    // The expected text goes through QLocale as well, so the check holds whichever decimal
    // separator the machine uses.
    EXPECT_EQ(field->property("text").toString(), QLocale().toString(-1.0, 'f', 2));
}

// Unlike kSlider, this owner only counts the proposals and does not write them back. The slider's
// value therefore changes only through the writes made here, which keeps the effect of the drag
// apart from that of the owner.
TEST(ZvSlider, DragProposesEveryStepAndTheReleaseAndIgnoresOutsideWrites) {
    auto window = showWindow(
        "  property int proposals: 0\n"
        "  ZvSlider { id: slider; x: 10; y: 40; width: 360; precision: 1; onApplyValue: proposals++ }\n",
        400, 120);
    ASSERT_TRUE(window);
    QQuickItem* slider = item(window.get(), "slider-item");
    QQuickItem* bar = partOf(window.get(), "slider-bar");
    QQuickItem* handle = partOf(window.get(), "slider-handle");
    ASSERT_TRUE(bar && handle);
    // The signal is looked up by its signature because the test holds the slider as a plain
    // QQuickItem, which offers no member pointer for it.
    QSignalSpy proposed(slider, SIGNAL(applyValue(double)));
    const QPoint start = centreOf(handle);
    QTest::mousePress(window.get(), Qt::LeftButton, {}, start);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(window.get(), start + QPoint(step * 25, 0));
    const int whileDragging = proposed.count();
    // Four moves are sent and three proposals are enough, which leaves room for one move that
    // produces none, such as the one that starts the drag.
    EXPECT_GE(whileDragging, 3);
    const qreal handleX = handle->x();
    slider->setProperty("value", 0.0); // an owner's write during the drag
    EXPECT_EQ(handle->x(), handleX);
    // The release happens where the last move ended, at 100 pixels, and must still add exactly one
    // proposal, so an owner gets the final value even without further movement.
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, start + QPoint(100, 0));
    ASSERT_EQ(proposed.count(), whileDragging + 1);
    EXPECT_GT(proposed.last().at(0).toReal(), 0.5);
    // Not pressed any more: the owner's write moves the bar.
    slider->setProperty("value", 0.2);
    EXPECT_NEAR(bar->property("value").toReal(), 0.2, 1e-9);
}

// Sets 0.7 as an owner would, then clicks the reset button. The control only proposes the neutral
// value; kSlider's handler stores it, and that is how the value gets back to 0. Just the first
// proposal is compared, so more than one is allowed.
TEST(ZvSlider, ResetProposesTheNeutralValue) {
    auto window = showWindow(kSlider, 400, 120);
    ASSERT_TRUE(window);
    QQuickItem* slider = item(window.get(), "slider-item");
    slider->setProperty("value", 0.7);
    QSignalSpy proposed(slider, SIGNAL(applyValue(double)));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(partOf(window.get(), "reset-button")));
    ASSERT_GE(proposed.count(), 1);
    EXPECT_EQ(proposed.at(0).at(0).toReal(), 0);
    EXPECT_EQ(slider->property("value").toReal(), 0);
}

// Checks where the marker sits as the neutral value changes. Its relative place is (neutral -
// from) / (to - from), held between 0 and 1: in the range 0 to 2, neutral 1 gives 0.5, -3 gives
// -1.5 and so 0, and 7 gives 3.5 and so 1.
TEST(ZvSliderBar, NeutralMarkerAndItsRange) {
    auto window = showWindow(
        "  ZvSliderBar { objectName: 'bar'; x: 10; y: 40; width: 300; from: 0; to: 2; neutral: 1 }\n",
        400, 120);
    ASSERT_TRUE(window);
    QQuickItem* bar = item(window.get(), "bar");
    auto* marker = bar->findChild<QQuickItem*>(QStringLiteral("neutralMarker"));
    auto* handle = bar->findChild<QQuickItem*>(QStringLiteral("bar-handle"));
    ASSERT_TRUE(marker && handle);
    EXPECT_TRUE(marker->isVisible());
    const qreal left = bar->property("leftPadding").toReal();
    // The handle's left edge can move only over the available width less the handle's own width;
    // the marker has to use the same travel to line up with it.
    const qreal travel = bar->property("availableWidth").toReal() - handle->width();
    struct Case {
        qreal neutral, relative;
    };
    for (const Case c : {Case{1, 0.5}, Case{-3, 0}, Case{7, 1}, Case{2, 1}}) {
        bar->setProperty("neutral", c.neutral);
        EXPECT_DOUBLE_EQ(bar->property("neutralRelative").toReal(), c.relative) << c.neutral;
        // The middle term centres the marker on the handle, so both share a centre line when the
        // bar's value equals the neutral one.
        EXPECT_DOUBLE_EQ(marker->x(), left + (handle->width() - marker->width()) / 2 + c.relative * travel);
    }
    EXPECT_EQ(marker->width(), 9);
    // The marker's bottom lies half the handle and marker heights above the bar's centre.
    const qreal centre = bar->property("topPadding").toReal() + bar->property("availableHeight").toReal() / 2;
    EXPECT_DOUBLE_EQ(marker->y() + marker->height(), centre - (handle->height() + marker->height()) / 2);
    bar->setProperty("showNeutralMarker", false);
    EXPECT_FALSE(marker->isVisible());
}

// Steps through the states in rising priority without undoing the earlier ones: focus wins over a
// pointer that still hovers, and disabled wins over both.
TEST(ZvSliderBar, StateColours) {
    auto window = showWindow("  ZvSliderBar { objectName: 'bar'; x: 10; y: 40; width: 300 }\n"
                             "  Item { objectName: 'elsewhere' }\n", 400, 120);
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QQuickItem* bar = item(window.get(), "bar");
    // The pointer is first parked in the window's corner, outside the bar, so that the test does
    // not begin in the hovering state.
    test::hoverAt(window.get(), QPoint(390, 110));
    EXPECT_EQ(bar->property("colorState").toString(), QStringLiteral("normal"));
    EXPECT_EQ(test::colourOf(bar, "handleColor"), test::palette(colors::Grey_lighter));
    test::hoverAt(window.get(), centreOf(bar));
    // The hover change may arrive only after events have been processed, so the state is polled
    // instead of read once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->property("colorState").toString() == "hovering"; }));
    EXPECT_EQ(test::colourOf(bar, "fillColor"), test::palette(colors::Slate_grey_100));
    bar->forceActiveFocus();
    EXPECT_EQ(bar->property("colorState").toString(), QStringLiteral("focused"));
    EXPECT_EQ(test::colourOf(bar, "handleColor"), test::palette(colors::Zv_blue));
    bar->setEnabled(false);
    EXPECT_EQ(bar->property("colorState").toString(), QStringLiteral("disabled"));
    EXPECT_EQ(test::colourOf(bar, "grooveColor"), test::palette(colors::Opaque_frame_1));
}

// The fill is the value held between 0 and 1, times barWidth: 1.5 fills all 200 pixels, -1 fills
// none and 0.25 fills 50.
TEST(ZvProgressBar, FillIsClampedToTheBar) {
    auto window = showWindow("  ZvProgressBar { objectName: 'progress'; x: 10; y: 10; barWidth: 200 }\n");
    ASSERT_TRUE(window);
    QQuickItem* progress = item(window.get(), "progress");
    auto* fill = progress->findChild<QQuickItem*>(QStringLiteral("progressFill"));
    ASSERT_TRUE(fill);
    // The scene sets no width, so the item must take it from barWidth.
    EXPECT_EQ(progress->width(), 200);
    for (const auto& [value, width] : {std::pair{1.5, 200.0}, {-1.0, 0.0}, {0.25, 50.0}}) {
        progress->setProperty("value", value);
        EXPECT_DOUBLE_EQ(fill->width(), width) << value;
    }
}

} // namespace
} // namespace tessarine

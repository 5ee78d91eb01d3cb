// The segmented timecode field in real windows: digits typed over in place, segments left by
// the last digit, Escape that restores the given timecode, and the committed edit.
#include "qml_test_support.h"

#include <QtTest/QSignalSpy>

namespace tessarine {
namespace {

using test::item;
using test::showWindow;

TEST(DigitInputField, BackspaceZeroesAndTheLastDigitAdvances) {
    auto window = showWindow("  DigitInputField { objectName: 'segment'; x: 10; y: 10; editable: true; text: '12' }\n");
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QQuickItem* segment = item(window.get(), "segment");
    QSignalSpy advanced(segment, SIGNAL(advanceFocus()));
    QMetaObject::invokeMethod(segment, "activateAtCursorPosition", Q_ARG(QVariant, 2));
    ASSERT_EQ(segment->property("cursorPosition").toInt(), 2);
    QTest::keyClick(window.get(), Qt::Key_Backspace);
    EXPECT_EQ(segment->property("text").toString(), QStringLiteral("10"));
    EXPECT_EQ(segment->property("cursorPosition").toInt(), 1);
    QTest::keyClick(window.get(), Qt::Key_3);
    EXPECT_EQ(segment->property("text").toString(), QStringLiteral("13"));
    EXPECT_EQ(advanced.count(), 1);
}

// A click types over the digit under the pointer, wherever on the digit it lands: the nearest
// place between digits would start one digit late for a click on a digit's right half, and
// everything typed after it lands one place off.
TEST(DigitInputField, AClickPicksTheDigitUnderThePointer) {
    auto window = showWindow(
        "  DigitInputField { objectName: 'segment'; x: 10; y: 10; editable: true; text: '00' }\n");
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QQuickItem* segment = item(window.get(), "segment");
    // The left edges of the two digits and the right edge of the second.
    double edges[3];
    for (int i = 0; i < 3; ++i) {
        QRectF cursor;
        ASSERT_TRUE(QMetaObject::invokeMethod(segment, "positionToRectangle",
                                              Q_RETURN_ARG(QRectF, cursor), Q_ARG(int, i)));
        edges[i] = cursor.x();
    }
    ASSERT_LT(edges[0], edges[1]);
    ASSERT_LT(edges[1], edges[2]);
    const struct {
        int digit;
        double across;
        int cursor;
    } clicks[] = {{0, 0.2, 0}, {0, 0.45, 0}, {0, 0.6, 0}, {0, 0.9, 0},
                  {1, 0.2, 1}, {1, 0.6, 1},  {1, 0.9, 1}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(::testing::Message() << "digit " << click.digit << " at " << click.across);
        segment->setFocus(false);
        const double x =
            edges[click.digit] + click.across * (edges[click.digit + 1] - edges[click.digit]);
        const QPointF at = segment->mapToScene(QPointF(x, segment->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, at.toPoint());
        ASSERT_TRUE(segment->hasActiveFocus());
        EXPECT_EQ(segment->property("cursorPosition").toInt(), click.cursor);
    }
    // Typed after a click on the first digit's right half: both digits, in order.
    const double x = edges[0] + 0.75 * (edges[1] - edges[0]);
    QTest::mouseClick(window.get(), Qt::LeftButton, {},
                      segment->mapToScene(QPointF(x, segment->height() / 2)).toPoint());
    QTest::keyClick(window.get(), Qt::Key_1);
    QTest::keyClick(window.get(), Qt::Key_8);
    EXPECT_EQ(segment->property("text").toString(), QStringLiteral("18"));
}

TEST(ZvTimecodeDisplay, MillisecondsSegmentAndEscapeRestoresWithoutEditing) {
    auto window = showWindow(
        "  ZvTimecodeDisplay { objectName: 'timecode'; x: 10; y: 10; text: '01:02:03.456' }\n");
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QQuickItem* timecode = item(window.get(), "timecode");
    QQuickItem* last = window->findChild<QQuickItem*>(QStringLiteral("segment4"));
    QQuickItem* first = window->findChild<QQuickItem*>(QStringLiteral("segment1"));
    ASSERT_TRUE(last && first);
    EXPECT_EQ(last->property("digits").toInt(), 3);
    EXPECT_EQ(last->property("text").toString(), QStringLiteral("456"));
    EXPECT_EQ(first->property("font").value<QFont>().family(), QStringLiteral("Roboto Mono"));
    QSignalSpy edited(timecode, SIGNAL(timecodeEdited(QString)));
    timecode->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_TRUE(timecode->property("isEditing").toBool());
    QTest::keyClick(window.get(), Qt::Key_9);
    EXPECT_EQ(first->property("text").toString(), QStringLiteral("91"));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(first->property("text").toString(), QStringLiteral("01"));
    EXPECT_FALSE(timecode->property("isEditing").toBool());
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(timecode->property("text").toString(), QStringLiteral("01:02:03.456"));

    // Typed over and left with Return: the edit is committed once.
    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_TRUE(timecode->property("isEditing").toBool());
    for (const Qt::Key key : {Qt::Key_1, Qt::Key_0, Qt::Key_5})
        QTest::keyClick(window.get(), key);
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_FALSE(timecode->property("isEditing").toBool());
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.at(0).at(0).toString(), QStringLiteral("10:52:03.456"));
}

} // namespace
} // namespace tessarine

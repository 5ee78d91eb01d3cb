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

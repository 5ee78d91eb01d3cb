// The ZvCommon editing controls in real windows: the text field's Escape and finished edits,
// the number field's range check, and the two-value editor in pixels and percent.
#include "qml_test_support.h"

#include <QtTest/QSignalSpy>

namespace tessarine {
namespace {

using test::item;
using test::showWindow;

// Types into the editing controls as a user would and checks the text, values and signals that
// come out. showWindow builds a window around a QML snippet, the controls are looked up by object
// name, and their properties and signals are reached by string because they are declared in QML.
// The key tests wait until the window is active and start an edit before typing; typeText then
// sends one key click per byte, so it suits plain ASCII text. The tuple test sends no keys: it
// sets a field's text and emits editingFinished itself.
void typeText(QWindow* window, const QByteArray& text) {
    for (const char key : text)
        QTest::keyClick(window, key);
}

TEST(ZvTextInput, EscapeRestoresTheOldTextWithoutFinishing) {
    auto window = showWindow("  ZvTextInput { objectName: 'field'; x: 10; y: 10; width: 200; text: 'studio-a' }\n");
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QQuickItem* field = item(window.get(), "field");
    QSignalSpy edited(field, SIGNAL(textEdited()));
    QSignalSpy finished(field, SIGNAL(editingFinished()));
    QMetaObject::invokeMethod(field, "startEditing");
    ASSERT_TRUE(field->property("isEditing").toBool());
    EXPECT_EQ(field->property("visualState").toString(), QStringLiteral("normal-active"));
    typeText(window.get(), "xy");
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("studio-a"));
    EXPECT_FALSE(field->property("isEditing").toBool());
    // A lower bound: how many edits two keys and an Escape report is left open.
    EXPECT_GE(edited.count(), 1);
    EXPECT_EQ(finished.count(), 0);

    // Return finishes, and the finished text is the one Escape brings back next time.
    QMetaObject::invokeMethod(field, "startEditing");
    // End puts the cursor behind the text, so the b is appended wherever startEditing left the
    // cursor or selection.
    QTest::keyClick(window.get(), Qt::Key_End);
    typeText(window.get(), "b");
    QTest::keyClick(window.get(), Qt::Key_Return);
    // The spy has counted since before the first edit, so one means that the Escape above added
    // nothing.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(field->property("isEditing").toBool());
    QMetaObject::invokeMethod(field, "startEditing");
    typeText(window.get(), "zz");
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("studio-ab"));
}

TEST(ZvTextInput, StatesFirstMatchWins) {
    auto window = showWindow("  ZvTextInput { objectName: 'field'; x: 10; y: 10; width: 200 }\n");
    ASSERT_TRUE(window);
    QQuickItem* field = item(window.get(), "field");
    struct Case {
        bool flat, invalid, enabled;
        const char* state;
        qreal opacity;
    };
    // Flat wins over invalid: the last case sets both and expects flat-disabled. A disabled field
    // gets the suffix and an opacity of 0.3.
    const Case cases[] = {
        {false, false, true, "normal", 1},     {false, false, false, "normal-disabled", 0.3},
        {false, true, true, "invalid", 1},     {false, true, false, "invalid-disabled", 0.3},
        {true, false, true, "flat", 1},        {true, true, false, "flat-disabled", 0.3},
    };
    // One field goes through the cases in turn, so each case sets all three properties and leans
    // on nothing left by the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        field->setProperty("flat", c.flat);
        field->setProperty("invalid", c.invalid);
        field->setEnabled(c.enabled);
        EXPECT_EQ(field->property("visualState").toString(), QLatin1String(c.state));
        EXPECT_EQ(field->opacity(), c.opacity);
    }
}

// Five digits are allowed, so a number above 65535 can be typed and is flagged, not blocked. The
// item elsewhere gives the focus somewhere to go when a test ends an edit by leaving the field.
const QByteArray kPort =
    "  ZvNumberInput { objectName: 'port'; x: 10; y: 10; minValue: 1024; maxValue: 65535\n"
    "    value: 8080; maximumLength: 5; errorText: 'Out of range' }\n"
    "  Item { objectName: 'elsewhere'; y: 100; width: 10; height: 10 }\n";

TEST(ZvNumberInput, OutOfRangeShowsTheErrorAndAnEmptiedFieldBecomesZero) {
    auto window = showWindow(kPort);
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QQuickItem* port = item(window.get(), "port");
    auto* field = port->findChild<QQuickItem*>(QStringLiteral("numberField"));
    auto* icon = port->findChild<QQuickItem*>(QStringLiteral("numberErrorIcon"));
    ASSERT_TRUE(field && icon);
    EXPECT_FALSE(port->property("hasErrors").toBool());
    EXPECT_FALSE(icon->isVisible());
    QSignalSpy edited(port, SIGNAL(valueEdited()));
    QMetaObject::invokeMethod(field, "startEditing");
    // Selects the 8080 so that typing replaces it: 80 is below the minimum of 1024.
    QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
    typeText(window.get(), "80");
    // The value follows the typing before the edit is finished, even when it is out of range.
    EXPECT_EQ(port->property("value").toInt(), 80);
    EXPECT_TRUE(port->property("hasErrors").toBool());
    EXPECT_TRUE(icon->isVisible());
    EXPECT_TRUE(field->property("invalid").toBool());
    EXPECT_GE(edited.count(), 1);

    // Watches from here on, so the one finish counted below comes from losing the focus.
    QSignalSpy finished(port, SIGNAL(editingFinished()));
    QTest::keyClick(window.get(), Qt::Key_Backspace);
    QTest::keyClick(window.get(), Qt::Key_Backspace);
    // The two Backspaces have emptied the field. Taking the focus away ends the edit, and the
    // empty text turns into 0 instead of going back to the old value.
    item(window.get(), "elsewhere")->forceActiveFocus();
    ASSERT_FALSE(field->property("isEditing").toBool());
    EXPECT_EQ(port->property("text").toString(), QStringLiteral("0"));
    EXPECT_EQ(port->property("value").toInt(), 0);
    EXPECT_EQ(finished.count(), 1);

    // A value set from outside is checked too.
    port->setProperty("value", 2000);
    EXPECT_FALSE(port->property("hasErrors").toBool());
    EXPECT_EQ(port->property("text").toString(), QStringLiteral("2000"));
    port->setProperty("value", 70000);
    EXPECT_TRUE(port->property("hasErrors").toBool());
}

TEST(ZvNumberInput, EscapeRestoresTheLastValue) {
    auto window = showWindow(kPort);
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QQuickItem* port = item(window.get(), "port");
    auto* field = port->findChild<QQuickItem*>(QStringLiteral("numberField"));
    QMetaObject::invokeMethod(field, "startEditing");
    QTest::keyClick(window.get(), Qt::Key_End);
    typeText(window.get(), "9");
    // A 9 behind 8080 gives 80809, above the maximum, so Escape has both a value and an error to
    // undo.
    EXPECT_EQ(port->property("value").toInt(), 80809);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_EQ(port->property("text").toString(), QStringLiteral("8080"));
    EXPECT_EQ(port->property("value").toInt(), 8080);
    EXPECT_FALSE(port->property("hasErrors").toBool());
}

// Both inputs equal their pixel bases, so the editor starts at 100 percent in each direction. The
// object names the test looks up are not set here; they belong to the control.
const QByteArray kTuple =
    "  ZvTupleInput { x: 10; y: 10; width: 360; firstPixelBaseValue: 1920\n"
    "    secondPixelBaseValue: 1080; inputType: ZvTupleInput.Pixel; selectedType: ZvTupleInput.Pixel\n"
    "    firstInput: 1920; secondInput: 1080 }\n";

TEST(ZvTupleInput, LinkedKeepsTheProportion) {
    auto window = showWindow(kTuple);
    ASSERT_TRUE(window);
    QQuickItem* tuple = item(window.get(), "tuple-input");
    auto* first = window->findChild<QQuickItem*>(QStringLiteral("tuple-1st"));
    auto* second = window->findChild<QQuickItem*>(QStringLiteral("tuple-2nd"));
    auto* link = tuple->findChild<QQuickItem*>(QStringLiteral("linkButton"));
    ASSERT_TRUE(first && second && link);
    EXPECT_EQ(second->property("text").toString(), QStringLiteral("1080"));
    link->setProperty("checked", true);
    ASSERT_TRUE(tuple->property("isLinked").toBool());
    first->setProperty("text", QStringLiteral("960"));
    QMetaObject::invokeMethod(first, "editingFinished");
    EXPECT_DOUBLE_EQ(tuple->property("firstOutput").toReal(), 960);
    // 960 of 1920 is half, so the linked second value becomes half of 1080.
    EXPECT_DOUBLE_EQ(tuple->property("secondOutput").toReal(), 540);
    EXPECT_EQ(second->property("text").toString(), QStringLiteral("540"));
    // Changing the unit converts the outputs: 960 / 1920 and 540 / 1080 are both 50 percent.
    tuple->setProperty("selectedType", 0); // percent
    EXPECT_DOUBLE_EQ(tuple->property("firstOutput").toReal(), 50);
    EXPECT_DOUBLE_EQ(tuple->property("secondOutput").toReal(), 50);
    // The text follows the locale with one decimal, such as 50.0 or 50,0.
    EXPECT_EQ(first->property("text").toString(), QLocale().toString(50.0, 'f', 1).remove(' '));
    // Unlinked, the second value stays.
    link->setProperty("checked", false);
    first->setProperty("text", QStringLiteral("25"));
    QMetaObject::invokeMethod(first, "editingFinished");
    EXPECT_DOUBLE_EQ(tuple->property("firstOutput").toReal(), 25);
    EXPECT_DOUBLE_EQ(tuple->property("secondOutput").toReal(), 50);
    // Percent is still selected, so going back to the input of 1920 and 1080 reads as 100 and 100.
    QMetaObject::invokeMethod(tuple, "resetToInput");
    EXPECT_DOUBLE_EQ(tuple->property("firstOutput").toReal(), 100);
    EXPECT_DOUBLE_EQ(tuple->property("secondOutput").toReal(), 100);
}

} // namespace
} // namespace tessarine

// The ZvCommon pop-up controls in real windows: the context menu at the cursor, the combo box
// edited in place and its pop-up, and the tool tips with their delays.
#include "qml_test_support.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QCursor>
#include <QtTest/QSignalSpy>

namespace tessarine {
namespace {

using test::centreOf;
using test::colourOf;
using test::item;
using test::showWindow;

// chosen starts at -1 and each entry that is triggered writes its own number, so a test can tell a
// choice of entry 0 from no choice at all. The MouseArea takes the right button only and fills the
// window, so a right click anywhere opens the menu.
const QByteArray kMenu =
    "  property int chosen: -1\n"
    "  MouseArea { anchors.fill: parent; acceptedButtons: Qt.RightButton\n"
    "    onClicked: menu.popup() }\n"
    "  ZvMenu { id: menu; objectName: 'menu'\n"
    "    ZvMenuItem { objectName: 'first'; text: 'Rename'; onTriggered: chosen = 0 }\n"
    "    ZvMenuSeparator {}\n"
    "    ZvMenuItem { objectName: 'second'; text: 'Delete'; onTriggered: chosen = 1 }\n"
    "    ZvMenuItem { objectName: 'off'; text: 'Off'; enabled: false } }\n";

TEST(ZvMenu, OpensAtTheCursorAndClosesOnChoice) {
    auto window = showWindow(kMenu, 500, 400);
    ASSERT_TRUE(window);
    QObject* menu = window->findChild<QObject*>(QStringLiteral("menu"));
    ASSERT_TRUE(menu);
    const QPoint at(120, 80);
    // The menu opens where the platform's cursor is; the cursor goes far away afterwards,
    // so that it does not hover later tests' windows.
    QCursor::setPos(window->mapToGlobal(at));
    // A failed ASSERT leaves the test at once, so the cursor is parked by a guard that runs on
    // every way out. It must be made before the first ASSERT that follows the move.
    const auto parkCursor = qScopeGuard([] { QCursor::setPos(QPoint(-1000, -1000)); });
    QTest::mouseClick(window.get(), Qt::RightButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }));
    // The menu's own coordinates must equal the point of the click, 120 and 80, in the 500 by 400
    // window. The cursor was set to the same point through mapToGlobal, so the platform's cursor
    // and the mouse event agree.
    EXPECT_EQ(menu->property("x").toReal(), at.x());
    EXPECT_EQ(menu->property("y").toReal(), at.y());
    QQuickItem* second = item(window.get(), "second");
    ASSERT_TRUE(second);
    test::hoverAt(window.get(), centreOf(second));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(second));
    // The handler of the entry has run when mouseClick returns, so chosen is read without waiting.
    // The menu may take some time to go, which is why its visible property is polled instead.
    EXPECT_EQ(window->property("chosen").toInt(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }));
}

TEST(ZvMenuItem, DisabledItemIsFaintAndNeverLit) {
    auto window = showWindow(kMenu, 500, 400);
    ASSERT_TRUE(window);
    QObject* menu = window->findChild<QObject*>(QStringLiteral("menu"));
    QTest::mouseClick(window.get(), Qt::RightButton, {}, QPoint(50, 50));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }));
    QQuickItem* off = item(window.get(), "off");
    QQuickItem* first = item(window.get(), "first");
    ASSERT_TRUE(off && first);
    EXPECT_EQ(off->opacity(), 0.3);
    EXPECT_EQ(first->opacity(), 1);
    // Both entries get highlighted set by hand, with no pointer involved, so that the only
    // difference between them is enabled. The entry that can be used shows white text on a
    // Zv_white_8 background; the disabled one keeps Zv_white_70 on a transparent background.
    for (QQuickItem* entry : {first, off}) {
        entry->setProperty("highlighted", true);
        const bool lit = entry == first;
        EXPECT_EQ(colourOf(entry, "contentColor"),
                  test::palette(lit ? colors::White : colors::Zv_white_70));
        // The background is a child with its own object name, because the entry's contentColor
        // tells nothing about what is painted behind it.
        auto* background = entry->findChild<QQuickItem*>(QStringLiteral("menuItemBackground"));
        ASSERT_TRUE(background);
        EXPECT_EQ(colourOf(background, "color"),
                  lit ? test::palette(colors::Zv_white_8) : QColor(Qt::transparent));
    }
    // A click on the disabled entry leaves the menu open and chooses nothing.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(off));
    // -1 is the starting value, so neither entry wrote its number.
    EXPECT_EQ(window->property("chosen").toInt(), -1);
    EXPECT_TRUE(menu->property("visible").toBool());
}

// Three boxes that the tests pick by object name: formats may be edited in place, fixed may not,
// and roles takes its text and icon from the objects in its model. Tests rely on the first entry
// of a model being current at the start, such as 1080p50 or Red.
const QByteArray kCombo =
    "  ZvComboBox { objectName: 'formats'; x: 10; y: 10; model: ['1080p50', '1080i50', '720p50']\n"
    "    enableEditing: true }\n"
    "  ZvComboBox { objectName: 'fixed'; x: 10; y: 60; model: ['one', 'two'] }\n"
    "  ZvComboBox { x: 10; y: 110; model: [{ text: 'Red', icon: 'qrc:/icons/reset.svg' }]\n"
    "    objectName: 'roles'; textRole: 'text'; iconRole: 'icon' }\n";

TEST(ZvComboBox, EditsInPlaceAndTheEndingReturnDoesNotOpenThePopup) {
    auto window = showWindow(kCombo, 400, 300);
    ASSERT_TRUE(window);
    // An item has active focus only in a window that has the keyboard focus, so the window must be
    // active before the focus check and the typed keys further down.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QQuickItem* box = item(window.get(), "formats");
    ASSERT_TRUE(box);
    // The box is held as a QQuickItem, which has no editingFinished member to point to, so the spy
    // has to find the signal by its text.
    QSignalSpy finished(box, SIGNAL(editingFinished()));
    // The call goes by name to the box's own method. Caller and box live in the same thread, so it
    // has finished when invokeMethod returns and editable can be read on the next line.
    QMetaObject::invokeMethod(box, "beginEditing");
    EXPECT_TRUE(box->property("editable").toBool());
    auto* text = box->findChild<QQuickItem*>(QStringLiteral("comboText"));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->hasActiveFocus());
    // Editing starts with the whole entry selected, so the first typed key replaces it. Without
    // the selection the keys would be added to the old text, and editText could not become plain
    // 2160p.
    EXPECT_EQ(text->property("selectedText").toString(), QStringLiteral("1080p50"));
    for (const char key : QByteArray("2160p"))
        QTest::keyClick(window.get(), key);
    EXPECT_EQ(box->property("editText").toString(), QStringLiteral("2160p"));
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(box->property("editable").toBool());
    QObject* popup = box->property("popup").value<QObject*>();
    ASSERT_TRUE(popup);
    EXPECT_FALSE(popup->property("visible").toBool());
    // The state is checked straight after the key and again once the pending events have run, so a
    // pop-up opened late, or a second editingFinished, would show up too.
    QCoreApplication::processEvents();
    EXPECT_FALSE(popup->property("visible").toBool());
    EXPECT_EQ(finished.count(), 1);
}

TEST(ZvComboBox, WithoutEditingBeginEditingDoesNothing) {
    auto window = showWindow(kCombo, 400, 300);
    ASSERT_TRUE(window);
    QQuickItem* box = item(window.get(), "fixed");
    QSignalSpy finished(box, SIGNAL(editingFinished()));
    QMetaObject::invokeMethod(box, "beginEditing");
    EXPECT_FALSE(box->property("editable").toBool());
    // No editing was begun, so ending it must not report one: editingFinished stays at zero for
    // both calls.
    QMetaObject::invokeMethod(box, "stopEditing");
    EXPECT_EQ(finished.count(), 0);
}

// A box editable for good (the path box of a file browser): every Return accepts what was
// typed, and the box stays a text field for the next entry.
TEST(ZvComboBox, EditableForGoodAcceptsEachTypedEntry) {
    // Each accepted entry is appended to taken, which keeps the order and any duplicates. A Return
    // that was lost or accepted twice would therefore change the list.
    auto window = showWindow("  property var taken: []\n"
                             "  ZvComboBox { objectName: 'path'; x: 10; y: 10; editable: true\n"
                             "    model: ['/', '/media/']\n"
                             "    onAccepted: taken = taken.concat([editText]) }\n",
                             400, 300);
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QQuickItem* box = item(window.get(), "path");
    ASSERT_TRUE(box);
    auto* text = box->findChild<QQuickItem*>(QStringLiteral("comboText"));
    ASSERT_TRUE(text);
    QStringList typed;
    for (const QString entry : {QStringLiteral("/clips/a"), QStringLiteral("/x")}) {
        SCOPED_TRACE(entry.toStdString());
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(text));
        ASSERT_TRUE(QTest::qWaitFor([&] { return text->hasActiveFocus(); }));
        // The box still holds the text of the round before. Selecting all of it makes the typed
        // keys replace it; otherwise the second round would mix /x into /clips/a.
        QTest::keyClick(window.get(), Qt::Key_A, Qt::ControlModifier);
        for (const QChar character : entry)
            QTest::keyClick(window.get(), character.toLatin1());
        QTest::keyClick(window.get(), Qt::Key_Return);
        typed << entry;
        // The whole list so far is compared: one entry after the first round, then /clips/a
        // followed by /x.
        EXPECT_EQ(window->property("taken").toStringList(), typed);
        EXPECT_TRUE(box->property("editable").toBool());
    }
}

TEST(ZvComboBox, PopupBelowTheBoxNamedAfterIt) {
    auto window = showWindow(kCombo, 400, 300);
    ASSERT_TRUE(window);
    QQuickItem* box = item(window.get(), "fixed");
    QObject* popup = box->property("popup").value<QObject*>();
    ASSERT_TRUE(popup);
    // The pop-up's name is the box's name with -popup added, which lets a test tell the pop-ups of
    // several boxes apart.
    EXPECT_EQ(popup->objectName(), QStringLiteral("fixed-popup"));
    const qreal boxHeight = box->property("boxHeight").toReal();
    EXPECT_EQ(box->height(), boxHeight);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(box));
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }));
    // y counts from the top of the box, so boxHeight + 6 puts the pop-up under the box with a gap
    // of 6.
    EXPECT_EQ(popup->property("y").toReal(), boxHeight + 6);
    EXPECT_EQ(popup->property("width").toReal(), box->width());
    QQuickItem* list = popup->property("contentItem").value<QQuickItem*>();
    ASSERT_TRUE(list);
    // The model has two entries and each row is as high as the box, hence twice boxHeight.
    EXPECT_EQ(list->implicitHeight(), 2 * boxHeight);
    // Choosing an entry closes the pop-up.
    QTest::keyClick(window.get(), Qt::Key_Down);
    // The box starts on entry 0, one. Down moves on to entry 1 and Return takes it, so the current
    // text becomes two.
    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->property("visible").toBool(); }));
    EXPECT_EQ(box->property("currentText").toString(), QStringLiteral("two"));

    // Entries of an array of objects read their roles from each entry.
    QQuickItem* roles = item(window.get(), "roles");
    EXPECT_EQ(roles->property("displayText").toString(), QStringLiteral("Red"));
    QObject* rolesPopup = roles->property("popup").value<QObject*>();
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centreOf(roles));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rolesPopup->property("opened").toBool(); }));
    QQuickItem* entry = nullptr;
    // The view hands out only rows that exist, so the pop-up has to be open before this call.
    // entry stays null if there is no row, and the assertion after it catches that.
    QMetaObject::invokeMethod(rolesPopup->property("contentItem").value<QQuickItem*>(), "itemAtIndex",
                              Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, 0));
    ASSERT_TRUE(entry);
    auto* entryText = entry->findChild<QQuickItem*>(QStringLiteral("entryText"));
    ASSERT_TRUE(entryText);
    EXPECT_EQ(entryText->property("text").toString(), QStringLiteral("Red"));
}

TEST(ZvComboBox, StateColoursFirstMatchWins) {
    auto window = showWindow(kCombo, 400, 300);
    ASSERT_TRUE(window);
    QQuickItem* box = item(window.get(), "fixed");
    // The far corner lies off the box, which gives a known starting state whatever the pointer did
    // before.
    test::hoverAt(window.get(), QPoint(390, 290));
    EXPECT_EQ(box->property("colorState").toString(), QStringLiteral("default"));
    test::hoverAt(window.get(), centreOf(box));
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->property("colorState").toString() == QStringLiteral("active"); }));
    EXPECT_EQ(colourOf(box, "backgroundColor"), test::palette(colors::Zv_black_50));
    EXPECT_EQ(colourOf(box, "borderColor"), test::palette(colors::Zv_white_70));
    // The pointer leaves the box before it is disabled, so the disabled state is checked without a
    // hover beneath it.
    test::hoverAt(window.get(), QPoint(390, 290));
    box->setEnabled(false);
    EXPECT_EQ(box->property("colorState").toString(), QStringLiteral("disabled"));
    EXPECT_EQ(box->opacity(), 0.3);
}

// The first rectangle covers x 50 to 150 and the second x 200 to 300, both y 50 to 90. So (80, 60)
// hovers the one with a text, (250, 70) the one without, and (390, 190) neither.
const QByteArray kToolTip =
    "  Rectangle { objectName: 'owner'; x: 50; y: 50; width: 100; height: 40\n"
    "    ZvToolTip { objectName: 'tip'; text: 'Take to air' } }\n"
    "  Rectangle { objectName: 'silent'; x: 200; y: 50; width: 100; height: 40\n"
    "    ZvToolTip { objectName: 'empty'; text: '' } }\n";

TEST(ZvToolTip, ShowsAfterItsDelayBesideThePointer) {
    auto window = showWindow(kToolTip, 400, 200);
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QQuickItem* tip = item(window.get(), "tip");
    ASSERT_TRUE(tip);
    // The markup sets no delay, so 400 is the control's default. The timer's interval, checked
    // further down, must follow it.
    EXPECT_EQ(tip->property("delay").toInt(), 400);
    auto* timer = tip->findChild<QObject*>(QStringLiteral("toolTipDelay"));
    ASSERT_TRUE(timer);
    // Starting outside both rectangles makes the next move a real entry into the owner.
    test::hoverAt(window.get(), QPoint(390, 190));
    const QPoint pointer(80, 60);
    test::hoverAt(window.get(), pointer);
    // The tip's window exists from the first hover on.
    QQuickWindow* tipWindow = nullptr;
    // The condition also stores the window it finds, so the checks after the wait use the same
    // pointer without looking it up again.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        tipWindow = tip->property("window").value<QQuickWindow*>();
        return tipWindow && tipWindow->isVisible();
    }));
    // Qt::ToolTip is made of several bits, and testFlag is true only when all of them are set.
    EXPECT_TRUE(tipWindow->flags().testFlag(Qt::ToolTip));
    // Visible but not yet shown: the delay runs.
    EXPECT_EQ(tipWindow->opacity(), 0);
    EXPECT_TRUE(timer->property("running").toBool());
    EXPECT_EQ(timer->property("interval").toInt(), 400);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tip->property("shown").toBool() == true; }));
    // The tip stands 10 to the right of and 10 below the pointer, in screen coordinates: for a
    // pointer at (80, 60) that is the window's origin plus (90, 70).
    const QPoint expected = window->mapToGlobal(pointer) + QPoint(10, 10);
    EXPECT_EQ(tipWindow->position(), expected);
    EXPECT_EQ(tipWindow->color(), QColor(QStringLiteral("#F9F9F9")));
    // Leaving hides it and it turns transparent.
    test::hoverAt(window.get(), QPoint(390, 190));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tipWindow->isVisible(); }));
    // Back at opacity 0, the next hover can again make the window visible without showing the tip
    // before its delay is over.
    EXPECT_EQ(tipWindow->opacity(), 0);

    // Without text it never shows.
    QQuickItem* empty = item(window.get(), "empty");
    test::hoverAt(window.get(), QPoint(250, 70));
    QCoreApplication::processEvents();
    auto* emptyWindow = empty->property("window").value<QQuickWindow*>();
    // Either outcome passes: no window was ever made for the empty tip, or there is one and it is
    // hidden.
    EXPECT_FALSE(emptyWindow && emptyWindow->isVisible());
}

TEST(ZvToolTip, NoDelayShowsAtOnce) {
    auto window = showWindow(kToolTip, 400, 200);
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QQuickItem* tip = item(window.get(), "tip");
    // The delay is changed before the first hover, so no timer has been started with the default
    // of 400.
    tip->setProperty("delay", 0);
    test::hoverAt(window.get(), QPoint(60, 60));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* tipWindow = tip->property("window").value<QQuickWindow*>();
        return tipWindow && tipWindow->isVisible();
    }));
    // There is no second wait here: once the window is visible, shown must already be true, unlike
    // the tip with a delay, which is visible first and shown later.
    EXPECT_TRUE(tip->property("shown").toBool());
}

TEST(ZvToolTipLabel, IconShowsTheToolTip) {
    auto window = showWindow(
        "  ZvToolTipLabel { objectName: 'label'; x: 10; y: 10; text: 'Port'; toolTipText: 'TCP port' }\n");
    ASSERT_TRUE(window);
    QQuickItem* label = item(window.get(), "label");
    auto* icon = label->findChild<QQuickItem*>(QStringLiteral("infoIcon"));
    auto* toolTip = label->findChild<QObject*>(QStringLiteral("infoToolTip"));
    ASSERT_TRUE(icon && toolTip);
    EXPECT_FALSE(toolTip->property("visible").toBool());
    // The hover goes to the icon, not to the label's text, since the icon is what brings up the
    // tool tip.
    test::hoverAt(window.get(), centreOf(icon));
    ASSERT_TRUE(QTest::qWaitFor([&] { return toolTip->property("visible").toBool(); }));
    EXPECT_EQ(toolTip->property("text").toString(), QStringLiteral("TCP port"));
}

} // namespace
} // namespace tessarine

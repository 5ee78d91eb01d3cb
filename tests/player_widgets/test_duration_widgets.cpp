// The still image's duration editor: its start, the type buttons, the time in seconds, and
// which changes count as the operator's edits.
#include "player_widgets_fixture.h"

#include "common/player/durationeditwidget.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/timecodeedit.h"

#include <QtTest/QSignalSpy>

namespace tessarine::test {
namespace {

using DurationWidgetsTest = PlayerWidgetTest;

// The time editor counts in milliseconds, so 10.0 seconds read there as 10000 and the least time,
// 500, is half a second. The type is already Infinite here although neither button is checked and
// the time can be edited; setting Infinite later does switch the time field off, so the starting
// state is not the one that a set type leaves behind.
TEST_F(DurationWidgetsTest, ANewEditorShowsTenSecondsAndNoType) {
    DurationEditWidget editor;
    EXPECT_EQ(editor.durationSeconds(), 10.0);
    EXPECT_EQ(editor.timeEditor()->timecode(), 10000);
    EXPECT_EQ(editor.durationType(), DurationTypeWidget::Infinite);
    EXPECT_FALSE(editor.typeChooser()->infiniteButton()->isChecked());
    EXPECT_FALSE(editor.typeChooser()->manualButton()->isChecked());
    EXPECT_TRUE(editor.timeEditor()->isEnabled());
    EXPECT_EQ(editor.timeEditor()->minTimecode(), 500);
    EXPECT_EQ(editor.timeEditor()->decimals(), 1u);
}

TEST_F(DurationWidgetsTest, SettingTheTypeChecksItsButtonAndSignalsOnce) {
    DurationEditWidget editor;
    editor.setObjectNames(QStringLiteral("preview-FeedWidget-DurationEdit"));
    QSignalSpy chooserChanged(editor.typeChooser(), &DurationTypeWidget::durationTypeChanged);
    QSignalSpy editorChanged(&editor, &DurationEditWidget::durationTypeChanged);
    QSignalSpy edited(&editor, &DurationEditWidget::durationEdited);
    editor.setDurationType(DurationTypeWidget::Manual);
    // The button's name is built from the base name given to setObjectNames() above, so the lookup
    // finds it only after that call.
    auto* manual = editor.findChild<QAbstractButton*>(
        QStringLiteral("preview-FeedWidget-DurationEdit-Input-manual-duration-button"));
    ASSERT_NE(manual, nullptr);
    EXPECT_TRUE(manual->isChecked());
    EXPECT_TRUE(editor.timeEditor()->isEnabled());
    // The number of signals for one change is left open here. It is kept, and the checks below
    // compare with it: the editor passes on each of the chooser's signals once, and setting the
    // same type again adds none to either count.
    EXPECT_GE(chooserChanged.size(), 1);
    const qsizetype chooserSignals = chooserChanged.size();
    const qsizetype editorSignals = editorChanged.size();
    EXPECT_EQ(editorSignals, chooserSignals);
    editor.setDurationType(DurationTypeWidget::Manual);
    EXPECT_EQ(chooserChanged.size(), chooserSignals);
    EXPECT_EQ(editorChanged.size(), editorSignals);
    editor.setDurationType(DurationTypeWidget::Infinite);
    EXPECT_FALSE(editor.timeEditor()->isEnabled());
    EXPECT_FALSE(manual->isChecked());
    // Nothing of this was the operator's.
    EXPECT_EQ(edited.size(), 0);
}

// A value set by the program is announced by durationSecondsChanged and never by durationEdited.
// Setting 2.5 twice gives one signal, because the second call changes nothing.
TEST_F(DurationWidgetsTest, SecondsSetFromOutsideReachTheEditorOnce) {
    DurationEditWidget editor;
    QSignalSpy changed(&editor, &DurationEditWidget::durationSecondsChanged);
    QSignalSpy edited(&editor, &DurationEditWidget::durationEdited);
    editor.setDurationSeconds(2.5);
    EXPECT_EQ(editor.timeEditor()->timecode(), 2500);
    editor.setDurationSeconds(2.5);
    EXPECT_EQ(changed.size(), 1);
    // The fraction of a millisecond is cut off.
    editor.setDurationSeconds(1.2349);
    // 1.2349 s is 1234.9 ms, which rounding would turn into 1235.
    EXPECT_EQ(editor.timeEditor()->timecode(), 1234);
    EXPECT_EQ(edited.size(), 0);
}

TEST_F(DurationWidgetsTest, AnEditedTimeBecomesSecondsAndAnEdit) {
    DurationEditWidget editor;
    QSignalSpy changed(&editor, &DurationEditWidget::durationSecondsChanged);
    QSignalSpy edited(&editor, &DurationEditWidget::durationEdited);
    // Setting the timecode alone is not an edit. The signal emitted by hand on the next line
    // stands for the operator finishing one, and by then the editor has 2500 ms to turn into 2.5
    // s. Only durationEdited follows, so a listener of durationSecondsChanged hears nothing of
    // typed times.
    editor.timeEditor()->setTimecode(2500);
    Q_EMIT editor.timeEditor()->timecodeEdited();
    EXPECT_EQ(editor.durationSeconds(), 2.5);
    EXPECT_EQ(edited.size(), 1);
    EXPECT_EQ(changed.size(), 0);
}

// The order matters to a listener of durationEdited: when it runs, the new type has already been
// announced.
TEST_F(DurationWidgetsTest, ClickingATypeButtonChangesTheTypeThenReportsTheEdit) {
    DurationEditWidget editor;
    editor.show();
    std::vector<std::string> order;
    QObject::connect(&editor, &DurationEditWidget::durationTypeChanged,
                     [&] { order.push_back("type"); });
    QObject::connect(&editor, &DurationEditWidget::durationEdited,
                     [&] { order.push_back("edit"); });
    // No button is checked in a new editor, so this click toggles the manual button alone and
    // gives a single "type". The later click on the infinite button toggles two.
    QTest::mouseClick(editor.typeChooser()->manualButton(), Qt::LeftButton);
    EXPECT_EQ(editor.durationType(), DurationTypeWidget::Manual);
    EXPECT_TRUE(editor.timeEditor()->isEnabled());
    EXPECT_EQ(order, (std::vector<std::string>{"type", "edit"}));
    order.clear();
    QTest::mouseClick(editor.typeChooser()->infiniteButton(), Qt::LeftButton);
    EXPECT_EQ(editor.durationType(), DurationTypeWidget::Infinite);
    EXPECT_FALSE(editor.timeEditor()->isEnabled());
    // One change per toggled button: the time button's release and the infinite one's check.
    EXPECT_EQ(order, (std::vector<std::string>{"type", "type", "edit"}));
}

} // namespace
} // namespace tessarine::test

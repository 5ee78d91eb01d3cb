// The end action buttons: which are offered by mode, the check marks, what an operator's
// click reports, and the hidden go-to button outside the exclusive group.
#include "player_widgets_fixture.h"

#include "common/player/endactionwidget.h"
#include "common/widgets/fixedpushbuttons.h"

#include <QtTest/QSignalSpy>

namespace tessarine::test {
namespace {

using EndActionWidgetTest = PlayerWidgetTest;

// Enabled and checked state of next, pause, stop, repeat and go to: "E" enabled, "-" disabled,
// then "*" for checked.
std::string looks(const EndActionWidget& widget) {
    std::string text;
    for (EndAction action :
         {EndAction::next, EndAction::pause, EndAction::stop, EndAction::repeat, EndAction::goTo}) {
        // The button is asked of the widget by its action and not searched among its children,
        // since the go-to button has no parent and a search would miss it.
        const EndActionButton* button = widget.button(action);
        // A space goes before each button but the first, so the five states read like "- E E* E -"
        // with nothing at either end.
        if (!text.empty())
            text += ' ';
        text += button->isEnabled() ? 'E' : '-';
        if (button->isChecked())
            text += '*';
    }
    return text;
}

// The end action is next from the start, yet its button carries no check mark until an action or a
// mode is set.
TEST_F(EndActionWidgetTest, ANewWidgetOffersNothingAndChecksNothing) {
    EndActionWidget widget;
    EXPECT_EQ(widget.endAction(), EndAction::next);
    EXPECT_EQ(widget.endActionMode(), FeedModel::DISABLED);
    EXPECT_EQ(looks(widget), "- - - - -");
    // The go-to button is never shown.
    EXPECT_EQ(widget.button(EndAction::goTo)->parent(), nullptr);
}

// The steps run in order on one widget, so the signals expected of a step depend on the mode that
// the step before it left. SLOT given a second time signals nothing. The unknown mode 7 offers as
// little as DISABLED but is still a different value, so it signals once.
TEST_F(EndActionWidgetTest, TheModeDecidesWhichButtonsAreOffered) {
    struct Step {
        FeedModel::EndActionMode mode;
        const char* looks;
        int signals;
    };
    EndActionWidget widget;
    // Stop is chosen first so that its check mark can be followed through the modes: it stays,
    // enabled or not, because a mode changes only what is offered.
    widget.setEndAction(EndAction::stop);
    QSignalSpy modeChanged(&widget, &EndActionWidget::endActionModeChanged);
    const Step steps[] = {
        {FeedModel::SLOT, "- E E* E -", 1},
        {FeedModel::SLOT, "- E E* E -", 0},
        {FeedModel::ENTRY, "E E E* E E", 1},
        {FeedModel::DISABLED, "- - -* - -", 1},
        {static_cast<FeedModel::EndActionMode>(7), "- - -* - -", 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(static_cast<int>(step.mode));
        // Cleared for each step, so that the size below counts this step's signals alone.
        modeChanged.clear();
        widget.setEndActionMode(step.mode);
        EXPECT_EQ(looks(widget), step.looks);
        EXPECT_EQ(modeChanged.size(), step.signals);
    }
}

TEST_F(EndActionWidgetTest, DisablingAndEnablingTheParentReappliesTheMode) {
    QWidget parent;
    // The parent owns the widget and deletes it at the end of the test.
    auto* widget = new EndActionWidget(&parent);
    // Setting the mode also puts the check mark on the current action, which a new widget does not
    // show.
    widget->setEndActionMode(FeedModel::SLOT);
    // The current end action, next, is checked but not offered.
    ASSERT_EQ(looks(*widget), "-* E E E -");
    // Qt passes a parent's enabled state on to its children. When the parent comes back, next and
    // go to must stay off, since SLOT does not offer them; a plain enabling of all five buttons
    // would give "E* E E E E".
    parent.setEnabled(false);
    EXPECT_EQ(looks(*widget), "-* - - - -");
    parent.setEnabled(true);
    EXPECT_EQ(looks(*widget), "-* E E E -");
    // Switched off by the feed panel (infinite media) the buttons stay off.
    widget->QWidget::setEnabled(false);
    EXPECT_EQ(looks(*widget), "-* - - - -");
    // The mode was not set again: the widget kept SLOT while it was off and applies it now.
    widget->QWidget::setEnabled(true);
    EXPECT_EQ(looks(*widget), "-* E E E -");
}

TEST_F(EndActionWidgetTest, AClickReportsANewChoiceOnly) {
    EndActionWidget widget;
    widget.setObjectNames(QStringLiteral("program-FeedWidget-Footer-EndAction"));
    // A new widget's buttons are all disabled and would ignore the clicks below; ENTRY offers all
    // of them.
    widget.setEndActionMode(FeedModel::ENTRY);
    widget.show();
    QSignalSpy changed(&widget, &EndActionWidget::endActionChanged);
    auto* pause = widget.findChild<QAbstractButton*>(
        QStringLiteral("program-FeedWidget-Footer-EndAction-pause-button"));
    ASSERT_NE(pause, nullptr);
    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_EQ(widget.endAction(), EndAction::pause);
    EXPECT_EQ(changed.size(), 1);
    // A click on the checked button leaves it checked and reports nothing, so the count stays at
    // one until repeat is clicked.
    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(pause->isChecked());
    auto* repeat = widget.findChild<QAbstractButton*>(
        QStringLiteral("program-FeedWidget-Footer-EndAction-repeat-button"));
    ASSERT_NE(repeat, nullptr);
    QTest::mouseClick(repeat, Qt::LeftButton);
    EXPECT_EQ(widget.endAction(), EndAction::repeat);
    EXPECT_EQ(looks(widget), "E E E E* E");
    EXPECT_EQ(changed.size(), 2);
    // The property that a mapper binds.
    EXPECT_EQ(widget.property("endAction").value<EndAction>(), EndAction::repeat);
}

// Pause keeps its check mark beside go to, so the operator still sees the last visible choice
// while endAction() has moved on. The spy starts after pause is set and counts go to alone, which
// signals once for two calls.
TEST_F(EndActionWidgetTest, GoToChecksOnlyTheHiddenButton) {
    EndActionWidget widget;
    widget.setEndActionMode(FeedModel::ENTRY);
    widget.setEndAction(EndAction::pause);
    QSignalSpy changed(&widget, &EndActionWidget::endActionChanged);
    widget.setEndAction(EndAction::goTo);
    EXPECT_EQ(looks(widget), "E E* E E E*");
    widget.setEndAction(EndAction::goTo);
    EXPECT_EQ(changed.size(), 1);
}

TEST_F(EndActionWidgetTest, AButtonMissingFromTheMapCountsAsNext) {
    EndActionWidget widget;
    // Stop comes first so that falling back to next is a real change, and thus gives the one
    // signal expected below.
    widget.setEndAction(EndAction::stop);
    QPushButton stranger;
    QSignalSpy changed(&widget, &EndActionWidget::endActionChanged);
    // The method is called by its name through Qt's meta-object system. Renaming it or changing
    // its argument type still compiles but makes this call return false, and the assertion ends
    // the test here.
    ASSERT_TRUE(QMetaObject::invokeMethod(&widget, "handleButtonPress",
                                          Q_ARG(QAbstractButton*, &stranger)));
    EXPECT_EQ(
        warningsStartingWith(QStringLiteral("Button missing from map in EndActionWidget")).size(),
        1);
    EXPECT_EQ(widget.endAction(), EndAction::next);
    EXPECT_EQ(changed.size(), 1);
}

} // namespace
} // namespace tessarine::test

namespace tessarine::test {
namespace {

// The feed model gives both columns as numbers; a model mapper writes them into the properties.
TEST_F(EndActionWidgetTest, NumbersWrittenIntoThePropertiesTakeEffect) {
    EndActionWidget widget;
    QSignalSpy changed(&widget, &EndActionWidget::endActionChanged);
    // setProperty() returns true only for a declared property whose type the value converts to, so
    // plain numbers have to convert to both enums: 2 is SLOT and 3 is repeat. The last check reads
    // the action back as a number, the way a mapper would hand it to a model.
    EXPECT_TRUE(widget.setProperty("endActionMode", QVariant(2)));
    EXPECT_EQ(widget.endActionMode(), FeedModel::SLOT);
    EXPECT_TRUE(widget.setProperty("endAction", QVariant(3)));
    EXPECT_EQ(widget.endAction(), EndAction::repeat);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(widget.property("endAction").toInt(), 3);
}

} // namespace
} // namespace tessarine::test

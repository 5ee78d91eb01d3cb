/*
 * Shows one end action as the checked button of an exclusive group and lets the feed's mode decide
 * which buttons can be pressed. The action arrives through setEndAction() or a click, the mode
 * through setEndActionMode(), and each is stored before its change signal goes out. Which buttons
 * are enabled follows from the mode and the widget's own enabled state together, so it is worked
 * out again when either changes.
 */
#include "common/player/endactionwidget.h"

#include "common/widgets/fixedpushbuttons.h"

#include <QtCore/QDebug>
#include <QtCore/QEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QHBoxLayout>

namespace tessarine {

namespace {

using Sizes = QMap<FontSize, QSize>;

} // namespace

EndActionWidget::EndActionWidget(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    const auto make = [this](const char* icon, const char* offIcon, const Sizes& iconSizes,
                             const QString& toolTip) {
        EndActionButton* button =
            createButton(QString::fromLatin1(icon), QString::fromLatin1(offIcon));
        button->setIconSizes(iconSizes);
        button->setToolTip(toolTip);
        return button;
    };
    next_ = make(":/icons/mc_next.svg", ":/icons/mc_next_off.svg",
                 {{Small, {11, 8}}, {Medium, {15, 10}}, {Large, {22, 15}}, {Huge, {30, 20}}},
                 tr("End action: Next"));
    pause_ = make(":/icons/mc_pause.svg", ":/icons/mc_pause_off.svg",
                  {{Small, {7, 7}}, {Medium, {10, 10}}, {Large, {15, 15}}, {Huge, {20, 20}}},
                  tr("End action: Pause"));
    stop_ = make(":/icons/mc_stop.svg", ":/icons/mc_stop_off.svg",
                 {{Small, {7, 7}}, {Medium, {10, 10}}, {Large, {15, 15}}, {Huge, {20, 20}}},
                 tr("End action: Stop"));
    repeat_ = make(":/icons/repeat.svg", ":/icons/repeat_off.svg",
                   {{Small, {9, 8}}, {Medium, {12, 10}}, {Large, {18, 15}}, {Huge, {24, 20}}},
                   tr("End action: Repeat"));
    // Never shown: it only keeps the go-to state of an entry that has one.
    goTo_.reset(make(":/icons/go_to_clip.svg", ":/icons/go_to_clip_off.svg",
                     {{Small, {15, 11}}, {Medium, {20, 15}}, {Large, {30, 22}}, {Huge, {40, 30}}},
                     tr("End action: Go to")));

    group_ = new QButtonGroup(this);
    for (EndActionButton* button : {next_, pause_, stop_, repeat_})
        group_->addButton(button);
    // The map is keyed by the button pointers, so all five buttons must exist by now.
    populateButtonToEndActionMap();
    connect(group_, &QButtonGroup::buttonClicked, this, &EndActionWidget::handleButtonPress);
    for (EndActionButton* button : {next_, pause_, stop_, repeat_}) {
        button->setParent(this);
        layout->addWidget(button);
    }
    // The mode starts as DISABLED, and setting that same mode later returns early, so the matching
    // button state has to be made here.
    for (EndActionButton* button : {next_, pause_, stop_, repeat_, goTo_.get()})
        button->setEnabled(false);
}

EndActionWidget::~EndActionWidget() = default;

// The button comes back without a parent: the constructor gives the four visible ones to the
// widget and the go-to one to its unique_ptr.
EndActionButton* EndActionWidget::createButton(const QString& icon, const QString& offIcon) {
    auto* button = new EndActionButton(icon, offIcon);
    button->setFixedSizes(
        Sizes{{Small, {24, 18}}, {Medium, {32, 24}}, {Large, {48, 36}}, {Huge, {64, 48}}});
    return button;
}

void EndActionWidget::populateButtonToEndActionMap() {
    buttonToEndAction_.clear();
    buttonToEndAction_.insert(next_, EndAction::next);
    buttonToEndAction_.insert(pause_, EndAction::pause);
    buttonToEndAction_.insert(stop_, EndAction::stop);
    buttonToEndAction_.insert(repeat_, EndAction::repeat);
    buttonToEndAction_.insert(goTo_.get(), EndAction::goTo);
}

EndActionButton* EndActionWidget::button(EndAction action) const {
    switch (action) {
    case EndAction::next: return next_;
    case EndAction::pause: return pause_;
    case EndAction::stop: return stop_;
    case EndAction::repeat: return repeat_;
    case EndAction::goTo: return goTo_.get();
    }
    return nullptr;
}

// Only checks; the exclusive group takes the check off the button that had it. setChecked() does
// not emit buttonClicked, so this never runs handleButtonPress().
void EndActionWidget::checkButtonOf(EndAction action) {
    if (EndActionButton* target = button(action))
        target->setChecked(true);
}

void EndActionWidget::setEndAction(EndAction action) {
    if (action == endAction_)
        return;
    endAction_ = action;
    checkButtonOf(action);
    Q_EMIT endActionChanged();
}

void EndActionWidget::setEndActionMode(FeedModel::EndActionMode mode) {
    if (mode == endActionMode_)
        return;
    endActionMode_ = mode;
    updateButtonEnabledState();
    // The action starts as next with no button checked, and setEndAction(next) then returns early.
    // Without this call the first entry whose action is next would show no choice.
    checkButtonOf(endAction_);
    Q_EMIT endActionModeChanged();
}

void EndActionWidget::setObjectNames(const QString& prefix) {
    setObjectName(prefix);
    next_->setObjectName(prefix + QLatin1String("-next-button"));
    pause_->setObjectName(prefix + QLatin1String("-pause-button"));
    stop_->setObjectName(prefix + QLatin1String("-stop-button"));
    repeat_->setObjectName(prefix + QLatin1String("-repeat-button"));
}

// Hides QWidget::setEnabled(), which is not virtual. To switch the widget itself, a caller must
// write QWidget::setEnabled(); changeEvent() then brings the buttons in line.
void EndActionWidget::setEnabled(bool on) {
    for (EndActionButton* button : {next_, pause_, stop_, repeat_, goTo_.get()})
        button->setEnabled(on && isEnabled());
}

void EndActionWidget::setPartialEnabled() {
    next_->setEnabled(false);
    for (EndActionButton* button : {pause_, stop_, repeat_})
        button->setEnabled(isEnabled());
    goTo_->setEnabled(false);
}

void EndActionWidget::updateButtonStates() { checkButtonOf(endAction_); }

void EndActionWidget::handleButtonPress(QAbstractButton* pressed) {
    auto found = buttonToEndAction_.constFind(pressed);
    if (found == buttonToEndAction_.constEnd()) {
        qWarning() << "Button missing from map in EndActionWidget";
        // An unmapped button is taken as next and remembered, so its warning comes once until the
        // map is filled again.
        found = buttonToEndAction_.insert(pressed, EndAction::next);
    }
    // A click on the button of the current action sends no signal.
    if (*found == endAction_)
        return;
    endAction_ = *found;
    checkButtonOf(endAction_);
    Q_EMIT endActionChanged();
}

void EndActionWidget::updateButtonEnabledState() {
    switch (endActionMode_) {
    case FeedModel::DISABLED: setEnabled(false); break;
    case FeedModel::ENTRY: setEnabled(true); break;
    case FeedModel::SLOT: setPartialEnabled(); break;
    }
}

// A button disabled by its own setEnabled(false) does not come back with its parent, so the mode
// is applied again whenever the widget's enabled state changes. With the mode SLOT, for example,
// coming back enables pause, stop and repeat but leaves next off.
void EndActionWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        updateButtonEnabledState();
}

} // namespace tessarine

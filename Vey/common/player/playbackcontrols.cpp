/*
 * Shows the transport buttons of a feed and turns presses into commands or signals. Previous,
 * next, stepping and seeking build a command for object_ and hand it to the session through
 * send(); play, pause and stop go through requestState(), which updates the buttons and emits
 * stateChanged(); setting a point only emits a signal. The layout side works from the buttons not
 * hidden: refit() decides from their widths whether setFolded() moves the point buttons to a
 * second row, and then sets the gap. Resizing and showing or hiding the seek buttons both lead to
 * refit().
 */
#include "common/player/playbackcontrols.h"

#include "common/commands/invokecommands.h"
#include "common/session/session.h"
#include "common/widgets/iconbutton.h"
#include "common/widgets/pushbutton.h"

#include <QtCore/QDebug>
#include <QtWidgets/QBoxLayout>

#include <algorithm>

namespace tessarine {

namespace {

using Sizes = QMap<FontSize, QSize>;

const Sizes kPointIcons{{Small, {18, 18}}, {Medium, {20, 20}}, {Large, {23, 22}}, {Huge, {26, 25}}};
const Sizes kSkipIcons{{Small, {12, 8}}, {Medium, {15, 10}}, {Large, {18, 13}}, {Huge, {22, 15}}};
const Sizes kSmallIcons{{Small, {8, 8}}, {Medium, {10, 10}}, {Large, {13, 13}}, {Huge, {15, 15}}};
// The buttons share one size and the icons set the weight: at Medium, play fills 18 of 20 pixels,
// pause and stop only 10.
const Sizes kPlayIcons{{Small, {15, 15}}, {Medium, {18, 18}}, {Large, {21, 21}}, {Huge, {24, 24}}};

// The gap between two transport buttons where the feed is wide, and at its narrowest.
constexpr int kWideGap = 8;
constexpr int kNarrowGap = 2;
// Between the transport row and the in and out points' row below it.
constexpr int kRowGap = 4;

// Reads the minimum width set on the button, which is 0 as long as none was set; only then does
// the hint count.
int leastWidth(const QWidget* button) {
    // A button of fixed size is laid out at that size, whatever its hint.
    return button->minimumWidth() > 0 ? button->minimumWidth() : button->minimumSizeHint().width();
}

const QColor kHoverColor(0x24, 0x93, 0xE6);
const QColor kPressedColor(0x21, 0x85, 0xD0);

// Hands an initialised command to the session, which runs and owns it; a command that failed
// to initialise is dropped with its warning.
void send(InvokeMethodCommand* command, bool initialised, const char* failure) {
    Session* session = Session::instance();
    // A missing session is treated like a failed init: nobody would take the command over, so it
    // is deleted here.
    if (!initialised || !session) {
        qWarning() << failure;
        delete command;
        return;
    }
    session->executeCommand(command);
}

} // namespace

PlaybackControls::PlaybackControls(PlaybackViewMode mode, QWidget* parent)
    : ZvFrame(parent), prefix_(mode == PlaybackViewMode::Program ? QStringLiteral("program")
                                                                 : QStringLiteral("preview")) {
    // The style sheet tells the two feeds apart by it.
    setProperty("mode", prefix_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(kRowGap);
    layout_ = new QHBoxLayout();
    layout_->setSpacing(kWideGap);
    layout_->setContentsMargins(0, 0, 0, 0);
    rows->addLayout(layout_);
    // Empty, and of no height, until the row folds.
    pointsRow_ = new QHBoxLayout();
    pointsRow_->setSpacing(kWideGap);
    pointsRow_->setContentsMargins(0, 0, 0, 0);
    rows->addLayout(pointsRow_);
    // Stays at index 0 of the row. setFolded() relies on it when it puts the in point's buttons
    // back from index 1.
    layout_->addItem(new QSpacerItem(0, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));

    // Makes a button that acts once per press. The two lambdas append to the row through
    // setButton(), so the order of the calls below is the order on screen.
    const auto makeIconButton = [this](const char* icon, const Sizes& iconSizes,
                                       const QString& toolTip, const char* suffix, auto slot) {
        auto* button = new IconButton(QString::fromLatin1(":/icons/%1.svg").arg(icon), this);
        const QString disabled = QString::fromLatin1(":/icons/%1_disabled.svg").arg(icon);
        button->setDisabledIcon(disabled, disabled);
        setButton(button);
        button->setIconSizes(iconSizes);
        setEffects(button);
        button->setToolTip(toolTip);
        button->setObjectName(prefix_ + QLatin1String(suffix));
        connect(button, &QAbstractButton::clicked, this, slot);
        return button;
    };
    // Makes a button that stays down. A press on a checkable button toggles it before clicked is
    // sent, so pressing play during play would release it; the slot then sets all three buttons
    // anew and play is down again.
    const auto makeStateButton = [this](const char* icon, const Sizes& iconSizes,
                                        const QString& toolTip, const char* suffix, auto slot) {
        auto* button = new PushButton(QString::fromLatin1(":/icons/%1.svg").arg(icon), this);
        const QString disabled = QString::fromLatin1(":/icons/%1_disabled.svg").arg(icon);
        button->setDisabledIcon(disabled, disabled);
        setButton(button);
        button->setIconSizes(iconSizes);
        button->setToolTip(toolTip);
        button->setObjectName(prefix_ + QLatin1String(suffix));
        button->setCheckable(true);
        connect(button, &QAbstractButton::clicked, this, slot);
        return button;
    };

    setInpoint_ =
        makeIconButton("mc_set_inpoint", kPointIcons,
                       tr("Playback control: Set inpoint to current playhead position"),
                       "-PlaybackControls-SetInpoint", &PlaybackControls::handleSetInpoint);
    seekInpoint_ =
        makeIconButton("mc_seek_inpoint", kPointIcons, tr("Playback control: Seek to inpoint"),
                       "-PlaybackControls-SeekInpoint", &PlaybackControls::handleSeekInpoint);
    previous_ = makeIconButton("mc_previous", kSkipIcons, tr("Playback control: Previous"),
                               "-PlaybackControls-Previous", &PlaybackControls::handlePrevious);
    pause_ = makeStateButton("mc_pause", kSmallIcons, tr("Playback control: Pause"),
                             "-PlaybackControls-Pause", &PlaybackControls::handlePause);
    play_ = makeStateButton("mc_play", kPlayIcons, tr("Playback control: Play"),
                            "-PlaybackControls-Play", &PlaybackControls::handlePlay);
    stop_ = makeStateButton("mc_stop", kSmallIcons, tr("Playback control: Stop"),
                            "-PlaybackControls-Stop", &PlaybackControls::handleStop);
    next_ = makeIconButton("mc_next", kSkipIcons, tr("Playback control: Next"),
                           "-PlaybackControls-Next", &PlaybackControls::handleNext);
    seekOutpoint_ =
        makeIconButton("mc_seek_outpoint", kPointIcons, tr("Playback control: Seek to outpoint"),
                       "-PlaybackControls-SeekOutpoint", &PlaybackControls::handleSeekOutpoint);
    setOutpoint_ =
        makeIconButton("mc_set_outpoint", kPointIcons,
                       tr("Playback control: Set outpoint to current playhead position"),
                       "-PlaybackControls-SetOutpoint", &PlaybackControls::handleSetOutpoint);

    // Stays last in the row: setFolded() puts the out point's buttons back just before it.
    // Together with the leading spacer it centres the buttons.
    layout_->addItem(new QSpacerItem(0, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));

    // The program feed's points are not set from here.
    if (mode == PlaybackViewMode::Program) {
        // Hiding them also takes them out of the width sums, because shown() skips hidden buttons.
        setInpoint_->hide();
        setOutpoint_->hide();
    }
}

namespace {

// Asks isHidden() and not isVisible(), since the latter is false for every button until the strip
// itself is on screen. The sizes can thus be worked out before the first show.
QList<QWidget*> shown(std::initializer_list<QWidget*> buttons) {
    QList<QWidget*> placed;
    for (QWidget* button : buttons)
        if (!button->isHidden())
            placed.append(button);
    return placed;
}

// The least width of buttons side by side at their closest.
int closestWidth(const QList<QWidget*>& buttons) {
    // There is one gap fewer than buttons. The max() keeps an empty list at 0, where the plain
    // product would be -2.
    int width = kNarrowGap * std::max<int>(0, static_cast<int>(buttons.size()) - 1);
    for (const QWidget* button : buttons)
        width += leastWidth(button);
    return width;
}

} // namespace

// In the order of the row, left to right, with hidden buttons left out.
QList<QWidget*> PlaybackControls::placedButtons() const {
    return shown({setInpoint_, seekInpoint_, previous_, pause_, play_, stop_, next_, seekOutpoint_,
                  setOutpoint_});
}

QList<QWidget*> PlaybackControls::transportButtons() const {
    return shown({previous_, pause_, play_, stop_, next_});
}

QList<QWidget*> PlaybackControls::pointButtons() const {
    return shown({setInpoint_, seekInpoint_, seekOutpoint_, setOutpoint_});
}

// With buttons 20 wide, five transport buttons need 5 * 20 + 4 * 2 = 108 and four point buttons 4
// * 20 + 3 * 2 = 86, so the strip may shrink to 108. Reporting the one-row width here would keep a
// layout from ever making the strip narrow enough to fold.
QSize PlaybackControls::minimumSizeHint() const {
    // Folded, the widest of the two rows.
    const int width = std::max(closestWidth(transportButtons()), closestWidth(pointButtons()));
    return {width, ZvFrame::minimumSizeHint().height()};
}

// Depends on which buttons are hidden: at 20 each, nine need 196, seven need 152 and the five
// transport buttons alone 108. It does not depend on the current fold or gap, so the threshold
// holds still while the row changes.
int PlaybackControls::oneRowWidth() const { return closestWidth(placedButtons()); }

void PlaybackControls::resizeEvent(QResizeEvent* event) {
    ZvFrame::resizeEvent(event);
    refit();
}

// Folds or unfolds first, because the fold decides which buttons share the top row, and then
// spreads the free width over the gaps. Nine buttons of 20 in a width of 220 leave 40 for 8 gaps,
// so 5 each. At 196 the gap is 2; at 195 the row folds, and five buttons leave 95 for 4 gaps,
// which is cut to 8.
void PlaybackControls::refit() {
    setFolded(width() < oneRowWidth());
    const QList<QWidget*> buttons = folded_ ? transportButtons() : placedButtons();
    // With one button there is no gap to set, and the division below would be by zero.
    if (buttons.size() < 2)
        return;
    int free = width();
    for (const QWidget* button : buttons)
        free -= leastWidth(button);
    const int gap = std::clamp(free / static_cast<int>(buttons.size() - 1), kNarrowGap, kWideGap);
    // Setting the spacing invalidates the layout, so an unchanged gap is left alone during
    // resizing.
    if (gap != layout_->spacing())
        layout_->setSpacing(gap);
}

// Folded, the transport buttons stay centred on the top row, and the in point's buttons go
// below them on the left and the out point's on the right, under "In:" and "Out:".
void PlaybackControls::setFolded(bool folded) {
    // Keeps the row from being rebuilt at each resize, and ends the round that updateGeometry()
    // may start.
    if (folded == folded_)
        return;
    folded_ = folded;
    const QList<QWidget*> inButtons{setInpoint_, seekInpoint_};
    const QList<QWidget*> outButtons{seekOutpoint_, setOutpoint_};
    // Takes the buttons out of both rows without asking which one holds them, as removing a widget
    // from a layout it is not in does nothing. They stay children of the strip and keep their
    // hidden state.
    for (QWidget* button : inButtons + outButtons) {
        layout_->removeWidget(button);
        pointsRow_->removeWidget(button);
    }
    // By now only the stretch of an earlier fold can be left. takeAt() hands the item to the
    // caller, so it is deleted here; otherwise each fold would add one more stretch.
    while (QLayoutItem* item = pointsRow_->takeAt(0))
        delete item;
    if (folded) {
        for (QWidget* button : inButtons)
            pointsRow_->addWidget(button);
        pointsRow_->addStretch();
        for (QWidget* button : outButtons)
            pointsRow_->addWidget(button);
    } else {
        // Between the leading spacer and the previous button, and before the closing spacer.
        for (int i = 0; i < inButtons.size(); ++i)
            layout_->insertWidget(1 + i, inButtons[i]);
        // count() grows with each insertion, so the seek button lands first and the set button
        // after it, both before the spacer.
        for (QWidget* button : outButtons)
            layout_->insertWidget(layout_->count() - 1, button);
    }
    // Folded, the strip is a row higher: the feed gives it the room.
    updateGeometry();
}

// Shows a state without asking for it: stateChanged() is not emitted, and setChecked() does not
// send clicked, so no handler runs. An owner can therefore mirror the feed's state here without
// starting a new request. An unknown text is stored and reported, the buttons stay as they were,
// and stateChangeDone() is emitted all the same.
void PlaybackControls::setState(const QString& state) {
    state_ = state;
    if (state == QLatin1String("play")) {
        pause_->setChecked(false);
        stop_->setChecked(false);
        play_->setChecked(true);
    } else if (state == QLatin1String("pause")) {
        play_->setChecked(false);
        stop_->setChecked(false);
        pause_->setChecked(true);
    } else if (state == QLatin1String("stop")) {
        play_->setChecked(false);
        pause_->setChecked(false);
        stop_->setChecked(true);
    } else {
        qWarning() << "Unknown state" << state;
    }
    Q_EMIT stateChangeDone();
}

// Releases the three buttons but leaves state_ at its last value.
void PlaybackControls::clearState() {
    for (PushButton* button : {play_, pause_, stop_})
        button->setChecked(false);
    Q_EMIT stateChangeDone();
}

// Commands read the object when they are built, so a change applies from the next press on.
void PlaybackControls::setObject(Object* object) { object_ = object; }

void PlaybackControls::setSeekButtonsVisible(bool visible) {
    for (QWidget* button :
         {static_cast<QWidget*>(seekInpoint_), static_cast<QWidget*>(seekOutpoint_),
          static_cast<QWidget*>(setInpoint_), static_cast<QWidget*>(setOutpoint_)})
        button->setVisible(visible);
    // Fewer buttons may fit one row again, more may not.
    updateGeometry();
    // Called directly, because a change of buttons need not change the strip's width, and then no
    // resize would come to do it.
    refit();
}

// Disabled buttons keep their place, so unlike hiding them this needs no new fit.
void PlaybackControls::setSeekButtonsEnabled(bool enabled) {
    for (QWidget* button :
         {static_cast<QWidget*>(seekInpoint_), static_cast<QWidget*>(seekOutpoint_),
          static_cast<QWidget*>(setInpoint_), static_cast<QWidget*>(setOutpoint_)})
        button->setEnabled(enabled);
}

// Appends to the top row, so it is meant for the time between the two spacers being added.
void PlaybackControls::setButton(ZvButton* button) {
    button->setFixedSizes(
        Sizes{{Small, {18, 18}}, {Medium, {20, 20}}, {Large, {25, 25}}, {Huge, {30, 30}}});
    layout_->addWidget(button);
}

void PlaybackControls::setEffects(IconButton* button) {
    button->setHoverEnabled(kHoverColor);
    button->setPressedEnabled(kPressedColor);
}

// Serves the methods that take no arguments, hence the empty map. The command is initialised while
// the arguments of send() are worked out, so send() already knows the result and either passes the
// command on or deletes it.
void PlaybackControls::invoke(const char* method, const QString& text, const char* failure) {
    auto* command = new InvokeMethodCommand();
    command->setText(text);
    send(command, command->init(object_, QString::fromLatin1(method), VariantMap()), failure);
}

void PlaybackControls::handleSeekInpoint() {
    invoke("seekInpoint", tr("Seek inpoint"), "Failed to init seek inpoint");
}

// Sends no command: the receiver of the signal sets the point. The out point works the same way.
void PlaybackControls::handleSetInpoint() { Q_EMIT setInpoint(); }

void PlaybackControls::handlePrevFrame() {
    auto* command = new StepCommand();
    // One frame back; handleNextFrame() is the same with 1.
    send(command, command->init(object_, -1), "Failed to init StepCommand");
}

void PlaybackControls::handlePrevious() {
    invoke("prevMedia", tr("Previous"), "Failed to init prevMedia");
}

// Updates the buttons before announcing the request, so a listener of stateChanged() finds the new
// state in place. stateChangeDone() is therefore emitted first.
void PlaybackControls::requestState(const QString& state) {
    setState(state);
    Q_EMIT stateChanged();
}

void PlaybackControls::handlePause() { requestState(QStringLiteral("pause")); }

void PlaybackControls::handlePlay() { requestState(QStringLiteral("play")); }

void PlaybackControls::handleStop() { requestState(QStringLiteral("stop")); }

void PlaybackControls::handleNext() { invoke("nextMedia", tr("Next"), "Failed to init nextMedia"); }

void PlaybackControls::handleNextFrame() {
    auto* command = new StepCommand();
    send(command, command->init(object_, 1), "Failed to init StepCommand");
}

void PlaybackControls::handleSeekOutpoint() {
    invoke("seekOutpoint", tr("Seek outpoint"), "Failed to init seekOutpoint");
}

void PlaybackControls::handleSetOutpoint() { Q_EMIT setOutpoint(); }

void PlaybackControls::handleSeekPosition(double position) {
    auto* command = new SeekCommand();
    send(command, command->init(object_, position), "Failed to init SeekCommand");
}

void PlaybackControls::handleSeekStarting() {
    // Must be saved before handlePause(), which overwrites state_ with "pause". Starts and ends
    // have to alternate: a second start in a row would remember "pause" and playback would not
    // resume.
    stateBeforeSeeking_ = state_;
    handlePause();
}

// Only "play" is taken up again. A seek begun in "play" goes to "pause" and back to "play"; one
// begun in "stop" ends in "pause".
void PlaybackControls::handleSeekEnding() {
    if (stateBeforeSeeking_ == QLatin1String("play"))
        handlePlay();
    else
        handlePause();
}

} // namespace tessarine

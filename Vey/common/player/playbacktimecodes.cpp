#include "common/player/playbacktimecodes.h"

#include "common/config/configuration.h"
#include "common/player/timecodedisplay.h"
#include "common/widgets/textsize.h"
#include "common/widgets/zvlabel.h"

#include <QtWidgets/QGridLayout>

#include <algorithm>
#include <cmath>

namespace tessarine {

PlaybackTimecodes::PlaybackTimecodes(QWidget* parent) : ZvFrame(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(6);

    playheadLabel_ = new ZvLabel(tr("Playhead (abs):"), this);
    playheadLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    remainingLabel_ = new ZvLabel(tr("Time left:"), this);
    remainingLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    playhead_ = new TimecodeDisplay(this);
    remaining_ = new TimecodeDisplay(this);
    // The largest digits of a feed: on a narrow feed (two players beside the Units drawer on
    // the least window) they shrink a little rather than hold the feed wider than its pane.
    playhead_->setShrinksToFit(true);
    remaining_->setShrinksToFit(true);

    // Each caption stands above its digits, so that a feed column needs only the width of the
    // digits: two players fit side by side with the library open.
    grid_->addWidget(playheadLabel_, 0, 0);
    grid_->addWidget(playhead_, 1, 0);
    grid_->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    grid_->addWidget(remainingLabel_, 0, 2);
    grid_->addWidget(remaining_, 1, 2);

    if (Configuration* configuration = sessionConfiguration()) {
        connect(configuration, &Configuration::optionChanged, this,
                &PlaybackTimecodes::onTimecodeViewModeChange);
        viewMode_ = timecodeViewModeFromVariant(configuration->value(TIMECODE_DISPLAY_MODE));
    }
    updateDisplays();
}

void PlaybackTimecodes::setTimecodeViewMode(TimecodeViewMode mode) {
    viewMode_ = mode;
    updateDisplays();
}

void PlaybackTimecodes::setObjectNames(const QString& name) {
    setObjectName(name);
    playhead_->setObjectName(name + QLatin1String("-Playhead"));
    remaining_->setObjectName(name + QLatin1String("-Remaining"));
}

void PlaybackTimecodes::onTimecodeViewModeChange(ConfigurationOption opt, QVariant value) {
    if (opt != TIMECODE_DISPLAY_MODE)
        return;
    viewMode_ = timecodeViewModeFromVariant(value);
    updateDisplays();
}

void PlaybackTimecodes::setPosition(double timecode) {
    position_ = timecode;
    updateDisplays();
}

void PlaybackTimecodes::setOutpoint(double timecode) {
    outpoint_ = timecode;
    hasOutpoint_ = true;
    updateDisplays();
}

void PlaybackTimecodes::setFps(double mediaFps) {
    if (mediaFps == fps_)
        return;
    fps_ = mediaFps;
    playhead_->setFps(mediaFps);
    remaining_->setFps(mediaFps);
}

void PlaybackTimecodes::setRemainingTimeVisible(bool visible) {
    remaining_->setVisible(visible);
    remainingLabel_->setVisible(visible);
}

void PlaybackTimecodes::updateDisplays() {
    const bool showRemaining = hasOutpoint_ && position_ < outpoint_;
    if (viewMode_ != ClockTime) {
        playhead_->setTime(position_);
        if (showRemaining)
            remaining_->setTime(outpoint_ - position_);
        else
            remaining_->setClockTime(0);
        return;
    }
    // Both from whole milliseconds, so that the two texts never disagree in the last digit.
    const auto milliseconds = [](double seconds) {
        return static_cast<long long>(std::llround(seconds * 1000));
    };
    const long long position = milliseconds(position_);
    playhead_->setClockTime(position * 1000000);
    remaining_->setClockTime(showRemaining ? (milliseconds(outpoint_) - position) * 1000000 : 0);
}

QSize PlaybackTimecodes::sizeHint() const {
    return {playhead_->width() + remaining_->width(), ZvFrame::sizeHint().height()};
}

namespace {

// From the parts' own widths: stacked, a display stretches across the whole row.
int columnWidth(const QWidget* caption, const QWidget* digits) {
    return std::max(caption->sizeHint().width(), digits->sizeHint().width());
}

// The least width of a caption over its digits, the digits shrunk as far as they go.
int leastColumnWidth(const QWidget* caption, const QWidget* digits) {
    return std::max(caption->sizeHint().width(), digits->minimumSizeHint().width());
}

} // namespace

QSize PlaybackTimecodes::minimumSizeHint() const {
    // Its least width is the stacked one, so that it never holds a narrow feed wider.
    return {std::max(leastColumnWidth(playheadLabel_, playhead_),
                     leastColumnWidth(remainingLabel_, remaining_)),
            ZvFrame::minimumSizeHint().height()};
}

int PlaybackTimecodes::wholeDigitsWidth() const {
    return std::max(columnWidth(playheadLabel_, playhead_),
                    columnWidth(remainingLabel_, remaining_));
}

void PlaybackTimecodes::resizeEvent(QResizeEvent* event) {
    const int free = width() - (columnWidth(playheadLabel_, playhead_) +
                                columnWidth(remainingLabel_, remaining_));
    if (free > kStackWidth)
        unstackLayout();
    else
        stackLayout();
    ZvFrame::resizeEvent(event);
}

// Narrow, "Time left:" and its digits go below the playhead's.
void PlaybackTimecodes::stackLayout() {
    if (QLayoutItem* item = grid_->itemAtPosition(0, 2); item && item->widget()) {
        grid_->removeWidget(remainingLabel_);
        grid_->addWidget(remainingLabel_, 2, 0);
    }
    if (QLayoutItem* item = grid_->itemAtPosition(1, 2); item && item->widget()) {
        grid_->removeWidget(remaining_);
        grid_->addWidget(remaining_, 3, 0);
    }
}

void PlaybackTimecodes::unstackLayout() {
    if (QLayoutItem* item = grid_->itemAtPosition(2, 0); item && item->widget()) {
        grid_->removeWidget(remainingLabel_);
        grid_->addWidget(remainingLabel_, 0, 2);
    }
    if (QLayoutItem* item = grid_->itemAtPosition(3, 0); item && item->widget()) {
        grid_->removeWidget(remaining_);
        grid_->addWidget(remaining_, 1, 2);
    }
}

} // namespace tessarine

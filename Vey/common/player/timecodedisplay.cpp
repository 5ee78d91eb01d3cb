#include "common/player/timecodedisplay.h"

#include "common/config/configuration.h"
#include "common/widgets/textsize.h"
#include "common/widgets/timestampformatter.h"

#include <QtCore/QEvent>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetrics>

#include <algorithm>
#include <cmath>

namespace tessarine {

TimecodeViewMode timecodeViewModeFromVariant(const QVariant& value) {
    bool ok = false;
    const int mode = value.toInt(&ok);
    return ok ? static_cast<TimecodeViewMode>(mode) : ClockTime;
}

TimecodeDisplay::TimecodeDisplay(QWidget* parent) : ZvLabel(parent) {
    if (Configuration* configuration = sessionConfiguration()) {
        connect(configuration, &Configuration::optionChanged, this,
                &TimecodeDisplay::onTimecodeViewModeChange);
        viewMode_ = timecodeViewModeFromVariant(configuration->value(TIMECODE_DISPLAY_MODE));
    }
    updateText();
}

void TimecodeDisplay::setTime(double seconds) {
    // Times come from the server: one that is no number reads as 0, and one beyond what 64 bits
    // of nanoseconds hold as the nearest end, rather than an undefined conversion.
    const double nanoseconds = std::isnan(seconds) ? 0.0 : seconds * 1e9;
    constexpr double kLimit = 9.2e18;
    // Truncated, not rounded: a playhead a hair before a frame still shows the frame before.
    setClockTime(static_cast<long long>(std::clamp(nanoseconds, -kLimit, kLimit)));
}

void TimecodeDisplay::setClockTime(long long nanoseconds) {
    clockTime_ = nanoseconds;
    updateText();
}

void TimecodeDisplay::setFps(double fps) {
    fps_ = fps;
    updateText();
}

void TimecodeDisplay::setTimecodeViewMode(TimecodeViewMode mode) {
    viewMode_ = mode;
    updateText();
}

void TimecodeDisplay::onTimecodeViewModeChange(ConfigurationOption opt, QVariant value) {
    if (opt != TIMECODE_DISPLAY_MODE)
        return;
    setTimecodeViewMode(timecodeViewModeFromVariant(value));
}

void TimecodeDisplay::setShrinksToFit(bool shrinks) {
    if (shrinks == shrinks_)
        return;
    shrinks_ = shrinks;
    styleFont_ = font();
    if (!shrinks)
        setFont(styleFont_);
    updateGeometry();
    fitToWidth();
}

namespace {

int pixelSizeOf(const QFont& font) {
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}

// The least size the digits shrink to: three quarters of the style's, as the next smaller text
// size has them.
QFont leastFont(const QFont& style) {
    QFont least = style;
    least.setPixelSize(std::max(1, (pixelSizeOf(style) * 3 + 3) / 4));
    return least;
}

} // namespace

int TimecodeDisplay::widthAt(const QFont& font) const {
    return QFontMetrics(font).horizontalAdvance(text());
}

QSize TimecodeDisplay::sizeHint() const {
    const QSize hint = ZvLabel::sizeHint();
    if (!shrinks_)
        return hint;
    const QFontMetrics now(font());
    const QFontMetrics whole(styleFont_);
    return {hint.width() - widthAt(font()) + widthAt(styleFont_),
            hint.height() - now.height() + whole.height()};
}

QSize TimecodeDisplay::minimumSizeHint() const {
    if (!shrinks_)
        return ZvLabel::minimumSizeHint();
    const QSize hint = sizeHint();
    return {hint.width() - widthAt(styleFont_) + widthAt(leastFont(styleFont_)), hint.height()};
}

void TimecodeDisplay::changeEvent(QEvent* event) {
    ZvLabel::changeEvent(event);
    // A polish sets the style's font again (the text size changed, or the feed's focus): the
    // digits are fitted afresh from it.
    if (event->type() == QEvent::FontChange && shrinks_ && !fitting_) {
        styleFont_ = font();
        updateGeometry();
        fitToWidth();
    }
}

void TimecodeDisplay::resizeEvent(QResizeEvent* event) {
    ZvLabel::resizeEvent(event);
    fitToWidth();
}

void TimecodeDisplay::fitToWidth() {
    if (!shrinks_)
        return;
    const int room = contentsRect().width() - 2 * margin() - std::max(0, indent());
    const int least = pixelSizeOf(leastFont(styleFont_));
    QFont fitted = styleFont_;
    for (int size = pixelSizeOf(styleFont_); size > least && widthAt(fitted) > room;)
        fitted.setPixelSize(--size);
    if (fitted == font())
        return;
    fitting_ = true;
    setFont(fitted);
    fitting_ = false;
}

void TimecodeDisplay::updateText() {
    const qsizetype length = text().size();
    switch (viewMode_) {
    case ClockTime:
    case FrameNumber: setText(TimestampFormatter::toString(clockTime_, viewMode_, fps_)); break;
    default: {
        // Any mode past the known ones counts as drop-frame; a frame count that does not fit
        // the timecode's 32 bits leaves the last good text rather than a wrapped one.
        const QString text = TimestampFormatter::toString(
            clockTime_, viewMode_ == SmpteNonDrop ? SmpteNonDrop : SmpteDropFrame, fps_);
        if (!text.isEmpty())
            setText(text);
    }
    }
    // A text of another length (a frame count that gained a digit) fits the same room; the
    // digits' width changes with their count only, and the text changes every frame.
    if (text().size() != length)
        fitToWidth();
}

} // namespace tessarine

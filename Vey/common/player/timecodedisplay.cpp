#include "common/player/timecodedisplay.h"

#include "common/config/configuration.h"
#include "common/widgets/textsize.h"
#include "common/widgets/timestampformatter.h"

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

void TimecodeDisplay::updateText() {
    switch (viewMode_) {
    case ClockTime:
    case FrameNumber: setText(TimestampFormatter::toString(clockTime_, viewMode_, fps_)); return;
    default: {
        // Any mode past the known ones counts as drop-frame; a frame count that does not fit
        // the timecode's 32 bits leaves the last good text rather than a wrapped one.
        const QString text = TimestampFormatter::toString(
            clockTime_, viewMode_ == SmpteNonDrop ? SmpteNonDrop : SmpteDropFrame, fps_);
        if (!text.isEmpty())
            setText(text);
    }
    }
}

} // namespace tessarine

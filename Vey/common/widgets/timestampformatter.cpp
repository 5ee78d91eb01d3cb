/*
 * Turns a nanosecond time into text and caches the result. Each constructor ties the object to one
 * source, and setTime later picks the source by which pointer is set, with plain clock time when
 * both are null. Changes from the time or the source run through a static toString overload into
 * setFormattedTimestamp, which signals only when the text differs. Frame counting and clock text
 * come from TimeUtils; SMPTE labels come from SmpteTimecode.
 */
#include "common/widgets/timestampformatter.h"

#include "common/config/configuration.h"
#include "common/session/guishowconfiguration.h"
#include "common/widgets/timeutils.h"
#include "util/smptetimecode.h"

#include "glimvane/timecode/timecode_enums.h"

#include <cmath>
#include <limits>

namespace tessarine {

namespace {

// The rates of the show's timecode formats "23.976" to "30", in the formats' order.
constexpr double kFormatRates[] = {23.976, 24.0, 25.0, 29.97, 29.97, 30.0};

// The frame is counted at the exact rate, while the label gets the rate rounded to a whole number.
// For 3600 s at 29.97, frame 107892 is labelled at 30 frames per second. A frame number too large
// for an int gives an empty string.
QString smpteText(long long time, double fps, SmpteTimecodeType type) {
    const long long frame = TimeUtils::frameNumFromClockTime(time, fps);
    // The timecode counts frames in 32 bits: a wrapped count would name another time.
    if (frame >= std::numeric_limits<int>::max() || frame < -std::numeric_limits<int>::max())
        return {};
    const double rounded = std::round(fps);
    // Converting a NaN or out-of-range double to uint16_t is undefined, so such rates become 0
    // first.
    const auto wholeRate = static_cast<uint16_t>(
        std::isfinite(rounded) && rounded > 0 && rounded <= 65535 ? rounded : 0);
    return QString::fromStdString(
        SmpteTimecode(type, static_cast<int>(frame), wholeRate).toString());
}

} // namespace

TimestampFormatter::TimestampFormatter(long long time, GUIShowConfiguration* showConfiguration,
                                       QObject* parent)
    : QObject(parent), showConfiguration_(showConfiguration), time_(time) {
    if (showConfiguration_)
        connect(showConfiguration_, &GUIShowConfiguration::timecodeFormatChanged, this,
                &TimestampFormatter::onTimecodeFormatChanged);
    // The slot is called once by hand for the initial text; with a null show configuration it
    // falls back to clock time.
    onTimecodeFormatChanged();
}

TimestampFormatter::TimestampFormatter(long long time, double fps, Configuration* configuration,
                                       QObject* parent)
    : QObject(parent), configuration_(configuration), time_(time), fps_(fps) {
    // Needs time_, fps_ and configuration_ already set by the initializer list.
    applyMode(configuredMode());
    if (configuration_)
        connect(configuration_, &Configuration::optionChanged, this,
                &TimestampFormatter::onConfigurationOptionChanged);
}

QString TimestampFormatter::toString(long long time, TimecodeFormat format) {
    // The offset from Fps23_976 is the table index, so the table must stay in step with the enum's
    // consecutive values. Fps23_976 gives 0 and 23.976; anything before it gives a negative index
    // and clock time.
    const int index = static_cast<int>(format) - static_cast<int>(TimecodeFormat::Fps23_976);
    if (index < 0 || index >= static_cast<int>(std::size(kFormatRates)))
        return TimeUtils::formatClockTime(time);
    return smpteText(time, kFormatRates[index],
                     format == TimecodeFormat::Fps29_97DF ? DropFrame : NonDropFrame);
}

QString TimestampFormatter::toString(long long time, TimecodeViewMode mode, double fps) {
    switch (mode) {
    case FrameNumber: return QString::number(TimeUtils::frameNumFromClockTime(time, fps));
    case SmpteNonDrop: return smpteText(time, fps, NonDropFrame);
    case SmpteDropFrame: return smpteText(time, fps, DropFrame);
    case TimecodeViewMode::ClockTime:
    // The default also catches integers that match no enumerator, since configuredMode casts the
    // stored option unchecked.
    default: return TimeUtils::formatClockTime(time);
    }
}

void TimestampFormatter::setTime(long long time) {
    if (time == time_)
        return;
    time_ = time;
    // Sent before the text is formatted again, so a directly connected slot that reads
    // formattedTimestamp here still gets the old text.
    Q_EMIT timeChanged();
    if (configuration_)
        applyMode(configuredMode());
    else if (showConfiguration_)
        onTimecodeFormatChanged();
    else
        setFormattedTimestamp(TimeUtils::formatClockTime(time_));
}

TimestampFormatter::ClockTime TimestampFormatter::time() const { return time_; }

QString TimestampFormatter::formattedTimestamp() const { return formattedTimestamp_; }

// Times within the same millisecond give the same clock text, so timeChanged can fire without
// formattedTimestampChanged.
void TimestampFormatter::setFormattedTimestamp(const QString& text) {
    if (text == formattedTimestamp_)
        return;
    formattedTimestamp_ = text;
    Q_EMIT formattedTimestampChanged();
}

// Does not store the mode: the next setTime formats by the configured source again.
void TimestampFormatter::applyMode(TimecodeViewMode mode) {
    setFormattedTimestamp(toString(time_, mode, fps_));
}

void TimestampFormatter::onTimecodeFormatChanged() {
    const TimecodeFormat format =
        showConfiguration_ ? showConfiguration_->timecodeFormat() : TimecodeFormat::Unknown;
    setFormattedTimestamp(toString(time_, format));
}

void TimestampFormatter::onConfigurationOptionChanged(ConfigurationOption option, QVariant) {
    // Read again from the configuration: the value passed may be in another form.
    if (option == TIMECODE_DISPLAY_MODE)
        applyMode(configuredMode());
}

TimecodeViewMode TimestampFormatter::configuredMode() const {
    if (!configuration_)
        return TimecodeViewMode::ClockTime;
    return static_cast<TimecodeViewMode>(configuration_->value(TIMECODE_DISPLAY_MODE).toInt());
}

} // namespace tessarine

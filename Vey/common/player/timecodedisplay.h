#pragma once
// One time of a feed as a label, in the operator's timecode style (clock time, frame number or
// SMPTE timecode); it follows TIMECODE_DISPLAY_MODE wherever in the program the option changes.
#include "common/config/configurationoption.h"
#include "common/widgets/timecodeviewmode.h"
#include "common/widgets/zvlabel.h"

namespace tessarine {

class VEY_EXPORT TimecodeDisplay : public ZvLabel {
    Q_OBJECT
public:
    explicit TimecodeDisplay(QWidget* parent = nullptr);

    // Seconds, truncated toward zero to whole nanoseconds.
    void setTime(double seconds);
    void setClockTime(long long nanoseconds);
    void setFps(double fps);
    void setTimecodeViewMode(TimecodeViewMode mode);

    long long clockTime() const { return clockTime_; }
    double fps() const { return fps_; }
    TimecodeViewMode timecodeViewMode() const { return viewMode_; }

Q_SIGNALS:
    void timeChanged();
    void fpsChanged();

private Q_SLOTS:
    void onTimecodeViewModeChange(tessarine::ConfigurationOption opt, QVariant value);

private:
    void updateText();

    TimecodeViewMode viewMode_ = ClockTime;
    long long clockTime_ = 0;
    double fps_ = 30.0;
};

// The option's value as a view mode; a value that is not a number reads as clock time.
VEY_EXPORT TimecodeViewMode timecodeViewModeFromVariant(const QVariant& value);

} // namespace tessarine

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

    // On a row narrower than its digits at the style's size, the digits shrink to the row's
    // width, to three quarters of that size at the least; its size hint stays the whole size.
    void setShrinksToFit(bool shrinks);
    bool shrinksToFit() const { return shrinks_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    long long clockTime() const { return clockTime_; }
    double fps() const { return fps_; }
    TimecodeViewMode timecodeViewMode() const { return viewMode_; }

Q_SIGNALS:
    void timeChanged();
    void fpsChanged();

private Q_SLOTS:
    void onTimecodeViewModeChange(tessarine::ConfigurationOption opt, QVariant value);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateText();
    void fitToWidth();
    // The width of the text at the given font, in place of the one the label has now.
    int widthAt(const QFont& font) const;

    TimecodeViewMode viewMode_ = ClockTime;
    long long clockTime_ = 0;
    double fps_ = 30.0;
    bool shrinks_ = false;
    bool fitting_ = false;
    // The font the style sheet gives; the shrunk one is set over it until the next polish.
    QFont styleFont_;
};

// The option's value as a view mode; a value that is not a number reads as clock time.
VEY_EXPORT TimecodeViewMode timecodeViewModeFromVariant(const QVariant& value);

} // namespace tessarine

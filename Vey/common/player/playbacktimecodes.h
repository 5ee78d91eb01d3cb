#pragma once
// The playhead position of a feed and the time left to its out point, side by side while
// there is room, the time left on a second row when there is not.
#include "common/config/configurationoption.h"
#include "common/widgets/timecodeviewmode.h"
#include "common/widgets/zvframe.h"

#include <QtCore/QVariant>

class QGridLayout;

namespace tessarine {

class TimecodeDisplay;
class ZvLabel;

class VEY_EXPORT PlaybackTimecodes : public ZvFrame {
    Q_OBJECT
public:
    // More free width than this keeps one row.
    static constexpr int kStackWidth = 23;

    explicit PlaybackTimecodes(QWidget* parent = nullptr);

    void setTimecodeViewMode(TimecodeViewMode mode);
    // Names the playhead display name + "-Playhead" and the remaining one name + "-Remaining".
    void setObjectNames(const QString& name);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The least width with the digits at their whole size (stacked).
    int wholeDigitsWidth() const;
    void stackLayout();
    void unstackLayout();

    TimecodeDisplay* playhead() const { return playhead_; }
    TimecodeDisplay* remaining() const { return remaining_; }

public Q_SLOTS:
    void onTimecodeViewModeChange(tessarine::ConfigurationOption opt, QVariant value);
    // Seconds.
    void setPosition(double timecode);
    void setOutpoint(double timecode);
    void setFps(double mediaFps);
    void setRemainingTimeVisible(bool visible);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateDisplays();

    TimecodeViewMode viewMode_ = ClockTime;
    QGridLayout* grid_ = nullptr;
    ZvLabel* playheadLabel_ = nullptr;
    TimecodeDisplay* playhead_ = nullptr;
    ZvLabel* remainingLabel_ = nullptr;
    TimecodeDisplay* remaining_ = nullptr;
    double position_ = 0;
    double outpoint_ = 0;
    bool hasOutpoint_ = false;
    double fps_ = 0;
};

} // namespace tessarine

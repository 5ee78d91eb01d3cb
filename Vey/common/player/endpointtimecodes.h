#pragma once
// The in point and the out point of the media on a feed, each in the operator's timecode style.
#include "common/widgets/zvframe.h"

namespace tessarine {

class TimecodeDisplay;

class VEY_EXPORT EndpointTimecodes : public ZvFrame {
    Q_OBJECT
public:
    explicit EndpointTimecodes(QWidget* parent = nullptr);

    TimecodeDisplay* inpoint() const { return inpoint_; }
    TimecodeDisplay* outpoint() const { return outpoint_; }
    // Names the in-point display name + "-Inpoint" and the out-point one name + "-Outpoint".
    void setObjectNames(const QString& name);

private:
    TimecodeDisplay* inpoint_ = nullptr;
    TimecodeDisplay* outpoint_ = nullptr;
};

} // namespace tessarine

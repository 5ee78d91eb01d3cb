/*
 * Measures how far a transition has come from its start, duration and last known position; without
 * a start it is neither started nor finished.
 */
#include "glimvane/playback/transition_span.h"

#include <algorithm>

namespace tessarine {

// Keeps the elapsed part when the clock jumps: start 1000, position 1400 and now 5000 move the
// start to 4600, still 400 back.
void TransitionSpan::applyOffset(long long now) {
    if (hasStart())
        start_ += now - position_;
}

double TransitionSpan::getRelativePosition() const {
    if (!hasStart())
        return 0.0;
    if (duration_ != 0) {
        const double relative = static_cast<double>(position_ - start_) / static_cast<double>(duration_);
        return relative < 0.0 ? 0.0 : std::min(relative, 1.0);
    }
    // A span without length jumps from 0 to 1 just after its start, which also avoids a division
    // by zero.
    return position_ > start_ ? 1.0 : 0.0;
}

bool TransitionSpan::isStarted() const { return hasStart() && position_ >= start_; }

bool TransitionSpan::isFinished(long long margin) const {
    return hasStart() && position_ >= start_ + duration_ - margin;
}

} // namespace tessarine

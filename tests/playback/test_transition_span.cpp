// Transition progress from start, duration and position on the output clock.
#include "glimvane/playback/transition_span.h"
#include "playback/output_clock.h"

#include <gtest/gtest.h>

namespace tessarine {
namespace {

using test::kSecond;

// Pins down how a span turns a start, a duration and a clock position into progress from 0 to 1
// and into started and finished flags. The tests fill a span through this helper, in the units of
// kSecond, and read the answers back. Later ones vary the margin given to isFinished and move the
// start along with the clock.
TransitionSpan spanAt(long long start, long long duration, long long position) {
    TransitionSpan span;
    span.setStart(start);
    span.setDuration(duration);
    span.setPosition(position);
    return span;
}

TEST(TransitionSpan, UnknownStart) {
    TransitionSpan span = spanAt(TransitionSpan::kUnknownStart, kSecond, 5 * kSecond);
    EXPECT_FALSE(span.hasStart());
    EXPECT_FALSE(span.isStarted());
    EXPECT_FALSE(span.isFinished(0));
    EXPECT_EQ(span.getRelativePosition(), 0.0);
    // An unknown start has to stay unknown: shifting the marker value like a real time would make
    // hasStart true.
    span.applyOffset(7 * kSecond);
    EXPECT_FALSE(span.hasStart());
}

struct Progress {
    long long duration;
    long long offset; // position - start
    double relative;
    bool started;
    bool finished;
};

TEST(TransitionSpan, Progress) {
    // Well away from zero, so that progress taken from the position alone, without subtracting the
    // start, fails the cases.
    const long long start = 100 * kSecond;
    const Progress cases[] = {
        {kSecond, kSecond / 4, 0.25, true, false},
        {kSecond, -1, 0.0, false, false},
        {kSecond, 0, 0.0, true, false},
        {kSecond, 2 * kSecond, 1.0, true, true},
        {kSecond, kSecond, 1.0, true, true},
        // A cut: started and finished at its start, but no progress until just after it.
        {0, 0, 0.0, true, true},
        {0, 1, 1.0, true, true},
        {0, -1, 0.0, false, false},
    };
    for (const Progress& c : cases) {
        const TransitionSpan span = spanAt(start, c.duration, start + c.offset);
        EXPECT_DOUBLE_EQ(span.getRelativePosition(), c.relative) << c.duration << " " << c.offset;
        EXPECT_EQ(span.isStarted(), c.started) << c.duration << " " << c.offset;
        EXPECT_EQ(span.isFinished(0), c.finished) << c.duration << " " << c.offset;
    }
}

TEST(TransitionSpan, MarginReportsTheEndEarly) {
    const TransitionSpan span = spanAt(0, kSecond, kSecond - 10);
    EXPECT_FALSE(span.isFinished(0));
    // Ten units remain, so a margin of 9 falls one short while 10 just reaches the end; the bound
    // is inclusive.
    EXPECT_FALSE(span.isFinished(9));
    EXPECT_TRUE(span.isFinished(10));
}

TEST(TransitionSpan, OffsetHoldsProgress) {
    TransitionSpan span = spanAt(10 * kSecond, 2 * kSecond, 11 * kSecond);
    EXPECT_DOUBLE_EQ(span.getRelativePosition(), 0.5);
    // Paused for three seconds: the start moves with the clock.
    span.applyOffset(14 * kSecond);
    // The argument above is the new clock time, not a shift: the start goes from 10 s to 13 s, and
    // (14 - 13) / 2 is again 0.5.
    span.setPosition(14 * kSecond);
    EXPECT_DOUBLE_EQ(span.getRelativePosition(), 0.5);
    EXPECT_EQ(span.getDuration(), 2 * kSecond);
    EXPECT_EQ(span.getPosition(), 14 * kSecond);
}

} // namespace
} // namespace tessarine

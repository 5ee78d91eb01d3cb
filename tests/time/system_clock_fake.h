#pragma once
// Stand-ins for the system's clock and sleeps, for the calling thread only. The test program
// defines clock_gettime, nanosleep and sleep itself, so the library's calls reach these; they
// pass through to the real functions unless a test on this thread has switched them on.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

namespace tessarine::testing {

// While alive: CLOCK_MONOTONIC reads `now` (or fails, when `fail` is set).
struct FakeMonotonicClock {
    FakeMonotonicClock();
    ~FakeMonotonicClock();
    int64_t now = 1'000'000'000'000;
    bool fail = false;
};

// While alive: nanosleep and sleep return at once and record what they were asked for.
// Scripted nanosleep results are used in order: -1 with an errno and the remaining time to
// report; once they run out, calls succeed.
struct FakeSleeps {
    struct Result {
        int error;         // 0: success
        timespec remaining; // reported on failure
    };
    FakeSleeps();
    ~FakeSleeps();
    std::vector<timespec> nanosleepRequests;
    std::vector<unsigned> sleepRequests;
    std::vector<Result> script;
    // When set, each nanosleep moves this thread's fake monotonic clock on by the time it
    // slept: the whole request on success, the request less the remaining time on EINTR.
    bool advanceClock = false;
};

// Whether the recorded requests are exactly these, in order (timespec has no ==).
inline bool sameRequests(const std::vector<timespec>& got, const std::vector<timespec>& want) {
    if (got.size() != want.size())
        return false;
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i].tv_sec != want[i].tv_sec || got[i].tv_nsec != want[i].tv_nsec)
            return false;
    return true;
}

} // namespace tessarine::testing

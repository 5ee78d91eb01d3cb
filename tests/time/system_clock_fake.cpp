/*
 * Defines the system's clock and sleep functions inside the test program and answers each call
 * from a fake when the calling thread has one installed. A constructed fake registers itself in a
 * thread-local pointer and its destructor clears it, so clock and sleeps can be faked separately.
 * With no matching fake, the call goes on to the next definition the dynamic linker finds.
 */
#include "system_clock_fake.h"

#include <cerrno>
#include <cstdint>
#include <dlfcn.h>
#include <unistd.h>

namespace tessarine::testing {

namespace {
thread_local FakeMonotonicClock* t_clock = nullptr;
thread_local FakeSleeps* t_sleeps = nullptr;

template <typename Function>
Function real(const char* name) {
    // RTLD_NEXT looks past this program's own definitions; a plain lookup could find the wrapper
    // itself and recurse without end.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
} // namespace

// One fake of a kind per thread: a second replaces the first, and destroying either leaves none
// installed.
FakeMonotonicClock::FakeMonotonicClock() { t_clock = this; }
FakeMonotonicClock::~FakeMonotonicClock() { t_clock = nullptr; }
FakeSleeps::FakeSleeps() { t_sleeps = this; }
FakeSleeps::~FakeSleeps() { t_sleeps = nullptr; }

} // namespace tessarine::testing

using tessarine::testing::t_clock;
using tessarine::testing::t_sleeps;

extern "C" int clock_gettime(clockid_t id, timespec* ts) noexcept {
    if (t_clock && id == CLOCK_MONOTONIC) {
        if (t_clock->fail) {
            errno = EINVAL;
            return -1;
        }
        ts->tv_sec = time_t(t_clock->now / 1'000'000'000);
        ts->tv_nsec = long(t_clock->now % 1'000'000'000);
        return 0;
    }
    static auto next = tessarine::testing::real<int (*)(clockid_t, timespec*)>("clock_gettime");
    return next(id, ts);
}

extern "C" int nanosleep(const timespec* request, timespec* remaining) {
    if (t_sleeps) {
        t_sleeps->nanosleepRequests.push_back(*request);
        size_t call = t_sleeps->nanosleepRequests.size() - 1;
        auto nanos = [](const timespec& ts) {
            return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
        };
        auto advance = [&](int64_t slept) {
            if (!t_sleeps->advanceClock || !t_clock || slept <= 0)
                return;
            int64_t next;
            // Saturates at INT64_MAX, because signed overflow is undefined.
            if (__builtin_add_overflow(t_clock->now, slept, &next))
                next = INT64_MAX;
            t_clock->now = next;
        };
        // An entry with error 0 takes the success path below and moves the clock by the whole
        // request.
        if (call < t_sleeps->script.size() && t_sleeps->script[call].error != 0) {
            const tessarine::testing::FakeSleeps::Result& result = t_sleeps->script[call];
            if (remaining)
                *remaining = result.remaining;
            if (result.error == EINTR)
                advance(nanos(*request) - nanos(result.remaining));
            errno = result.error;
            return -1;
        }
        advance(nanos(*request));
        return 0;
    }
    static auto next = tessarine::testing::real<int (*)(const timespec*, timespec*)>("nanosleep");
    return next(request, remaining);
}

extern "C" unsigned sleep(unsigned seconds) {
    if (t_sleeps) {
        t_sleeps->sleepRequests.push_back(seconds);
        return 0;
    }
    static auto next = tessarine::testing::real<unsigned (*)(unsigned)>("sleep");
    return next(seconds);
}

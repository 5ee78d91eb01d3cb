#include "system_clock_fake.h"

#include <cerrno>
#include <dlfcn.h>
#include <unistd.h>

namespace tessarine::testing {

namespace {
thread_local FakeMonotonicClock* t_clock = nullptr;
thread_local FakeSleeps* t_sleeps = nullptr;

template <typename Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}
} // namespace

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
        if (call < t_sleeps->script.size() && t_sleeps->script[call].error != 0) {
            if (remaining)
                *remaining = t_sleeps->script[call].remaining;
            errno = t_sleeps->script[call].error;
            return -1;
        }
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

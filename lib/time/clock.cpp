#include "glimvane/time/clock.h"

#include "glimvane/core/typeinfo.h"

#include <atomic>
#include <cerrno>
#include <ctime>

namespace tessarine {

namespace {

constexpr int64_t nanosPerSecond = 1'000'000'000;

// A POSIX clock whose scale starts at 0 when it is made.
class PosixClock : public Clock {
public:
    explicit PosixClock(clockid_t id) : clockId(id) { offset = now(); }
    ~PosixClock() override = default;

    int64_t now() override {
        timespec ts{};
        if (clock_gettime(clockId, &ts) != 0) {
            // Stay on this clock's scale: repeat the last good reading rather than jump.
            return lastRaw.load(std::memory_order_relaxed) - offset;
        }
        int64_t raw = int64_t(ts.tv_sec) * nanosPerSecond + ts.tv_nsec;
        lastRaw.store(raw, std::memory_order_relaxed);
        return raw - offset;
    }

    void wait(long long time) override {
        for (;;) {
            int64_t t = now();
            if (t >= time)
                return;
            // A gap too wide for int64 is out of the raw clock's reach anyway: sleep the
            // longest we can rather than spin.
            int64_t d;
            if (__builtin_sub_overflow(int64_t(time), t, &d))
                d = std::numeric_limits<int64_t>::max();
            timespec request{time_t(d / nanosPerSecond), long(d % nanosPerSecond)};
            timespec remaining{};
            while (nanosleep(&request, &remaining) == -1 && errno == EINTR)
                request = remaining;
        }
    }

private:
    const clockid_t clockId;
    // Set once while the clock is made, before anyone else sees it.
    int64_t offset = 0;
    // Written by every reading, from any thread.
    std::atomic<int64_t> lastRaw{0};
};

// Each owns one reference to its clock. Made once per process and never cleared: callers keep
// the raw pointers that Clock::get hands out, and a new clock would restart the scale at 0.
std::atomic<Clock*> processClocks[2];

Clock* processClock(ClockId id) {
    auto index = static_cast<int32_t>(id);
    if (index < 0 || index > 1)
        return nullptr;
    return processClocks[index].load(std::memory_order_acquire);
}

void makeProcessClock(ClockId id, clockid_t posixId) {
    auto* clock = new PosixClock(posixId);
    clock->incRef();
    Clock* expected = nullptr;
    if (!processClocks[static_cast<int32_t>(id)].compare_exchange_strong(
            expected, clock, std::memory_order_acq_rel))
        clock->decRef();
}

} // namespace

int64_t Clock::resolution() const { return invalidTime; }

std::string Clock::getName() const { return "clock"; }

bool Clock::datetime(DataTime&, long long*) { return false; }

void Clock::registerType() {
    TypeInfo::add("Clock", typeid(Clock), TypeInfo::get("Object"));
    makeProcessClock(ClockId::Realtime, CLOCK_REALTIME);
    makeProcessClock(ClockId::Monotonic, CLOCK_MONOTONIC);
}

Clock* Clock::get(ClockId id) { return processClock(id); }

int64_t Clock::now(ClockId id) {
    Clock* clock = processClock(id);
    return clock ? clock->now() : invalidTime;
}

void Clock::wait(ClockId id, long long time) {
    if (Clock* clock = processClock(id))
        clock->wait(time);
}

void registerTime() { Clock::registerType(); }

} // namespace tessarine

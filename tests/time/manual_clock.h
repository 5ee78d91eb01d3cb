#pragma once
// Hand-driven clocks for tests: results come out exact instead of timed.
#include "glimvane/core/typeinfo.h"
#include "glimvane/time/clock.h"

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessarine::testing {

// Reads whatever the test set; records the targets it was asked to wait for.
class ManualClock : public Clock {
public:
    explicit ManualClock(int64_t start = 0, std::string name = "clock")
        : time(start), name(std::move(name)) {}

    int64_t now() override {
        if (throwOnRead)
            throw std::runtime_error("clock unreadable");
        return time.load();
    }
    void wait(long long target) override { waits.push_back(target); }
    std::string getName() const override { return name; }

    void advance(int64_t by) { time += by; }

    std::atomic<int64_t> time;
    std::string name;
    std::vector<long long> waits;
    bool throwOnRead = false;
};

// Moves on by one step at every reading, from any thread.
class TickingClock : public Clock {
public:
    TickingClock(int64_t start, int64_t step) : time(start), step(step) {}
    int64_t now() override { return time.fetch_add(step) + step; }
    void wait(long long) override {}

    std::atomic<int64_t> time;
    const int64_t step;
};

// The time types need the root type registered first. Registers once per process.
inline void ensureClocksRegistered() {
    if (!TypeInfo::get("Object"))
        Object::registerType();
    if (!Clock::get(ClockId::Monotonic))
        registerTime();
}

} // namespace tessarine::testing

#include "glimvane/time/synchronizable_clock.h"

#include "glimvane/util/log.h"

#include <cmath>
#include <limits>

namespace tessarine {

namespace {

// Saturates rather than leave an out-of-range conversion undefined.
int64_t truncateToNanos(double value) {
    if (std::isnan(value))
        return Clock::invalidTime;
    if (value >= 0x1p63)
        return std::numeric_limits<int64_t>::max();
    if (value < -0x1p63)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// a - b: exact in int64 when it fits, else in double.
double difference(int64_t a, int64_t b) {
    int64_t d;
    if (__builtin_sub_overflow(a, b, &d))
        return double(a) - double(b);
    return double(d);
}

int64_t ownTime(int64_t m, int64_t masterBase, int64_t timebase, double rate) {
    return truncateToNanos(difference(m, masterBase) * rate + double(timebase));
}

int64_t masterTime(int64_t t, int64_t masterBase, int64_t timebase, double rate) {
    return truncateToNanos(double(masterBase) + (1.0 / rate) * difference(t, timebase));
}

} // namespace

// Held for the whole of an operation, released also when the master's now() throws.
class SynchronizableClock::SpinGuard {
public:
    explicit SpinGuard(std::atomic<bool>& flag) : flag(flag) {
        while (flag.exchange(true, std::memory_order_acquire)) {
        }
    }
    ~SpinGuard() { flag.store(false, std::memory_order_release); }
    SpinGuard(const SpinGuard&) = delete;
    SpinGuard& operator=(const SpinGuard&) = delete;

private:
    std::atomic<bool>& flag;
};

SynchronizableClock::SynchronizableClock(const Ref<Clock>& initialMaster)
    : master(initialMaster.get()) {
    if (!initialMaster) {
        TLOG_WARNING("Synchronizable clock made without a master");
        return;
    }
    initialMaster->incRef();
    masterBase = initialMaster->now();
}

SynchronizableClock::~SynchronizableClock() {
    if (Clock* held = master.exchange(nullptr))
        held->decRef();
}

int64_t SynchronizableClock::now() {
    SpinGuard guard(spin);
    Clock* current = master.load(std::memory_order_relaxed);
    if (!current)
        return invalidTime;
    return ownTime(current->now(), masterBase, timebase, rate);
}

void SynchronizableClock::wait(long long t) {
    if (Clock* current = master.load(std::memory_order_relaxed))
        current->wait(convertToMasterTime(t));
}

int64_t SynchronizableClock::convertFromMasterTime(long long m) const {
    return ownTime(m, masterBase, timebase, rate);
}

int64_t SynchronizableClock::convertToMasterTime(long long t) const {
    return masterTime(t, masterBase, timebase, rate);
}

void SynchronizableClock::setMaster(Clock* clock) {
    if (!clock) {
        TLOG_WARNING("Refusing a null master clock");
        return;
    }
    // Every reading takes the spin lock of each clock down the chain: a chain that came back
    // here would spin forever.
    for (Clock* link = clock; link;) {
        if (link == this) {
            TLOG_WARNING("Refusing a master clock that depends on this clock");
            return;
        }
        auto* synchronizable = dynamic_cast<SynchronizableClock*>(link);
        link = synchronizable ? synchronizable->getMaster() : nullptr;
    }

    SpinGuard guard(spin);
    Clock* old = master.load(std::memory_order_relaxed);
    // Both readings before any change, so that a throwing now() changes nothing.
    int64_t m = old ? old->now() : 0;
    int64_t n = clock->now();
    // Without a previous master there is no own time to carry over: keep the timebase.
    if (old)
        timebase = ownTime(m, masterBase, timebase, rate);
    masterBase = n;
    if (clock != old) {
        clock->incRef();
        master.store(clock, std::memory_order_relaxed);
        if (old)
            old->decRef();
    }
}

Clock* SynchronizableClock::getMaster() {
    SpinGuard guard(spin);
    return master.load(std::memory_order_relaxed);
}

void SynchronizableClock::setTimebase(long long t) {
    SpinGuard guard(spin);
    timebase = t;
}

void SynchronizableClock::adjust(long long t) {
    SpinGuard guard(spin);
    if (Clock* current = master.load(std::memory_order_relaxed))
        masterBase = current->now();
    timebase = t;
}

void SynchronizableClock::setRate(double r) {
    if (r == 0.0 || !std::isfinite(r)) {
        TLOG_WARNING("Refusing clock rate {}", r);
        return;
    }
    SpinGuard guard(spin);
    if (Clock* current = master.load(std::memory_order_relaxed)) {
        int64_t m = current->now();
        timebase = ownTime(m, masterBase, timebase, rate);
        masterBase = m;
    }
    rate = r;
}

double SynchronizableClock::getRate() const {
    SpinGuard guard(spin);
    return rate;
}

} // namespace tessarine

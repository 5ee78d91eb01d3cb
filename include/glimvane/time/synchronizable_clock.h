#pragma once
// A clock that derives its time from a master clock through a linear map: it can be set to any
// time, run faster or slower than its master, and move to another master without a jump.
//   own(m)    = (m - masterBase) * rate + timebase
//   master(t) = masterBase + (t - timebase) / rate
#include "glimvane/time/clock.h"
#include "glimvane/util/export.h"

#include <atomic>
#include <cstdint>

namespace tessarine {

class GLIM_EXPORT SynchronizableClock : public Clock {
public:
    // Reads 0 now. Without a master (null) it reads invalidTime until setMaster gives one.
    explicit SynchronizableClock(const Ref<Clock>& master);
    ~SynchronizableClock() override;

    int64_t now() override;
    // The master's wait for master(t). The master must not be replaced while this runs.
    void wait(long long t) override;

    int64_t convertFromMasterTime(long long m) const;
    int64_t convertToMasterTime(long long t) const;

    // Re-anchors on clock, keeping this clock's time continuous. Refused (with a WARNING) for
    // null and for a clock whose chain of masters leads back to this one.
    void setMaster(Clock* clock);
    Clock* getMaster();
    // Moves the time by t minus the previous timebase.
    void setTimebase(long long t);
    // Reads t now and runs on from there.
    void adjust(long long t);
    // Continuous at the change. Refused (with a WARNING) for 0 and non-finite rates.
    void setRate(double r);
    double getRate() const;

private:
    class SpinGuard;

    // Each read alone, without the spin lock, by the conversions and wait.
    std::atomic<Clock*> master; // holds one reference
    std::atomic<int64_t> masterBase{0};
    std::atomic<int64_t> timebase{0};
    std::atomic<double> rate{1.0};
    mutable std::atomic<bool> spin{false};
};

} // namespace tessarine

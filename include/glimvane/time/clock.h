#pragma once
// The SDK's abstract clock: a reflected object that tells the time in signed nanoseconds on its
// own scale and can block until a time on that scale. Two process clocks, over the system's
// real-time and monotonic clocks, count from the registration of the time types.
#include "glimvane/core/object.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <limits>
#include <string>

namespace tessarine {

// Selects a process clock; any other value selects none.
enum class ClockId : int32_t {
    Realtime = 0,
    Monotonic = 1,
};

// Calendar reading of a clock; no clock of the library fills one.
struct GLIM_EXPORT DataTime {};

class GLIM_EXPORT Clock : public Object {
public:
    // The time that stands for "no time".
    static constexpr int64_t invalidTime = std::numeric_limits<int64_t>::min();

    virtual int64_t now() = 0;
    // Blocks until now() has reached time, an absolute time on this clock's scale.
    virtual void wait(long long time) = 0;
    virtual int64_t resolution() const;
    virtual std::string getName() const;
    virtual bool datetime(DataTime& out, long long* time);

    // Registers the type "Clock" and creates the process clocks.
    static void registerType();
    // The process clock, without a reference; null before registration or for another value.
    static Clock* get(ClockId id);
    // That clock's now(); invalidTime when there is no clock.
    static int64_t now(ClockId id);
    // That clock's wait(time); returns at once when there is no clock.
    static void wait(ClockId id, long long time);
};

// Registration of the time types, run by the application frame.
GLIM_EXPORT void registerTime();

} // namespace tessarine

#pragma once
// Process-wide nanosecond time base: monotonic, strictly increasing per thread, re-based
// to start at 1 when ustclock_init runs.
#include "glimvane/util/export.h"

#include <atomic>
#include <cstdint>

namespace tessarine {

struct GLIM_EXPORT ustclock_data_s {
    std::atomic<int64_t> offset{0};
    std::atomic<int64_t> last{0};
    std::atomic<int64_t> nudges{0};

    // One reading: never below the previous one, at least 1 ns above it.
    int64_t get_time();
    // The raw monotonic reading; changes nothing.
    int64_t gettimeofday();
    void adjust(long long delta);
};

// Null until ustclock_init; for code outside the library that wants the record.
extern GLIM_EXPORT ustclock_data_s* global_p;

GLIM_EXPORT void ustclock_init();
GLIM_EXPORT int64_t ustclock_get();
GLIM_EXPORT void ustclock_wait(long long ns);
GLIM_EXPORT void ustclock_adjust(long long delta);
// Takes about a minute; checks that readings keep increasing across sleeps.
GLIM_EXPORT bool test_ustclock();

// The process record itself, for tests that need to look at its fields.
GLIM_EXPORT ustclock_data_s& ustclock_process_record();

} // namespace tessarine

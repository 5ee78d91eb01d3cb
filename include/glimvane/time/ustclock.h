#pragma once
// Process-wide nanosecond time base: monotonic, strictly increasing per thread, re-based
// to start at 1 when ustclock_init runs.
#include <atomic>
#include <cstdint>

namespace tessarine {

struct ustclock_data_s {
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
extern ustclock_data_s* global_p;

void ustclock_init();
int64_t ustclock_get();
void ustclock_wait(long long ns);
void ustclock_adjust(long long delta);
// Takes about a minute; checks that readings keep increasing across sleeps.
bool test_ustclock();

// The process record itself, for tests that need to look at its fields.
ustclock_data_s& ustclock_process_record();

} // namespace tessarine

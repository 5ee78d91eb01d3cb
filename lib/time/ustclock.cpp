#include "glimvane/time/ustclock.h"

#include <cerrno>
#include <ctime>
#include <unistd.h>

namespace tessarine {

namespace {
ustclock_data_s g_record; // zero at load: reads raw monotonic time until init

bool rawReading(int64_t& out) {
    timespec ts{};
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0)
        return false;
    out = int64_t(ts.tv_sec) * 1000000000LL + int64_t(ts.tv_nsec);
    return true;
}
} // namespace

ustclock_data_s* global_p = nullptr;

int64_t ustclock_data_s::gettimeofday() {
    int64_t raw;
    if (!rawReading(raw))
        return last.load();
    return raw;
}

int64_t ustclock_data_s::get_time() {
    int64_t raw;
    if (!rawReading(raw)) {
        // A failed reading must still not go below what was handed out before.
        raw = last.load() + offset.load();
    }
    int64_t t = raw - offset.load();
    int64_t previous = last.load();
    if (t < previous) {
        int64_t off = offset.load();
        int64_t newLast = last.fetch_add(1) + 1;
        offset.exchange(off + t - newLast);
        return newLast;
    }
    if (t == previous) {
        int64_t newLast = last.fetch_add(1) + 1;
        offset.fetch_add(1);
        nudges.fetch_add(1);
        return newLast;
    }
    while (int64_t n = nudges.load()) {
        offset.fetch_sub(n);
        nudges.exchange(0);
    }
    last.exchange(t);
    return t;
}

void ustclock_data_s::adjust(long long delta) { offset.fetch_sub(delta); }

void ustclock_init() {
    int64_t t = g_record.get_time();
    g_record.offset.exchange(t - 1);
    g_record.last.exchange(1);
    global_p = &g_record;
}

int64_t ustclock_get() { return g_record.get_time(); }

void ustclock_wait(long long ns) {
    if (ns < 0)
        return;
    timespec request{time_t(ns / 1000000000LL), long(ns % 1000000000LL)};
    timespec remaining{};
    while (nanosleep(&request, &remaining) == -1) {
        if (errno != EINTR)
            return;
        request = remaining;
    }
}

void ustclock_adjust(long long delta) { g_record.adjust(delta); }

bool test_ustclock() {
    bool ok = true;
    int64_t previous = ustclock_get();
    for (int i = 0; i < 10000; ++i) {
        int64_t now = ustclock_get();
        ok = ok && now > previous;
        previous = now;
    }
    previous = ustclock_get();
    for (int i = 0; i < 60; ++i) {
        sleep(1);
        int64_t now = ustclock_get();
        ok = ok && now > previous;
        previous = now;
    }
    return ok;
}

ustclock_data_s& ustclock_process_record() { return g_record; }

} // namespace tessarine

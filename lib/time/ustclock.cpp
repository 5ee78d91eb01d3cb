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

// The rules, for one thread: above the last value -> take it (first dropping the nudges
// from the offset); equal -> last + 1, counting a nudge; below (after a step back) -> last + 1,
// re-basing the offset so the raw reading maps onto it.
//
// Several threads read at once. Each reading commits by compare-and-swap on `last`, against
// the value it based itself on, and retries with a fresh raw reading when another thread got
// there first. So readings never go back, not even across threads, and a reading taken
// before a thread was pre-empted is never committed late: committing it would take the
// clock back, or re-base the offset on the stale raw value and move the clock ahead by the
// time the thread stood still.
int64_t ustclock_data_s::get_time() {
    for (;;) {
        // `last` first: a raw reading taken after it is at least as new as the one behind it.
        int64_t previous = last.load();
        int64_t off = offset.load();
        int64_t raw;
        if (!rawReading(raw))
            raw = previous + off; // a failed reading stands still; the rules step it on
        const int64_t t = raw - off;
        if (t < previous) {
            const int64_t next = previous + 1;
            if (!last.compare_exchange_strong(previous, next))
                continue;
            offset.exchange(off + t - next);
            return next;
        }
        if (t == previous) {
            const int64_t next = previous + 1;
            if (!last.compare_exchange_strong(previous, next))
                continue;
            offset.fetch_add(1);
            nudges.fetch_add(1);
            return next;
        }
        // Another thread's commit that is still below t does not make this reading stale.
        bool committed = false;
        while (previous < t && !(committed = last.compare_exchange_weak(previous, t))) {
        }
        if (!committed)
            continue;
        // Claimed by exchange, so a nudge counted meanwhile by another thread is not lost;
        // the plain load first keeps the common case to one read-modify-write.
        if (nudges.load() != 0) {
            if (int64_t n = nudges.exchange(0))
                offset.fetch_sub(n);
        }
        return t;
    }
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

#include "glimvane/time/ustclock.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <unistd.h>

namespace tessarine {

namespace {
// Zero at load: reads raw monotonic time until init. A cache line of its own, so that readers
// share it with nothing that other code writes.
struct alignas(64) ProcessRecordLine {
    ustclock_data_s record;
};
ProcessRecordLine g_line;
ustclock_data_s& g_record = g_line.record;

// Raised by ustclock_init: a thread's remembered reading from before belongs to the old base.
std::atomic<uint64_t> g_generation{0};

// The calling thread's last reading of the process record.
struct ThreadReading {
    uint64_t generation = ~uint64_t(0); // matches no generation: nothing remembered yet
    int64_t last = 0;
};
// Initial-exec: a plain offset from the thread pointer, no lookup call per reading.
__attribute__((tls_model("initial-exec"))) thread_local ThreadReading t_reading;

// How far the shared `last` may trail the values threads hand out on their own. Writing it
// on every reading would make every reader on another core miss the line the offset lives in.
constexpr int64_t kPublishEvery = 10'000;

bool rawReading(int64_t& out) {
    timespec ts{};
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0)
        return false;
    out = int64_t(ts.tv_sec) * 1000000000LL + int64_t(ts.tv_nsec);
    return true;
}

// The rules, for one thread: above the last value -> take it (first dropping the nudges
// from the offset); equal -> last + 1, counting a nudge; below (after a step back) -> last + 1,
// re-basing the offset so the raw reading maps onto it.
//
// A record without `own` commits every reading to `last` by compare-and-swap, against the
// value it based itself on, and retries with a fresh raw reading when another thread got
// there first. So its readings never go back, not even across threads, and a reading taken
// before a thread was pre-empted is never committed late: committing it would take the
// clock back, or re-base the offset on the stale raw value and move the clock ahead by the
// time the thread stood still.
//
// The process record is read by every thread that logs, and one shared compare-and-swap per
// reading stops scaling at a few threads. There each thread also keeps its own last reading
// (`own`): the rules compare against the later of it and the shared `last`, and a plain
// advance (no nudges pending) only stores into the thread's own memory, raising the shared
// `last` once it trails by kPublishEvery. With the offset unchanged, readings of different
// threads are ordered as the raw clock is, so only nudges and re-basing need the shared
// commit; those still take the compare-and-swap path above, based only on values handed out
// before the raw reading, so a pre-empted thread still cannot move the clock ahead.
int64_t getTime(ustclock_data_s& record, ThreadReading* own) {
    for (;;) {
        // `last` first: a raw reading taken after it is at least as new as the one behind it.
        int64_t shared = record.last.load();
        const int64_t off = record.offset.load();
        const int64_t previous = own ? std::max(shared, own->last) : shared;
        int64_t raw;
        if (!rawReading(raw))
            raw = previous + off; // a failed reading stands still; the rules step it on
        const int64_t t = raw - off;
        if (t > previous && own && record.nudges.load() == 0) {
            if (t - shared >= kPublishEvery)
                record.last.compare_exchange_strong(shared, t); // lost to a newer one: fine
            own->last = t;
            return t;
        }
        int64_t result;
        if (t < previous) {
            result = previous + 1;
            if (!record.last.compare_exchange_strong(shared, result))
                continue;
            record.offset.exchange(off + t - result);
        } else if (t == previous) {
            result = previous + 1;
            if (!record.last.compare_exchange_strong(shared, result))
                continue;
            record.offset.fetch_add(1);
            record.nudges.fetch_add(1);
        } else {
            // Another thread's commit that is still below t does not make this reading stale.
            bool committed = false;
            while (shared < t && !(committed = record.last.compare_exchange_weak(shared, t))) {
            }
            if (!committed)
                continue;
            // Claimed by exchange, so a nudge counted meanwhile by another thread is not
            // lost; the plain load first keeps the common case to one read-modify-write.
            if (record.nudges.load() != 0) {
                if (int64_t n = record.nudges.exchange(0))
                    record.offset.fetch_sub(n);
            }
            result = t;
        }
        if (own)
            own->last = result;
        return result;
    }
}

ThreadReading* processReading() {
    const uint64_t generation = g_generation.load(std::memory_order_relaxed);
    ThreadReading* own = &t_reading;
    if (own->generation != generation) {
        own->generation = generation;
        own->last = INT64_MIN;
    }
    return own;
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
    return getTime(*this, this == &g_record ? processReading() : nullptr);
}

void ustclock_data_s::adjust(long long delta) { offset.fetch_sub(delta); }

void ustclock_init() {
    int64_t t = g_record.get_time();
    g_record.offset.exchange(t - 1);
    g_record.last.exchange(1);
    // Every thread's own last reading was on the old base: forget them.
    g_generation.fetch_add(1);
    global_p = &g_record;
}

int64_t ustclock_get() { return getTime(g_record, processReading()); }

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

#include "glimvane/time/ustclock.h"

#include "system_clock_fake.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <algorithm>
#include <atomic>
#include <climits>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tessarine {
namespace {

using testing::FakeMonotonicClock;
using testing::FakeSleeps;
using testing::sameRequests;

struct Fields {
    int64_t offset, last, nudges;
    bool operator==(const Fields&) const = default;
};

Fields fieldsOf(const ustclock_data_s& record) {
    return {record.offset.load(), record.last.load(), record.nudges.load()};
}

void PrintTo(const Fields& f, std::ostream* out) {
    *out << "{offset " << f.offset << ", last " << f.last << ", nudges " << f.nudges << "}";
}

TEST(UstClock, ReadingsOnOneThreadStrictlyIncrease) {
    int64_t previous = ustclock_get();
    for (int i = 0; i < 100000; ++i) {
        int64_t now = ustclock_get();
        ASSERT_GT(now, previous);
        previous = now;
    }
}

// Threads reading at once: each thread's readings still strictly increase, and the clock
// keeps pace with the raw clock (a reading taken before its thread was pre-empted must not
// re-base the clock later).
TEST(UstClock, ConcurrentReadersKeepOrderAndPace) {
    constexpr int kThreads = 8;
    constexpr int kReadings = 200000;
    // Raw readings on both sides of each clock reading, so pre-emption of this thread in
    // between widens the allowed range instead of failing the test.
    auto raw = [] {
        return int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count());
    };
    const int64_t rawBeforeStart = raw();
    const int64_t clockStart = ustclock_get();
    const int64_t rawAfterStart = raw();
    std::atomic<int> backwards{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            int64_t previous = ustclock_get();
            for (int i = 0; i < kReadings; ++i) {
                int64_t now = ustclock_get();
                if (now <= previous)
                    ++backwards;
                previous = now;
            }
        });
    for (auto& thread : threads)
        thread.join();
    const int64_t rawBeforeEnd = raw();
    const int64_t clockElapsed = ustclock_get() - clockStart;
    const int64_t rawAfterEnd = raw();
    EXPECT_EQ(backwards, 0);
    // Only nudges of a nanosecond each may separate the two; allow a millisecond.
    constexpr int64_t kSlack = 1'000'000;
    EXPECT_GE(clockElapsed, rawBeforeEnd - rawAfterStart - kSlack);
    EXPECT_LE(clockElapsed, rawAfterEnd - rawBeforeStart + kSlack);
}

TEST(UstClock, FreshRecordReadsTheRawClock) {
    FakeMonotonicClock clock;
    ustclock_data_s record;
    EXPECT_EQ(record.get_time(), clock.now);
    EXPECT_EQ(fieldsOf(record), (Fields{0, clock.now, 0}));
    clock.now += 12345;
    EXPECT_EQ(record.get_time(), clock.now);
}

// A raw clock that has not advanced: the reading steps by exactly 1 ns and counts a nudge;
// the first reading after the clock moves again drops the nudges from the offset.
TEST(UstClock, StandingClockNudgesByOneNanosecond) {
    FakeMonotonicClock clock;
    const int64_t start = clock.now;
    ustclock_data_s record;
    EXPECT_EQ(record.get_time(), start);
    EXPECT_EQ(record.get_time(), start + 1);
    EXPECT_EQ(fieldsOf(record), (Fields{1, start + 1, 1}));

    clock.now += 1000;
    EXPECT_EQ(record.get_time(), start + 999); // computed with the offset before the drop
    EXPECT_EQ(fieldsOf(record), (Fields{0, start + 999, 0}));
    clock.now += 10;
    EXPECT_EQ(record.get_time(), start + 1010);
}

TEST(UstClock, ClockStandingLongStepsByOneEachReading) {
    FakeMonotonicClock clock;
    ustclock_data_s record;
    int64_t previous = record.get_time();
    for (int i = 0; i < 100; ++i) {
        int64_t now = record.get_time();
        ASSERT_EQ(now, previous + 1) << i;
        previous = now;
    }
    clock.now += 1'000'000;
    EXPECT_GT(record.get_time(), previous);
}

TEST(UstClock, AdjustingForwardMovesLaterReadings) {
    FakeMonotonicClock clock;
    ustclock_data_s record;
    const int64_t first = record.get_time();
    record.adjust(1'000'000'000);
    clock.now += 100;
    EXPECT_EQ(record.get_time(), first + 100 + 1'000'000'000);
}

// A step back larger than the time elapsed is dropped: the clock continues from last + 1 at
// the raw clock's rate.
TEST(UstClock, AdjustingBackNeverGoesBack) {
    FakeMonotonicClock clock;
    ustclock_data_s record;
    const int64_t first = record.get_time();
    clock.now += 100;
    record.adjust(-5000);
    EXPECT_EQ(record.get_time(), first + 1);
    EXPECT_EQ(record.offset.load(), clock.now - (first + 1));
    clock.now += 50;
    EXPECT_EQ(record.get_time(), first + 51);

    // A step back smaller than the time elapsed is simply taken.
    clock.now += 1000;
    record.adjust(-400);
    EXPECT_EQ(record.get_time(), first + 51 + 600);
}

TEST(UstClock, GettimeofdayIsTheRawReadingAndChangesNothing) {
    FakeMonotonicClock clock;
    ustclock_data_s record;
    record.offset = 77;
    record.last = 5;
    record.nudges = 3;
    EXPECT_EQ(record.gettimeofday(), clock.now);
    EXPECT_EQ(fieldsOf(record), (Fields{77, 5, 3}));
}

// When the system clock cannot be read, readings still never go back.
TEST(UstClock, FailedSystemReadingsKeepIncreasing) {
    FakeMonotonicClock clock;
    ustclock_data_s record;
    const int64_t first = record.get_time();
    clock.fail = true;
    EXPECT_EQ(record.gettimeofday(), first);
    const int64_t during = record.get_time();
    EXPECT_GT(during, first);
    EXPECT_GT(record.get_time(), during);
    clock.fail = false;
    clock.now += 100;
    EXPECT_GT(record.get_time(), during);
}

TEST(UstClock, ProcessRecordBeforeAndAfterInit) {
    if (global_p != nullptr)
        GTEST_SKIP() << "the clock was initialised earlier in this process";
    ustclock_data_s& record = ustclock_process_record();
    // Far ahead of any reading taken so far, so the first reading takes the raw value.
    const int64_t ahead = ustclock_get() + 1'000'000'000'000;
    // Earlier readings on fake clocks set ahead of the real one (on a machine up for less than
    // the fake's 1000 s) made the clock step back, which re-based it: start from the state at load.
    record.offset = 0;
    record.last = 0;
    record.nudges = 0;
    FakeMonotonicClock clock;
    clock.now = ahead;
    EXPECT_EQ(ustclock_get(), clock.now);

    clock.now += 1000;
    ustclock_init();
    EXPECT_EQ(global_p, &record);
    EXPECT_EQ(record.last.load(), 1);
    EXPECT_EQ(record.offset.load(), clock.now - 1);
    EXPECT_EQ(ustclock_get(), 2); // the raw clock stood still since init
    clock.now += 10;
    EXPECT_EQ(ustclock_get(), 10);
    clock.now += 10;
    EXPECT_EQ(ustclock_get(), 21);

    ustclock_adjust(1000);
    clock.now += 1;
    EXPECT_EQ(ustclock_get(), 1022);
}

TEST(UstClock, WaitAsksTheSystemForTheWholeDuration) {
    auto ts = [](time_t s, long ns) { return timespec{s, ns}; };
    struct Case {
        const char* what;
        long long ns;
        std::vector<FakeSleeps::Result> script;
        std::vector<timespec> expected;
    } cases[] = {
        {"negative", -1, {}, {}},
        {"zero", 0, {}, {ts(0, 0)}},
        {"1.5 s", 1'500'000'000, {}, {ts(1, 500'000'000)}},
        {"interrupted twice", 2'000'000'001,
         {{EINTR, ts(1, 5)}, {EINTR, ts(0, 250'000'000)}},
         {ts(2, 1), ts(1, 5), ts(0, 250'000'000)}},
        {"other failure ends the wait", 3'000'000'000, {{EINVAL, ts(9, 9)}}, {ts(3, 0)}},
    };
    for (const Case& c : cases) {
        FakeSleeps sleeps;
        sleeps.script = c.script;
        ustclock_wait(c.ns);
        EXPECT_TRUE(sameRequests(sleeps.nanosleepRequests, c.expected)) << c.what;
    }
}

TEST(UstClock, WaitBlocksAtLeastTheDuration) {
    auto before = std::chrono::steady_clock::now();
    ustclock_wait(3'000'000);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(3));
}

TEST(UstClock, SelfTestSleepsSixtyTimesAndPasses) {
    FakeSleeps sleeps;
    EXPECT_TRUE(test_ustclock());
    EXPECT_EQ(sleeps.sleepRequests, std::vector<unsigned>(60, 1));

    // Also with a raw clock that never moves: every reading still steps up.
    FakeMonotonicClock frozen;
    EXPECT_TRUE(test_ustclock());
}


// A thread that stays alive between steps, so its fake clock and whatever the clock keeps
// per thread last across them; run() blocks until the step is done.
class StepThread {
public:
    StepThread() : m_thread([this] { loop(); }) {}
    ~StepThread() {
        run({});
        m_thread.join();
    }
    void run(std::function<void()> step) {
        std::unique_lock lock(m_lock);
        m_step = std::move(step);
        m_pending = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return !m_pending; });
    }

private:
    void loop() {
        for (;;) {
            std::unique_lock lock(m_lock);
            m_changed.wait(lock, [&] { return m_pending; });
            if (!m_step) {
                m_pending = false;
                m_changed.notify_all();
                return;
            }
            m_step();
            m_pending = false;
            m_changed.notify_all();
        }
    }
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::function<void()> m_step;
    bool m_pending = false;
    std::thread m_thread;
};

// Two threads whose raw clocks stand still at the same time read the process clock in turn:
// each thread's readings still strictly increase, and the clock moves on by no more than one
// nanosecond per reading.
TEST(UstClockProcess, ThreadsOnAStandingClockStepByOneAtMost) {
    const int64_t base = ustclock_get() + ustclock_process_record().offset.load() + 2'000'000'000'000;
    StepThread a, b;
    FakeMonotonicClock* clockA = nullptr;
    FakeMonotonicClock* clockB = nullptr;
    int64_t first = 0;
    // The first reading drops the nudges that earlier tests left pending; it is computed with
    // the offset from before the drop, so the count starts at the second.
    a.run([&] {
        clockA = new FakeMonotonicClock;
        clockA->now = base;
        ustclock_get();
        first = ustclock_get();
    });
    b.run([&] { clockB = new FakeMonotonicClock; clockB->now = base; });
    constexpr int kReadings = 40;
    int64_t lastA = first, lastB = INT64_MIN, highest = first;
    for (int i = 0; i < kReadings; ++i) {
        bool onA = i % 3 != 0;
        (onA ? a : b).run([&] {
            int64_t now = ustclock_get();
            int64_t& last = onA ? lastA : lastB;
            EXPECT_GT(now, last) << i;
            last = now;
            highest = std::max(highest, now);
        });
    }
    EXPECT_LE(highest - first, kReadings);
    a.run([&] { delete clockA; });
    b.run([&] { delete clockB; });
}

// A step back of the process clock is dropped in every thread, also in one that has not read
// since: each thread's next reading is still above its previous one.
TEST(UstClockProcess, StepBackIsDroppedInEveryThread) {
    const int64_t base = ustclock_get() + ustclock_process_record().offset.load() + 3'000'000'000'000;
    StepThread a, b;
    FakeMonotonicClock* clockA = nullptr;
    FakeMonotonicClock* clockB = nullptr;
    int64_t lastA = 0, lastB = 0;
    a.run([&] { clockA = new FakeMonotonicClock; clockA->now = base; lastA = ustclock_get(); });
    b.run([&] { clockB = new FakeMonotonicClock; clockB->now = base + 5; lastB = ustclock_get(); });
    // Readings of A alone, a little later, that the shared record need not have seen yet.
    a.run([&] {
        for (int i = 0; i < 100; ++i) {
            clockA->now += 7;
            int64_t now = ustclock_get();
            EXPECT_GT(now, lastA);
            lastA = now;
        }
    });
    ustclock_adjust(-1'000'000'000);
    b.run([&] {
        clockB->now += 1;
        int64_t now = ustclock_get();
        EXPECT_GT(now, lastB);
        lastB = now;
    });
    a.run([&] {
        clockA->now += 1;
        int64_t now = ustclock_get();
        EXPECT_EQ(now, lastA + 1);
        clockA->now += 50;
        EXPECT_EQ(ustclock_get(), now + 50); // on at the raw clock's pace from there
        delete clockA;
    });
    b.run([&] { delete clockB; });
}

} // namespace
} // namespace tessarine

// The synchronizable clock over hand-driven masters: exact readings through rate changes,
// re-anchoring and master switches.
#include "glimvane/time/synchronizable_clock.h"
#include "manual_clock.h"
#include "support/log_capture.h"
#include "system_clock_fake.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace tessarine {
namespace {

using testing::FakeMonotonicClock;
using testing::FakeSleeps;
using testing::ManualClock;
using testing::TickingClock;

constexpr int64_t int64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t int64Min = std::numeric_limits<int64_t>::min();

TEST(SynchronizableClock, FollowsItsMaster) {
    // AdvanceA and AdvanceB move a master directly; the other operations go through the clock
    // under test. The number given with MasterA and MasterB is ignored.
    enum Op { AdvanceA, AdvanceB, SetRate, Adjust, SetTimebase, MasterA, MasterB };
    struct Step {
        Op op;
        // A double so that one field holds both rates and times. The times in the table are far
        // below 2^53, so the cast back to int64_t is exact.
        double value;
        int64_t expected; // now() after the step
    };
    // Steps within a case build on each other: every expected reading depends on the rate,
    // timebase and master left by the steps before it.
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"reads 0 at first and advances as the master does",
         {{AdvanceA, 0, 0}, {AdvanceA, 1'000, 1'000}, {AdvanceA, 5, 1'005}}},
        {"rate changes keep the time and change its pace",
         {{AdvanceA, 1'000, 1'000},
          {SetRate, 2.0, 1'000},
          {AdvanceA, 500, 2'000},
          {SetRate, 0.5, 2'000},
          {AdvanceA, 1'000, 2'500},
          {SetRate, 0.25, 2'500},
          {AdvanceA, 3, 2'500}, // 0.75 ns truncated
          {AdvanceA, 1, 2'501}}},
        {"adjust reads the time given at once",
         {{AdvanceA, 777, 777},
          {Adjust, 5'000'000'000, 5'000'000'000},
          {AdvanceA, 10, 5'000'000'010},
          {SetRate, 2.0, 5'000'000'010},
          {Adjust, 5'000'000'000, 5'000'000'000},
          {AdvanceA, 10, 5'000'000'020}}},
        {"setTimebase jumps by the change of the timebase",
         {{AdvanceA, 100, 100},
          {SetTimebase, 1'000, 1'100},
          {SetTimebase, -50, 50},
          {SetRate, 2.0, 50}, // timebase 50 at the current master time
          {SetTimebase, 250, 250},
          {AdvanceA, 10, 270}}},
        {"switching to a master on a far scale shows no jump",
         {{AdvanceA, 1'000, 1'000},
          {MasterB, 0, 1'000},
          {AdvanceB, 7, 1'007},
          {AdvanceA, 1'000'000, 1'007},
          {SetRate, 3.0, 1'007},
          {AdvanceB, 1, 1'010},
          {MasterA, 0, 1'010},
          {AdvanceA, 2, 1'016}}},
        {"the same master again re-anchors without a jump",
         {{SetRate, 1.5, 0},
          {AdvanceA, 3, 4},
          {MasterA, 0, 4},
          {AdvanceA, 2, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<ManualClock> a(new ManualClock(3'000'000'000));
        // The two masters lie about 4e18 ns apart, which still fits in int64_t. A switch that
        // failed to take a new anchor would show up as an enormous jump.
        Ref<ManualClock> b(new ManualClock(-4'000'000'000'000'000'000));
        Ref<SynchronizableClock> clock(new SynchronizableClock(a));
        EXPECT_EQ(clock->getMaster(), a.get());
        // One reference is the local variable's, the other the clock's.
        EXPECT_EQ(a->refCount(), 2);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            // Fractional rates such as 0.5 become 0 here, which does no harm because SetRate uses
            // step.value itself.
            auto value = static_cast<int64_t>(step.value);
            switch (step.op) {
            case AdvanceA: a->advance(value); break;
            case AdvanceB: b->advance(value); break;
            case SetRate:
                clock->setRate(step.value);
                EXPECT_EQ(clock->getRate(), step.value);
                break;
            case Adjust: clock->adjust(value); break;
            case SetTimebase: clock->setTimebase(value); break;
            case MasterA: clock->setMaster(a.get()); break;
            case MasterB: clock->setMaster(b.get()); break;
            }
            // Read after every step, so advancing a master that the clock has left must show no
            // change: A moves by 1'000'000 while the clock follows B, and the reading stays 1'007.
            EXPECT_EQ(clock->now(), step.expected) << "step " << i;
        }
        // The clock holds exactly one reference, on its current master.
        Clock* master = clock->getMaster();
        EXPECT_EQ(a->refCount(), master == a.get() ? 2 : 1);
        EXPECT_EQ(b->refCount(), master == b.get() ? 2 : 1);
        // Destroying the clock must release its master, which leaves just the two local
        // references.
        clock.reset();
        EXPECT_EQ(a->refCount(), 1);
        EXPECT_EQ(b->refCount(), 1);
    }
}

TEST(SynchronizableClock, ConversionsRoundTrip) {
    // The negative rate runs the clock backwards; its map can still be inverted, so the round trip
    // must hold there too.
    for (double rate : {1.0, 2.0, 0.5, 3.0, 1.001, 0.999, 25.0 / 24, 1.0 / 3, -1.5}) {
        SCOPED_TRACE(rate);
        Ref<ManualClock> master(new ManualClock(86'400'000'000'000));
        SynchronizableClock clock(master);
        clock.adjust(12'345'678'901);
        // The master stands still between adjust and setRate, so 12'345'678'901 stays the reading
        // at the anchor whatever the rate.
        clock.setRate(rate);
        // Each of the two truncations loses under one nanosecond of its own scale.
        double tolerance = 1.0 / std::fabs(rate) + 1.0;
        for (int64_t offset : {int64_t(0), int64_t(1), int64_t(999), int64_t(-12'345),
                               int64_t(3'600'000'000'000), int64_t(-86'000'000'000'000)}) {
            int64_t m = master->time + offset;
            int64_t own = clock.convertFromMasterTime(m);
            // At rate 0.5, an offset of 999 gives 499.5, truncated to 499, which maps back to 998.
            // The error of 1 is within the tolerance of 1 / 0.5 + 1 = 3.
            EXPECT_LE(std::fabs(double(clock.convertToMasterTime(own) - m)), tolerance)
                << "master time " << m;
        }
        // The conversion is the map that now() uses.
        EXPECT_EQ(clock.convertFromMasterTime(master->time), clock.now());
    }
}

TEST(SynchronizableClock, ConversionsOutOfRangeSaturate) {
    Ref<ManualClock> master(new ManualClock(1'000'000'000));
    SynchronizableClock clock(master);
    // A rate above 1 is needed to push this direction out of range: the distance from the anchor
    // is multiplied by 4, and the result must stop at the limit instead of wrapping.
    clock.setRate(4.0);
    EXPECT_EQ(clock.convertFromMasterTime(int64Max), int64Max);
    EXPECT_EQ(clock.convertFromMasterTime(int64Min), int64Min);
    // The way back divides by the rate, so here it takes a rate below 1 to overflow: dividing by
    // 0.25 again multiplies by 4.
    clock.setRate(0.25);
    EXPECT_EQ(clock.convertToMasterTime(int64Max), int64Max);
    EXPECT_EQ(clock.convertToMasterTime(int64Min), int64Min);
}

// The clock reads 0 when its master is at 1'000, so without an adjustment the master's target is
// 1'000 + target / rate. For rate 2 and target 500 that is 1'250.
TEST(SynchronizableClock, WaitAsksTheMasterForTheMatchingTime) {
    struct Case {
        const char* what;
        double rate;
        int64_t adjustTo; // -1: no adjustment
        int64_t target;
        long long masterTarget;
    } cases[] = {
        {"rate 1", 1.0, -1, 500, 1'500},
        {"rate 2 reaches the time in half the master time", 2.0, -1, 500, 1'250},
        {"rate 0.5", 0.5, -1, 500, 2'000},
        {"after adjust", 1.0, 5'000'000'000, 5'000'000'100, 1'100},
        {"a time already passed", 1.0, -1, -300, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ref<ManualClock> master(new ManualClock(1'000));
        SynchronizableClock clock(master);
        if (c.adjustTo >= 0)
            clock.adjust(c.adjustTo);
        clock.setRate(c.rate);
        clock.wait(c.target);
        // Exactly one request must reach the master, even for a time already passed: target -300
        // is handed on as 700, and the master decides what to do with it.
        EXPECT_EQ(master->waits, std::vector<long long>{c.masterTarget});
    }
}

TEST(SynchronizableClock, WaitOverTheMonotonicProcessClock) {
    testing::ensureClocksRegistered();
    FakeMonotonicClock monotonic;
    FakeSleeps sleeps;
    // Sleeping moves the fake clock, so the reading after the wait can show that the requested
    // time was reached.
    sleeps.advanceClock = true;
    SynchronizableClock clock(Clock::get(ClockId::Monotonic));
    EXPECT_EQ(clock.now(), 0);

    clock.wait(-1);
    // The clock reads 0 at this point, so a target equal to the current time counts as passed too.
    clock.wait(0);
    EXPECT_TRUE(sleeps.nanosleepRequests.empty()) << "times passed need no sleep";

    // At rate 2, 1'000 ns of this clock take 500 ns of the master, which is the sleep expected
    // below.
    clock.setRate(2.0);
    clock.wait(1'000);
    ASSERT_EQ(sleeps.nanosleepRequests.size(), 1u);
    EXPECT_EQ(sleeps.nanosleepRequests[0].tv_sec, 0);
    EXPECT_EQ(sleeps.nanosleepRequests[0].tv_nsec, 500);
    EXPECT_EQ(clock.now(), 1'000);
}

TEST(SynchronizableClock, RefusesWhatItCannotFollow) {
    Ref<ManualClock> master(new ManualClock(50));
    Ref<SynchronizableClock> clock(new SynchronizableClock(master));
    // Moves the reading to 100 before the bad rates are tried, so a refused call that still
    // disturbed the anchor or timebase would be noticed.
    master->advance(100);
    test::LogCapture capture(LogLevel::WARNING);
    // None of these gives a map that can be inverted. Each is refused with one warning, and the
    // rate stays 1.
    for (double rate : {0.0, -0.0, std::nan(""), double(INFINITY), -double(INFINITY)}) {
        clock->setRate(rate);
        EXPECT_EQ(clock->getRate(), 1.0) << rate;
    }
    EXPECT_EQ(capture.entriesAt(LogLevel::WARNING).size(), 5u);
    EXPECT_EQ(clock->now(), 100);

    // A null master is refused once a real one is set, though the constructor accepts null.
    clock->setMaster(nullptr);
    EXPECT_EQ(clock->getMaster(), master.get());

    // Masters whose readings would lead back here: each reading would spin on the lock forever.
    clock->setMaster(clock.get());
    Ref<SynchronizableClock> follower(new SynchronizableClock(clock));
    // A chain of two followers, so the check has to walk through all the masters and not stop at
    // the first.
    Ref<SynchronizableClock> further(new SynchronizableClock(follower));
    clock->setMaster(follower.get());
    clock->setMaster(further.get());
    EXPECT_EQ(clock->getMaster(), master.get());
    // The five rates, the null master, the clock itself and the two followers make nine warnings.
    EXPECT_EQ(capture.entriesAt(LogLevel::WARNING).size(), 9u);
    // It was created while the clock below it read 100 and nothing has moved since, so it starts
    // from 0 on its own scale.
    EXPECT_EQ(further->now(), 0);
    master->advance(1);
    EXPECT_EQ(further->now(), 1);
}

TEST(SynchronizableClock, WithoutAMasterUntilOneIsGiven) {
    // The capture has to exist before the clock, because the constructor itself logs the warning
    // counted below.
    test::LogCapture capture(LogLevel::WARNING);
    SynchronizableClock clock(nullptr);
    EXPECT_EQ(capture.entriesAt(LogLevel::WARNING).size(), 1u);
    EXPECT_EQ(clock.getMaster(), nullptr);
    EXPECT_EQ(clock.now(), Clock::invalidTime);
    clock.wait(1'000); // nothing to wait on: returns
    // Rate and timebase are kept even though there is no master to anchor them to; they take
    // effect when one arrives.
    clock.setRate(2.0);
    clock.adjust(40);
    EXPECT_EQ(clock.now(), Clock::invalidTime);

    Ref<ManualClock> master(new ManualClock(9'000));
    clock.setMaster(master.get());
    EXPECT_EQ(clock.now(), 40) << "starts from its timebase";
    master->advance(10);
    // The rate of 2 set earlier applies now: 40 + 10 * 2.
    EXPECT_EQ(clock.now(), 60);
}

TEST(SynchronizableClock, MasterThatThrowsChangesNothing) {
    Ref<ManualClock> master(new ManualClock(1'000));
    Ref<ManualClock> other(new ManualClock(-5));
    SynchronizableClock clock(master);
    master->advance(10);

    master->throwOnRead = true;
    EXPECT_THROW(clock.now(), std::runtime_error);
    EXPECT_THROW(clock.setRate(2.0), std::runtime_error);
    EXPECT_THROW(clock.adjust(7), std::runtime_error);
    // The failure comes from the old master, which is read to find the current time before the
    // switch.
    EXPECT_THROW(clock.setMaster(other.get()), std::runtime_error);
    master->throwOnRead = false;
    other->throwOnRead = true;
    // Now the old master can be read and the new one throws, so no state may change until both
    // readings have succeeded.
    EXPECT_THROW(clock.setMaster(other.get()), std::runtime_error);
    other->throwOnRead = false;

    // The lock was released each time and nothing moved.
    EXPECT_EQ(clock.getRate(), 1.0);
    EXPECT_EQ(clock.getMaster(), master.get());
    EXPECT_EQ(clock.now(), 10);
    // The failed switches must not keep a reference to the refused master.
    EXPECT_EQ(other->refCount(), 1);
}

TEST(SynchronizableClock, ConcurrentReadersNeverSeeTimeGoBack) {
    Ref<TickingClock> a(new TickingClock(1'000'000'000, 3));
    // The masters start about 7'001 s apart, so a reading that combined one master's time with the
    // other's anchor would be far off.
    Ref<TickingClock> b(new TickingClock(-7'000'000'000'000, 5));
    SynchronizableClock clock(a);
    std::atomic<bool> stop{false};
    std::atomic<int> backwards{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            int64_t last = clock.now();
            // Relaxed order is enough, since the flag only ends the loop and passes no other data.
            while (!stop.load(std::memory_order_relaxed)) {
                int64_t reading = clock.now();
                // Equal readings are allowed: at slow rates, truncation can give the same
                // nanosecond twice.
                if (reading < last)
                    ++backwards;
                last = reading;
            }
        });
    }
    const double rates[] = {2.0, 0.5, 1.0, 1.25, 0.8, 3.0};
    for (int i = 0; i < 3000; ++i) {
        clock.setRate(rates[i % 6]);
        // Starts with b and alternates, so every round really changes the master while the readers
        // run.
        clock.setMaster(i % 2 ? a.get() : b.get());
        clock.getRate();
    }
    // Must come before the joins, or they would wait forever; the joins in turn must finish before
    // the locals captured by reference go away.
    stop = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(backwards.load(), 0);
    // A clock that stood still would also pass the check above, so this shows that time moved on.
    EXPECT_GT(clock.now(), 0);
}

} // namespace
} // namespace tessarine

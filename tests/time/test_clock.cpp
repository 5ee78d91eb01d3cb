// The process clocks, their registration and the POSIX clock's reading and waiting, driven
// through the fake system clock and sleeps so that results are exact.
#include "glimvane/core/typeinfo.h"
#include "glimvane/time/clock.h"
#include "glimvane/time/synchronizable_clock.h"
#include "manual_clock.h"
#include "support/log_capture.h"
#include "system_clock_fake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>

namespace tessarine {
namespace {

using testing::FakeMonotonicClock;
using testing::FakeSleeps;
using testing::ManualClock;
using testing::sameRequests;

// The value these tests expect where there is no reading, such as from an unregistered clock.
constexpr int64_t invalid = std::numeric_limits<int64_t>::min();

int64_t wallNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Defined first in the program: gtest runs it before anything registers the clocks.
TEST(ProcessClock, NoClocksBeforeRegistration) {
    // Registration outlasts a single test, so under another test order or a repeated run this
    // state is gone and the test is skipped.
    if (Clock::get(ClockId::Monotonic))
        GTEST_SKIP() << "the clocks were registered earlier in this process";
    for (ClockId id : {ClockId::Realtime, ClockId::Monotonic}) {
        EXPECT_EQ(Clock::get(id), nullptr);
        EXPECT_EQ(Clock::now(id), invalid);
        // A new recorder for each identifier, so an empty list speaks for this wait alone.
        FakeSleeps sleeps;
        Clock::wait(id, 1'000'000'000);
        EXPECT_TRUE(sleeps.nanosleepRequests.empty());
    }
}

TEST(ProcessClock, CountsFromRegistration) {
    if (Clock::get(ClockId::Monotonic))
        GTEST_SKIP() << "the clocks were registered earlier in this process";
    if (!TypeInfo::get("Object"))
        Object::registerType();

    // The fake starts from the real reading, so that later tests on the real clock find the
    // scale where it belongs.
    timespec real{};
    // Must come before the fake is built: from then on this thread's CLOCK_MONOTONIC calls read
    // the fake instead.
    clock_gettime(CLOCK_MONOTONIC, &real);
    FakeMonotonicClock monotonic;
    monotonic.now = int64_t(real.tv_sec) * 1'000'000'000 + real.tv_nsec;
    // The exact moment of registration is unknown, so wall readings on both sides bracket it. With
    // registration between 100 and 103 and the clock read between 110 and 112, the result must lie
    // between 110 - 103 = 7 and 112 - 100 = 12.
    int64_t wallBefore = wallNanos();
    registerTime();
    int64_t wallAfter = wallNanos();

    // Exactly zero is possible because the fake stands still while the clocks are being
    // registered.
    EXPECT_EQ(Clock::now(ClockId::Monotonic), 0);
    monotonic.now += 1234;
    EXPECT_EQ(Clock::now(ClockId::Monotonic), 1234);

    // The real-time clock counts wall time since registration.
    int64_t readBefore = wallNanos();
    int64_t realtime = Clock::now(ClockId::Realtime);
    int64_t readAfter = wallNanos();
    EXPECT_GE(realtime, readBefore - wallAfter);
    EXPECT_LE(realtime, readAfter - wallBefore);
}

TEST(ProcessClock, RegistersTheClockTypeOnly) {
    testing::ensureClocksRegistered();
    const TypeInfo* type = TypeInfo::get("Clock");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->getIndex(), std::type_index(typeid(Clock)));
    ASSERT_NE(type->getBase(), nullptr);
    EXPECT_EQ(type->getBase()->getName(), "Object");
    // The concrete clocks are not registered, so they have no description of their own.
    EXPECT_EQ(Clock::get(ClockId::Monotonic)->getTypeInfo(), nullptr);
    SynchronizableClock synchronizable(Clock::get(ClockId::Monotonic));
    EXPECT_EQ(synchronizable.getTypeInfo(), nullptr);
}

TEST(ProcessClock, SelectedByIdentifier) {
    testing::ensureClocksRegistered();
    struct Case {
        ClockId id;
        bool exists;
    } cases[] = {
        {ClockId::Realtime, true},
        {ClockId::Monotonic, true},
        {ClockId(2), false},
        {ClockId(-1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.id));
        Clock* clock = Clock::get(c.id);
        EXPECT_EQ(clock != nullptr, c.exists);
        int64_t reading = Clock::now(c.id);
        if (c.exists) {
            EXPECT_GE(reading, 0);
        } else {
            EXPECT_EQ(reading, invalid);
            FakeSleeps sleeps;
            // Even the farthest target must produce no sleep request, since there is no clock to
            // wait on.
            Clock::wait(c.id, std::numeric_limits<int64_t>::max());
            EXPECT_TRUE(sleeps.nanosleepRequests.empty());
        }
    }
    EXPECT_NE(Clock::get(ClockId::Realtime), Clock::get(ClockId::Monotonic));
}

TEST(ProcessClock, AnotherRegistrationKeepsTheClocksAndTheirScale) {
    testing::ensureClocksRegistered();
    test::LogCapture capture(LogLevel::ERROR); // the type itself is refused a second time
    // A frozen clock makes the readings before and after comparable to the nanosecond; a scale
    // restarted by the second call would show up as a different value.
    FakeMonotonicClock monotonic;
    Clock* realtime = Clock::get(ClockId::Realtime);
    Clock* steady = Clock::get(ClockId::Monotonic);
    int32_t references = steady->refCount();
    int64_t before = Clock::now(ClockId::Monotonic);

    registerTime();

    EXPECT_EQ(Clock::get(ClockId::Realtime), realtime);
    EXPECT_EQ(Clock::get(ClockId::Monotonic), steady);
    // An unchanged count shows that the repeated call left no extra reference on the clock it
    // kept.
    EXPECT_EQ(steady->refCount(), references);
    EXPECT_EQ(Clock::now(ClockId::Monotonic), before);
}

TEST(ProcessClock, FailedSystemReadingRepeatsTheLastReading) {
    testing::ensureClocksRegistered();
    FakeMonotonicClock monotonic;
    monotonic.now = 9'000'000'000'000;
    int64_t reading = Clock::now(ClockId::Monotonic);
    monotonic.fail = true;
    // Time goes on while the system call fails. The failed readings must not show it, but the
    // first good one must include all 5,000 ns.
    monotonic.now += 5'000;
    EXPECT_EQ(Clock::now(ClockId::Monotonic), reading);
    EXPECT_EQ(Clock::now(ClockId::Monotonic), reading);
    monotonic.fail = false;
    EXPECT_EQ(Clock::now(ClockId::Monotonic), reading + 5'000);
}

TEST(ProcessClock, WaitSleepsUntilTheTargetIsReached) {
    testing::ensureClocksRegistered();
    auto ts = [](time_t s, long ns) { return timespec{s, ns}; };
    struct Case {
        const char* what;
        int64_t target; // relative to the reading at the start
        // Results for successive nanosleep calls. In the twice interrupted case the sleeps cover
        // 999,999,996, then 750,000,005, then 250,000,000 ns, which add up to the target of
        // 2,000,000,001.
        std::vector<FakeSleeps::Result> script;
        // An interruption is followed by a request for the time left over, any other error by one
        // computed from the clock. So {9, 9} reported with EINVAL is ignored and the full 3 s are
        // asked for again. In the last case 600 of 1,000 ns are slept, the EINVAL adds nothing,
        // and the clock still shows 400 to go.
        std::vector<timespec> expected;
    } cases[] = {
        {"target passed", -5, {}, {}},
        {"target now", 0, {}, {}},
        {"1 ns ahead", 1, {}, {ts(0, 1)}},
        {"1.5 s ahead", 1'500'000'000, {}, {ts(1, 500'000'000)}},
        {"interrupted twice sleeps the remaining times", 2'000'000'001,
         {{EINTR, ts(1, 5)}, {EINTR, ts(0, 250'000'000)}},
         {ts(2, 1), ts(1, 5), ts(0, 250'000'000)}},
        {"other failure reads the clock and sleeps again", 3'000'000'000,
         {{EINVAL, ts(9, 9)}},
         {ts(3, 0), ts(3, 0)}},
        {"short interrupted sleep continues after reading the clock", 1'000,
         {{EINTR, ts(0, 400)}, {EINVAL, ts(0, 0)}},
         {ts(0, 1'000), ts(0, 400), ts(0, 400)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeMonotonicClock monotonic;
        FakeSleeps sleeps;
        sleeps.script = c.script;
        // Without this the fake clock would stay at the start, and neither a reading between
        // sleeps nor the final check could see the time slept.
        sleeps.advanceClock = true;
        int64_t start = Clock::now(ClockId::Monotonic);
        Clock::wait(ClockId::Monotonic, start + c.target);
        EXPECT_TRUE(sameRequests(sleeps.nanosleepRequests, c.expected));
        // A target in the past leaves the clock alone: for -5 the reading is still the start,
        // hence the maximum with 0.
        EXPECT_EQ(Clock::now(ClockId::Monotonic), start + std::max<int64_t>(c.target, 0));
    }
}

TEST(ProcessClock, WaitReallyBlocksUntilTheTarget) {
    testing::ensureClocksRegistered();
    // No fakes here, so the calls pass through to the system and the test takes about 2 ms. Only
    // the lower bound is checked, because a real sleep may run longer.
    int64_t target = Clock::now(ClockId::Monotonic) + 2'000'000;
    Clock::wait(ClockId::Monotonic, target);
    EXPECT_GE(Clock::now(ClockId::Monotonic), target);
}

TEST(Clock, DefaultsOfTheBase) {
    ManualClock clock;
    DataTime date;
    // A marker value: it must survive the call, which shows that the refusing default does not
    // write to its output.
    long long time = 42;
    EXPECT_EQ(clock.resolution(), invalid);
    // The qualified call bypasses the override in ManualClock and reaches the base's own version.
    EXPECT_EQ(clock.Clock::getName(), "clock");
    EXPECT_FALSE(clock.datetime(date, &time));
    EXPECT_EQ(time, 42);
}

} // namespace
} // namespace tessarine

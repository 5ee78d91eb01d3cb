/*
 * Exercises a shared store of named text values, the signal it raises on changes, and the
 * library's one-time initialisation. The value tests write through setGlobal and read back as
 * text, integer or double, covering the fallbacks for absent or unparsable entries. The signal
 * tests reach into the store through p_globals and wait on its condition variable under its own
 * lock, so that a change made on another thread cannot slip past before the wait begins. Since the
 * store outlives each test, it is emptied around them.
 */
#include "glimvane/util/globals.h"
#include "glimvane/util/libglim.h"
#include "glimvane/util/log.h"
#include "support/log_capture.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tessarine {
namespace {

// The integer view returns this for an absent name or text it cannot convert. Text holding the
// smallest 64-bit integer gives the same result, so the return value alone cannot tell those cases
// apart.
constexpr int64_t kNoInt = std::numeric_limits<int64_t>::min();

// Empties the store on both sides of each test, so neither leftovers from earlier tests nor this
// test's own entries affect a result.
class GlobalsTest : public ::testing::Test {
protected:
    void SetUp() override { initGlobals(); }
    void TearDown() override { initGlobals(); }
};

TEST_F(GlobalsTest, TextValues) {
    EXPECT_FALSE(isGlobal_("name"));
    setGlobal("name", std::string("first"));
    EXPECT_TRUE(isGlobal_("name"));
    EXPECT_EQ(getGlobal("name"), "first");
    setGlobal("name", std::string("second"));
    EXPECT_EQ(getGlobal("name"), "second");

    // Empty names and values are ordinary globals.
    setGlobal("", std::string(""));
    EXPECT_TRUE(isGlobal_(""));
    EXPECT_EQ(getGlobal(""), "");

    // The result tells whether an entry was there to remove, so repeating the call gives false.
    EXPECT_TRUE(removeGlobal("name"));
    EXPECT_FALSE(removeGlobal("name"));
    EXPECT_FALSE(isGlobal_("name"));
}

TEST_F(GlobalsTest, GetOfAnAbsentNameThrows) {
    try {
        getGlobal("absent");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "No such global");
    }
}

TEST_F(GlobalsTest, IntegerView) {
    // Leading blanks are skipped and conversion stops at the first character that is not a decimal
    // digit: " 42 xyz" gives 42, and "0x10" gives 0 because it stops at the x.
    struct Case {
        const char* text;
        int64_t expected;
    } cases[] = {
        {"-5", -5},
        {" 42 xyz", 42},
        {"12abc", 12},
        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", kNoInt},
        {"9223372036854775808", kNoInt}, // out of range
        {"abc", kNoInt},
        {"", kNoInt},
        {"   ", kNoInt},
        {"0x10", 0},
    };
    for (const Case& c : cases) {
        setGlobal("n", std::string(c.text));
        EXPECT_EQ(getGlobalInt("n"), c.expected) << '"' << c.text << '"';
    }
    EXPECT_EQ(getGlobalInt("absent"), kNoInt);
}

TEST_F(GlobalsTest, DoubleView) {
    // Text with no leading number falls back to 1.0, as does an absent name, while "0" is a real
    // number and stays 0.0.
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"2.5", 2.5}, {"-1e3", -1000.0}, {" 7 apples", 7.0}, {"", 1.0}, {"abc", 1.0}, {"0", 0.0},
    };
    for (const Case& c : cases) {
        setGlobal("d", std::string(c.text));
        EXPECT_EQ(getGlobalDouble("d"), c.expected) << '"' << c.text << '"';
    }
    EXPECT_EQ(getGlobalDouble("absent"), 1.0);
}

TEST_F(GlobalsTest, IntegersAreStoredAsDecimalText) {
    // The smallest value is included because it has no positive counterpart in 64 bits, so a
    // conversion that negated it first would overflow.
    const std::pair<int64_t, const char*> cases[] = {
        {-17, "-17"}, {0, "0"}, {1234567, "1234567"}, {kNoInt, "-9223372036854775808"}};
    for (const auto& [value, text] : cases) {
        setGlobal("i", value);
        EXPECT_EQ(getGlobal("i"), text);
    }
}

TEST_F(GlobalsTest, GetGlobalsCopiesInByteOrder) {
    setGlobal("a", std::string("1"));
    setGlobal("B", std::string("2"));
    setGlobal("_", std::string("3"));
    std::map<std::string, std::string> all = getGlobals();
    std::vector<std::string> names;
    for (const auto& [name, value] : all)
        names.push_back(name);
    // Order follows the character codes, 'B' (66), '_' (95), 'a' (97), not the alphabet or the
    // order of insertion.
    EXPECT_EQ(names, (std::vector<std::string>{"B", "_", "a"}));

    // The map is the caller's own copy, so editing it leaves the store as it was.
    all["a"] = "changed";
    EXPECT_EQ(getGlobal("a"), "1");

    EXPECT_TRUE(initGlobals());
    EXPECT_TRUE(getGlobals().empty());
}

// Waits on the store's signal directly with the store lock held, so the waiter is surely
// waiting before `change` (run on another thread, which needs the lock) can act.
bool changeWakesAWaiter(const std::function<void()>& change, std::chrono::milliseconds patience) {
    GlobalsStore& store = p_globals();
    std::unique_lock lock(store.lock);
    std::thread changer(change);
    bool woken = store.changed.wait_for(lock, patience) == std::cv_status::no_timeout;
    // The wait returns holding the lock again, even after a timeout. It must be released before
    // the join, or a changer still needing it would never finish.
    lock.unlock();
    changer.join();
    return woken;
}

TEST_F(GlobalsTest, EveryChangeSignalsAndOthersDoNot) {
    using namespace std::chrono_literals;
    // Gives the removal case an entry to remove. That case must also stay ahead of the initGlobals
    // case, which empties the store.
    setGlobal("present", std::string("x"));
    struct Case {
        const char* what;
        std::function<void()> change;
        bool signals;
    } cases[] = {
        {"setGlobal text", [] { setGlobal("t", std::string("v")); }, true},
        {"setGlobal integer", [] { setGlobal("t", int64_t(3)); }, true},
        {"setGlobal same value", [] { setGlobal("t", int64_t(3)); }, true},
        {"removeGlobal present", [] { removeGlobal("present"); }, true},
        {"initGlobals", [] { initGlobals(); }, true},
        // The negative cases wait out their patience; keep it short.
        {"removeGlobal absent", [] { removeGlobal("absent"); }, false},
        {"reads", [] { getGlobals(); isGlobal_("t"); getGlobalInt("t"); }, false},
    };
    // A case that signals ends its wait as soon as it is woken, so its long limit costs time only
    // on failure.
    for (const Case& c : cases)
        EXPECT_EQ(changeWakesAWaiter(
                      c.change,
                      c.signals ? std::chrono::milliseconds(tessarine::testing::patienceMs(10000))
                                : std::chrono::milliseconds(150)),
                  c.signals)
            << c.what;
}

TEST_F(GlobalsTest, OneChangeWakesEveryWaiter) {
    using namespace std::chrono_literals;
    constexpr int kWaiters = 4;
    GlobalsStore& store = p_globals();
    int waiting = 0;
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i)
        waiters.emplace_back([&] {
            std::unique_lock lock(store.lock);
            ++waiting; // counted under the lock that the wait releases
            if (store.changed.wait_for(
                    lock, std::chrono::milliseconds(tessarine::testing::patienceMs(10000))) ==
                std::cv_status::no_timeout)
                ++woken;
        });
    for (;;) {
        // Seeing the full count while holding this lock proves that every waiter has released it
        // by entering its wait, so the single change below cannot come too early for one of them.
        std::unique_lock lock(store.lock);
        if (waiting == kWaiters)
            break;
        // Let go before yielding, so that waiters yet to start can take the lock and be counted.
        lock.unlock();
        std::this_thread::yield();
    }
    initGlobals(); // one change
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(woken, kWaiters);
}

TEST_F(GlobalsTest, WaitGlobalChangeReturnsAfterAChange) {
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        waitGlobalChange();
        returned = true;
    });
    // The waiter may not be waiting yet: keep changing until it returns.
    for (int i = 0; !returned; ++i) {
        setGlobal("tick", int64_t(i));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    waiter.join();
    EXPECT_TRUE(returned);
}

TEST(InitLibglim, ConcurrentCallsInitialiseOnce) {
    // A marker whose disappearance shows that initialisation emptied the store.
    setGlobal("survivor", std::string("x"));
    int twice = 0;
    {
        test::LogCapture capture(LogLevel::INFO);
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back(init_libglim);
        for (auto& thread : threads)
            thread.join();
        // A ninth call, made after the eight threads have finished, so it is a repeat whichever
        // thread came first.
        init_libglim();
        for (const LogEntry& entry : capture.entriesAt(LogLevel::INFO))
            twice += entry.message == "init_libglim() called twice" && entry.object.empty();
    }

    // In a fresh process one call initialised (emptying the store) and eight logged; if an
    // earlier test in this process initialised already, all nine logged and the store stayed.
    if (twice == 8)
        EXPECT_FALSE(isGlobal_("survivor"));
    else {
        EXPECT_EQ(twice, 9);
        EXPECT_TRUE(isGlobal_("survivor"));
    }
    // This test has no fixture to clean up after it, so the marker is cleared here.
    initGlobals();
}

TEST(InitLibglim, FfmpegMutexIsUsable) {
    std::lock_guard guard(ffmpeg_mutex);
    bool free = true;
    // Tried from a second thread because the first already owns the mutex. The flag starts true,
    // so only a refused attempt can make it false.
    std::thread other([&] { free = ffmpeg_mutex.try_lock(); });
    other.join();
    EXPECT_FALSE(free);
}

} // namespace
} // namespace tessarine

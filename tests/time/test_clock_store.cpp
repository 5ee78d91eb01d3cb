// The clock store: entries by name, its warnings, iteration and concurrent use.
#include "glimvane/time/clock_store.h"
#include "glimvane/time/synchronizable_clock.h"
#include "manual_clock.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <thread>

namespace tessarine {
namespace {

using testing::ManualClock;

// Reduces the store to plain pointers so that whole maps can be compared. The references in the
// copy from getAll are gone on return, so the pointers are valid only while the store or the
// caller still holds the clocks.
std::map<std::string, Clock*> contents(const ClockStore& store) {
    std::map<std::string, Clock*> result;
    for (const auto& [name, clock] : store.getAll())
        result[name] = clock.get();
    return result;
}

TEST(ClockStore, AddAndRemoveByName) {
    enum Op { Add, Remove };
    // Clocks 0 and 2 share the name "a".
    struct Step {
        Op op;
        int clock; // -1: null
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        // Maps each name to the index of the clock expected under it. The index tells clock 0 from
        // clock 2, which the name "a" alone could not.
        std::map<std::string, int> expected;
        std::vector<std::string> warnings;
        const char* warningFunction;
    } cases[] = {
        {"adds", {{Add, 0}, {Add, 1}}, {{"a", 0}, {"b", 1}}, {}, nullptr},
        {"null add warns", {{Add, -1}}, {}, {"Trying to add null clock"}, "add"},
        {"null remove is silent", {{Remove, -1}}, {}, {}, nullptr},
        {"same clock twice keeps one entry",
         {{Add, 0}, {Add, 0}},
         {{"a", 0}},
         {"Trying to add same clock twice"},
         "add"},
        {"another clock of that name keeps the first",
         {{Add, 0}, {Add, 2}},
         {{"a", 0}},
         {"Trying to add same clock twice"},
         "add"},
        {"remove drops the entry of that name whichever clock it holds",
         {{Add, 0}, {Add, 1}, {Remove, 2}},
         {{"b", 1}},
         {},
         nullptr},
        {"remove of an unknown name warns",
         {{Add, 0}, {Remove, 1}},
         {{"a", 0}},
         {"Trying to remove unknown clock"},
         "remove"},
        {"removed name can be added again",
         {{Add, 0}, {Remove, 0}, {Add, 2}},
         {{"a", 2}},
         {},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so every clock starts with the single reference held by this
        // array.
        Ref<ManualClock> clocks[] = {new ManualClock(0, "a"), new ManualClock(0, "b"),
                                     new ManualClock(0, "a")};
        // Opened outside the store's block, so a warning from the store's destructor would be
        // captured too and break the comparison below.
        test::LogCapture capture(LogLevel::WARNING);
        {
            ClockStore store;
            for (const Step& step : c.steps) {
                Clock* clock = step.clock < 0 ? nullptr : clocks[step.clock].get();
                if (step.op == Add)
                    store.add(clock);
                else
                    store.remove(clock);
            }
            std::map<std::string, Clock*> expected;
            for (const auto& [name, index] : c.expected)
                expected[name] = clocks[index].get();
            // Compares addresses as well as names: a second add that replaced clock 0 by clock 2
            // would fail here.
            EXPECT_EQ(contents(store), expected);
            for (const auto& [name, clock] : expected)
                EXPECT_EQ(store.find(name).get(), clock);
            // The store holds one reference per entry, besides ours.
            for (const Ref<ManualClock>& clock : clocks) {
                // The reference returned by find ends with this statement, so it does not inflate
                // the count checked next. A clock that merely shares a stored name, as clock 2
                // does with clock 0, compares unequal and must have a count of 1.
                bool stored = store.find(clock->name) == clock;
                EXPECT_EQ(clock->refCount(), stored ? 2 : 1);
            }
        }
        for (const Ref<ManualClock>& clock : clocks)
            EXPECT_EQ(clock->refCount(), 1) << "the store's destructor drops its references";

        // The whole list is compared, so cases without expected warnings also prove that nothing
        // was logged.
        EXPECT_EQ(capture.messages(), c.warnings);
        for (const LogEntry& entry : capture.entries()) {
            EXPECT_EQ(entry.level, LogLevel::WARNING);
            EXPECT_STREQ(entry.location.function, c.warningFunction);
            EXPECT_STREQ(entry.location.file, "clock_store.cpp");
        }
    }
}

TEST(ClockStore, HoldsOneOfTheLibrarysClocks) {
    testing::ensureClocksRegistered();
    // Every clock of the library is named "clock".
    SynchronizableClock synchronizable(Clock::get(ClockId::Monotonic));
    Clock* monotonic = Clock::get(ClockId::Monotonic);
    test::LogCapture capture(LogLevel::WARNING);
    ClockStore store;
    store.add(monotonic);
    // Refused because the name is taken, although it is a different clock.
    store.add(&synchronizable);
    EXPECT_EQ(capture.messages(), std::vector<std::string>{"Trying to add same clock twice"});
    EXPECT_EQ(store.find("clock").get(), monotonic);
    // Removal goes by name alone, so passing the clock that was refused takes out the monotonic
    // clock's entry and empties the store.
    store.remove(&synchronizable);
    EXPECT_TRUE(store.getAll().empty());
}

TEST(ClockStore, FindNextWalksEveryEntryOnce) {
    ClockStore store;
    // An empty name asks for the first entry, which an empty store does not have; the other names
    // are simply unknown.
    for (const char* name : {"", "x", "clock"}) {
        EXPECT_EQ(store.findNext(name), nullptr) << "empty store, name '" << name << "'";
        EXPECT_EQ(store.find(name), nullptr);
    }
    EXPECT_TRUE(store.getAll().empty());

    std::vector<Ref<ManualClock>> clocks;
    for (const char* name : {"one", "two", "three", "four", "five"}) {
        clocks.emplace_back(new ManualClock(0, name));
        store.add(clocks.back().get());
    }
    // A copy taken before the walk, used as the reference for its order.
    auto all = store.getAll();
    ASSERT_EQ(all.size(), clocks.size());

    std::vector<std::string> walked;
    // Each step passes on the name of the clock just visited, and null ends the walk. The loop's
    // reference keeps that clock alive while the next one is looked up.
    for (Ref<Clock> clock = store.findNext(""); clock; clock = store.findNext(clock->getName()))
        walked.push_back(clock->getName());
    std::vector<std::string> order;
    for (const auto& entry : all)
        order.push_back(entry.first);
    EXPECT_EQ(walked, order) << "the walk follows the order of getAll";
    EXPECT_EQ(std::set<std::string>(walked.begin(), walked.end()).size(), clocks.size());

    // Null has two meanings for findNext: the name was the last entry, or it is not in the store
    // at all.
    EXPECT_EQ(store.findNext(order.back()), nullptr);
    EXPECT_EQ(store.findNext("six"), nullptr);
    EXPECT_EQ(store.find("six"), nullptr);
    EXPECT_EQ(store.find("One"), nullptr) << "names match exactly";
}

TEST(ClockStore, ConcurrentUse) {
    constexpr int threadCount = 6;
    constexpr int perThread = 60;
    ClockStore store;
    Ref<ManualClock> shared(new ManualClock(0, "shared"));
    // Each name holds its thread's number and only that thread adds or removes the clock, so the
    // outcome for it does not depend on how the threads interleave.
    std::vector<std::vector<Ref<ManualClock>>> owned(threadCount);
    for (int t = 0; t < threadCount; ++t)
        for (int k = 0; k < perThread; ++k)
            owned[t].emplace_back(
                new ManualClock(0, "t" + std::to_string(t) + "-" + std::to_string(k)));

    test::LogCapture capture(LogLevel::WARNING);
    std::vector<std::thread> threads;
    // The workers only count, and the main thread does the asserting once they are joined.
    std::atomic<int> mismatches{0};
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            // All six threads offer the same clock: one add succeeds and the other five each log a
            // warning.
            store.add(shared.get());
            for (const auto& clock : owned[t]) {
                store.add(clock.get());
                // Must hold at once, since no other thread touches this name.
                if (store.find(clock->name) != clock)
                    ++mismatches;
            }
            // Walk and copy while the others change the store.
            for (Ref<Clock> c = store.findNext(""); c; c = store.findNext(c->getName())) {
            }
            // Iterates over a copy, so changes by the other threads cannot disturb the loop.
            for (const auto& entry : store.getAll())
                if (entry.first != entry.second->getName())
                    ++mismatches;
            // Takes out k = 0, 2, ... 58, leaving 30 of the 60 clocks of each thread.
            for (int k = 0; k < perThread; k += 2)
                store.remove(owned[t][k].get());
        });
    }
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(mismatches.load(), 0);
    std::map<std::string, Clock*> expected{{"shared", shared.get()}};
    for (int t = 0; t < threadCount; ++t)
        for (int k = 1; k < perThread; k += 2)
            expected[owned[t][k]->name] = owned[t][k].get();
    EXPECT_EQ(contents(store), expected);
    // One reference here and one in the store; the five refused adds must not leave any behind.
    EXPECT_EQ(shared->refCount(), 2);
    for (int t = 0; t < threadCount; ++t)
        for (int k = 0; k < perThread; ++k)
            EXPECT_EQ(owned[t][k]->refCount(), k % 2 ? 2 : 1);
    // The messages are identical, so the order in which the threads logged them does not matter.
    EXPECT_EQ(capture.messages(),
              std::vector<std::string>(threadCount - 1, "Trying to add same clock twice"));

    // A full walk of the settled store visits each entry once.
    size_t visited = 0;
    // The count is checked only now because a walk during the changes may stop early: findNext
    // returns null once the current name has been removed. Here 6 * 30 + 1 = 181 entries are
    // expected.
    for (Ref<Clock> c = store.findNext(""); c; c = store.findNext(c->getName()))
        ++visited;
    EXPECT_EQ(visited, expected.size());
}

} // namespace
} // namespace tessarine

/*
 * Exercises the queue of a Filewatch: events put in with notify() come out of poll() in order, and
 * a poll on an empty queue blocks until an event, its time-out or the watch's destruction. The
 * events are made by the tests themselves, as the path operations are expected just to log and
 * return fixed results. Tests that need a blocked consumer first wait until waitingConsumers()
 * reports it, then notify or destroy. Upper time limits are generous but well below the long poll
 * time-outs, so a wake-up can be told from an expiry even on a slow machine.
 */
#include "glimvane/filesystem/filewatch.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tessarine {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Lets a test see when consumers are parked inside poll().
class ProbedFilewatch : public Filewatch {
public:
    using Filewatch::waitingConsumers;
};

// Spins until count consumers wait in poll(); false if that never happens.
bool waitForConsumers(const ProbedFilewatch& watch, std::size_t count) {
    const auto giveUp = Clock::now() + std::chrono::seconds(20);
    // Compares for equality, so count has to be the number of all consumers that will be waiting,
    // not a minimum.
    while (watch.waitingConsumers() != count) {
        if (Clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(milliseconds(1));
    }
    return true;
}

// The cast drops the fraction, so 1.9 ms counts as 1. A lower bound checked with this is therefore
// met just when the full time has passed.
long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
}

TEST(FilewatchEventType, NamesAsWritten) {
    const struct {
        int value;
        const char* name;
    } cases[] = {
        {0, "FILE_CREATED"},  {1, "FILE_MOVED_FROM"}, {2, "FILE_MOVED_TO"}, {3, "FILE_REMOVED"},
        {4, "FILE_MODIFIED"}, {5, "<unknown>"},       {-1, "<unknown>"},
    };
    // 5 and -1 lie directly outside the named values and must give the fallback text.
    for (const auto& c : cases)
        EXPECT_STREQ(toStr(static_cast<FilewatchEventType>(c.value)), c.name) << c.value;
}

TEST(Filewatch, WatchOperationsOnlyLogAndGiveFixedResults) {
    Filewatch watch;
    test::LogCapture capture(LogLevel::INFO);
    EXPECT_TRUE(watch.addPath("/media"));
    EXPECT_FALSE(watch.isWatching("/media"));
    EXPECT_FALSE(watch.removePath("/media"));
    EXPECT_TRUE(watch.addPathUnlocked("/other"));
    // Neither isWatching() nor addPathUnlocked() may add a message. The assertion also guards the
    // two indexed reads below.
    ASSERT_EQ(capture.messages(), (std::vector<std::string>{"Watching /media", "Unwatching /media"}));
    EXPECT_EQ(capture.entries()[0].level, LogLevel::INFO);
    EXPECT_EQ(capture.entries()[1].level, LogLevel::INFO);
}

TEST(Filewatch, PollOfEmptyQueueWaitsForItsTimeout) {
    const unsigned int timeouts[] = {0, 1, 200};
    Filewatch watch;
    for (unsigned int timeoutMs : timeouts) {
        // Filled with recognisable values, so that a poll which times out and still writes to the
        // event is noticed.
        FilewatchEvent event{FilewatchEventType::FILE_MODIFIED, "untouched"};
        const auto start = Clock::now();
        EXPECT_FALSE(watch.poll(&event, timeoutMs)) << timeoutMs;
        EXPECT_GE(msSince(start), timeoutMs);
        EXPECT_EQ(event.path, "untouched");
        EXPECT_EQ(event.type, FilewatchEventType::FILE_MODIFIED);
    }
}

TEST(Filewatch, EventsComeOutOnceInTheOrderNotified) {
    // The last sequence repeats an event and includes an empty path: the queue must neither merge
    // equal events nor drop odd ones.
    const std::vector<std::vector<FilewatchEvent>> sequences = {
        {{FilewatchEventType::FILE_REMOVED, "/media/a.mov"}},
        {{FilewatchEventType::FILE_CREATED, "/media/A"}, {FilewatchEventType::FILE_CREATED, "/media/B"}},
        {{FilewatchEventType::FILE_MOVED_FROM, "/media/old.mov"},
         {FilewatchEventType::FILE_MOVED_TO, "/media/new.mov"},
         {FilewatchEventType::FILE_MODIFIED, "/media/new.mov"},
         {FilewatchEventType::FILE_REMOVED, ""},
         {FilewatchEventType::FILE_MOVED_TO, "/media/new.mov"}},
    };
    Filewatch watch;
    for (const auto& sequence : sequences) {
        for (const FilewatchEvent& event : sequence)
            watch.notify(event);
        for (const FilewatchEvent& expected : sequence) {
            FilewatchEvent got;
            // A time-out of 0 still has to deliver an event that is already queued.
            ASSERT_TRUE(watch.poll(&got, 0));
            EXPECT_EQ(got.type, expected.type);
            EXPECT_EQ(got.path, expected.path);
        }
        FilewatchEvent none;
        // The queue must be drained here, as the next sequence uses the same watch.
        EXPECT_FALSE(watch.poll(&none, 0));
    }
}

TEST(Filewatch, BlockedPollReturnsWhenAnotherThreadNotifies) {
    ProbedFilewatch watch;
    // The consumer thread writes these three and the test reads them after join(), so they need no
    // lock.
    FilewatchEvent got;
    bool result = false;
    long long waitedMs = 0;
    std::thread consumer([&] {
        const auto start = Clock::now();
        result = watch.poll(&got, 60000);
        waitedMs = msSince(start);
    });
    // Without this wait the notify could come before the poll, and the test would pass without
    // anything having blocked.
    ASSERT_TRUE(waitForConsumers(watch, 1));
    watch.notify({FilewatchEventType::FILE_CREATED, "/media/c.mov"});
    consumer.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(got.type, FilewatchEventType::FILE_CREATED);
    EXPECT_EQ(got.path, "/media/c.mov");
    // Far below the time-out: the notify woke it rather than the deadline.
    EXPECT_LT(waitedMs, 30000);
}

// Producers notify numbered events while consumers poll with a time-out until every event
// has arrived. Each event must arrive exactly once; a single consumer must also see each
// producer's events in the order they were notified.
TEST(Filewatch, ConcurrentProducersAndConsumers) {
    const struct {
        int producers;
        int consumers;
        int eventsEach;
        unsigned int timeoutMs;
    } cases[] = {
        {4, 1, 500, 20}, {4, 4, 500, 20}, {3, 3, 300, 0}, {1, 8, 200, 50}, {8, 2, 200, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.producers << " producers, " << c.consumers
                                          << " consumers, time-out " << c.timeoutMs);
        Filewatch watch;
        const int total = c.producers * c.eventsEach;
        std::atomic<int> received{0};
        // Sized before the threads start and not resized after. Each consumer appends just to its
        // own list, so no lock is needed.
        std::vector<std::vector<FilewatchEvent>> perConsumer(c.consumers);
        std::vector<std::thread> threads;
        for (int k = 0; k < c.consumers; ++k)
            threads.emplace_back([&, k] {
                const auto giveUp = Clock::now() + std::chrono::seconds(30);
                // Consumers stop on the shared count, not on a failed poll: with a time-out of 0
                // the queue is often empty while producers are still at work. The deadline turns a
                // lost event into a failed check instead of a hang.
                while (received.load() < total && Clock::now() < giveUp) {
                    FilewatchEvent event;
                    if (watch.poll(&event, c.timeoutMs)) {
                        perConsumer[k].push_back(event);
                        ++received;
                    }
                }
            });
        for (int p = 0; p < c.producers; ++p)
            threads.emplace_back([&, p] {
                // Type and path both derive from the index, so the receiver can check that they
                // stayed together: event 7 of producer 2 is "2/7" with type 7 % 5 = 2.
                for (int i = 0; i < c.eventsEach; ++i)
                    watch.notify({static_cast<FilewatchEventType>(i % 5),
                                  std::to_string(p) + "/" + std::to_string(i)});
            });
        for (std::thread& thread : threads)
            thread.join();

        ASSERT_EQ(received.load(), total);
        std::map<std::string, int> seen;
        for (const auto& events : perConsumer)
            for (const FilewatchEvent& event : events) {
                ++seen[event.path];
                const int index = std::stoi(event.path.substr(event.path.find('/') + 1));
                EXPECT_EQ(event.type, static_cast<FilewatchEventType>(index % 5)) << event.path;
            }
        // The total alone could hide one lost event behind one delivered twice; distinct paths and
        // a count of 1 for each rule that out.
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(total));
        for (const auto& [path, count] : seen)
            EXPECT_EQ(count, 1) << path;

        // With several consumers each one gets just a part of a producer's events, so the gapless
        // numbering checked here holds for a single consumer. The order between different
        // producers is left open.
        if (c.consumers == 1) {
            std::vector<int> next(c.producers, 0);
            for (const FilewatchEvent& event : perConsumer[0]) {
                const auto slash = event.path.find('/');
                const int producer = std::stoi(event.path.substr(0, slash));
                EXPECT_EQ(std::stoi(event.path.substr(slash + 1)), next[producer]++) << event.path;
            }
        }
        FilewatchEvent leftover;
        EXPECT_FALSE(watch.poll(&leftover, 0));
    }
}

// Destruction stops the worker and wakes every waiting consumer, which leaves poll() with
// false long before its time-out, and only then takes the watch apart.
TEST(Filewatch, DestructionReleasesWaitingConsumers) {
    const struct {
        int consumers;
        unsigned int timeoutMs;
    } cases[] = {{1, 60000}, {4, 60000}, {2, UINT_MAX}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.consumers << " consumers, time-out " << c.timeoutMs);
        auto watch = std::make_unique<ProbedFilewatch>();
        // -1 marks a consumer that stored nothing, distinct from 0 for a poll that returned false.
        // Threads write neighbouring elements at once, which is allowed for int but not for the
        // packed bits of vector<bool>.
        std::vector<int> results(c.consumers, -1);
        std::vector<long long> waitedMs(c.consumers, 0);
        std::vector<std::thread> consumers;
        // Each thread gets the plain pointer at its creation, since reset() below changes the
        // unique_ptr while the threads run.
        for (int k = 0; k < c.consumers; ++k)
            consumers.emplace_back([&, k, fw = watch.get()] {
                FilewatchEvent event;
                const auto start = Clock::now();
                results[k] = fw->poll(&event, c.timeoutMs) ? 1 : 0;
                waitedMs[k] = msSince(start);
            });
        // All consumers must be inside poll() before the watch goes; one that called it later
        // would use a destroyed object.
        ASSERT_TRUE(waitForConsumers(*watch, static_cast<std::size_t>(c.consumers)));
        watch.reset();
        for (std::thread& consumer : consumers)
            consumer.join();
        for (int k = 0; k < c.consumers; ++k) {
            EXPECT_EQ(results[k], 0) << k;
            EXPECT_LT(waitedMs[k], 30000) << k;
        }
    }
}

TEST(Filewatch, DestructionDiscardsQueuedEventsAndEndsTheWorker) {
    for (int queued : {0, 1, 1000}) {
        const auto start = Clock::now();
        {
            // The inner scope makes the destructor run within the measured time, with all events
            // still queued since nothing polls them.
            Filewatch watch;
            for (int i = 0; i < queued; ++i)
                watch.notify({FilewatchEventType::FILE_MODIFIED, "/media/" + std::to_string(i)});
        }
        // The worker sleeps between rounds; destruction must wake it rather than wait on it.
        EXPECT_LT(msSince(start), 30000) << queued;
    }
}

} // namespace
} // namespace tessarine

#include "glimvane/core/thread.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace tessarine {
namespace {

using test::LogCapture;
using namespace std::chrono_literals;

// Spins until its owner asks it to stop.
void untilStopped() {
    while (!Thread::current()->isStopRequested())
        std::this_thread::sleep_for(1ms);
}

TEST(ThreadPriorityNames, Table) {
    const std::pair<int, const char*> names[] = {{0, "normal"},        {1, "low"},
                                                 {2, "realtime-rr"},   {3, "realtime-fifo"},
                                                 {4, "vree"},          {5, "<invalid>"},
                                                 {-1, "<invalid>"}};
    for (const auto& [value, name] : names)
        EXPECT_STREQ(toStr(ThreadPriority(value)), name) << value;
    setThreadPrioritySelf(ThreadPriority::RealtimeFIFO); // a hook: nothing to observe
}

TEST(Thread, LifecycleFlags) {
    ThreadFunc thread(untilStopped);
    EXPECT_TRUE(thread.isFinished());
    EXPECT_FALSE(thread.isRunning());
    EXPECT_FALSE(thread.isStopRequested());

    thread.setName("worker");
    thread.start();
    EXPECT_TRUE(thread.isRunning());
    EXPECT_FALSE(thread.isFinished());
    EXPECT_EQ(thread.getName(), "worker");

    thread.stop();
    EXPECT_TRUE(thread.isStopRequested());
    thread.join();
    EXPECT_TRUE(thread.isFinished());
    EXPECT_FALSE(thread.isRunning());
    thread.join(); // nothing held: returns at once
}

// A restarted body is not told to stop before it begins: start clears the request that
// ended the run before.
TEST(Thread, RestartClearsTheStopFlag) {
    std::atomic<int> runs{0};
    std::atomic<bool> sawStop{false};
    ThreadFunc thread([&] {
        ++runs;
        sawStop = Thread::current()->isStopRequested();
    });
    thread.start();
    thread.join();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(sawStop);

    thread.stop();
    thread.join();
    EXPECT_TRUE(thread.isStopRequested());
    thread.start();
    thread.join();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(sawStop);
    EXPECT_FALSE(thread.isStopRequested());
}

TEST(Thread, CurrentIsTheRunningObject) {
    Thread* seen = nullptr;
    ThreadFunc thread([&] { seen = Thread::current(); });
    thread.start();
    thread.join();
    EXPECT_EQ(seen, &thread);

    Thread* onPlainThread = &thread;
    std::thread plain([&] { onPlainThread = Thread::current(); });
    plain.join();
    EXPECT_EQ(onPlainThread, nullptr);
}

// A plain Thread subclass, as the SDK's own users write them.
class CountingThread : public Thread {
public:
    ~CountingThread() override {
        stop();
        join();
    }
    void run() override {
        while (!isStopRequested())
            ++iterations;
    }
    std::atomic<long> iterations{0};
};

TEST(Thread, SubclassRunsItsOwnBody) {
    CountingThread thread;
    thread.start();
    while (thread.iterations == 0)
        std::this_thread::yield();
    thread.stop();
    thread.join();
    long seen = thread.iterations;
    std::this_thread::sleep_for(2ms);
    EXPECT_EQ(thread.iterations, seen);

    Thread base; // the default body does nothing
    base.start();
    base.join();
    EXPECT_TRUE(base.isFinished());
}

TEST(Thread, ExceptionsEscapingRunAreLogged) {
    struct Case {
        std::function<void()> body;
        const char* message;
    } cases[] = {
        {[] { throw std::runtime_error("boom"); }, "Thread::run() threw unhandled exception: boom"},
        {[] { throw 42; }, "Thread::run() threw unknown unhandled exception"},
        {std::function<void()>(), "Thread::run() threw unhandled exception: bad_function_call"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        ThreadFunc thread;
        thread.setFunction(c.body);
        thread.start();
        ASSERT_TRUE(log.waitFor(1));
        // run() has returned, yet the handle is held until join.
        EXPECT_TRUE(thread.isRunning());
        thread.join();
        std::vector<LogEntry> entries = log.entries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].level, LogLevel::ERROR);
        EXPECT_EQ(entries[0].message, c.message);
        EXPECT_EQ(entries[0].object, "");
    }
}

TEST(Thread, DestroyingANeverStartedThreadNeitherBlocksNorLogs) {
    LogCapture log;
    { Thread thread; }
    { ThreadFunc thread([] {}); }
    EXPECT_TRUE(log.entries().empty());
}

TEST(Thread, DestructorStopsAndJoinsBeforeTheFunctionGoes) {
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    std::atomic<bool> functionOutlivedItself{false};
    std::atomic<bool> started{false};
    {
        ThreadFunc thread([token, &watch, &functionOutlivedItself, &started] {
            started = true;
            untilStopped();
            // Give a destructor that freed the function first time to do so.
            std::this_thread::sleep_for(20ms);
            functionOutlivedItself = watch.expired();
        });
        token.reset(); // the thread's function holds the only reference now
        thread.start();
        while (!started)
            std::this_thread::yield();
    }
    EXPECT_FALSE(functionOutlivedItself);
    EXPECT_TRUE(watch.expired());
}

// Starting a thread whose handle is still held is refused with an error; the process goes on
// and the first thread is unaffected.
TEST(Thread, StartWhileRunningIsRefused) {
    std::atomic<int> runs{0};
    ThreadFunc thread([&] {
        ++runs;
        untilStopped();
    });
    thread.setName("busy");
    thread.start();
    {
        LogCapture log;
        thread.start();
        std::vector<LogEntry> errors = log.entriesAt(LogLevel::ERROR);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].message.find("busy"), std::string::npos) << errors[0].message;
    }
    EXPECT_TRUE(thread.isRunning());
    thread.stop();
    thread.join();
    EXPECT_EQ(runs, 1);
}

TEST(Thread, JoiningItselfIsLoggedAndHarmless) {
    LogCapture log;
    ThreadFunc thread([] { Thread::current()->join(); });
    thread.start();
    ASSERT_TRUE(log.waitFor(1));
    std::vector<LogEntry> entries = log.entries();
    EXPECT_EQ(entries[0].level, LogLevel::ERROR);
    EXPECT_TRUE(entries[0].message.starts_with("Failed to join thread: ")) << entries[0].message;
    EXPECT_TRUE(thread.isRunning());
    thread.join();
    EXPECT_TRUE(thread.isFinished());
}

// A thread that deletes its own Thread object: the failed self-join is logged, and the
// process is not terminated by a still-joinable handle.
std::atomic<bool> g_selfDeleted{false};

class SelfDeletingThread : public Thread {
public:
    ~SelfDeletingThread() override { g_selfDeleted = true; }
    void run() override { delete this; }
};

TEST(Thread, DestroyedByItsOwnThread) {
    LogCapture log;
    (new SelfDeletingThread)->start();
    ASSERT_TRUE(log.waitFor(1));
    while (!g_selfDeleted)
        std::this_thread::yield();
    EXPECT_TRUE(log.entries()[0].message.starts_with("Failed to join thread: "));
}

TEST(MainThread, MarkFollowsTheMarkingThread) {
    if (Thread::mainThread() == nullptr) {
        EXPECT_FALSE(Thread::isMainThread());
        bool onOther = true;
        std::thread other([&] { onOther = Thread::isMainThread(); });
        other.join();
        EXPECT_FALSE(onOther);
    }

    // On a thread not started through Thread, marking makes a stand-in current object.
    Thread::setMainThread();
    Thread* self = Thread::current();
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(Thread::mainThread(), self);
    EXPECT_TRUE(Thread::isMainThread());
    EXPECT_TRUE(self->isFinished()); // never started
    Thread::setMainThread();
    EXPECT_EQ(Thread::current(), self);

    bool mainInside = true;
    ThreadFunc worker([&] { mainInside = Thread::isMainThread(); });
    worker.start();
    worker.join();
    EXPECT_FALSE(mainInside);

    // Marking again from another thread moves the mark there.
    Thread* markedBy = nullptr;
    bool mainAfterMove = false;
    ThreadFunc mover([&] {
        Thread::setMainThread();
        markedBy = Thread::current();
        mainAfterMove = Thread::isMainThread();
    });
    mover.start();
    mover.join();
    EXPECT_EQ(markedBy, &mover);
    EXPECT_TRUE(mainAfterMove);
    EXPECT_EQ(Thread::mainThread(), &mover);
    EXPECT_FALSE(Thread::isMainThread());

    Thread::setMainThread();
    EXPECT_TRUE(Thread::isMainThread());
}

} // namespace
} // namespace tessarine

#pragma once
// Named operating-system threads with a cooperative stop flag. A body polls
// isStopRequested(); owners call stop() then join(), or let the destructor do both.
#include "glimvane/util/export.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace tessarine {

enum class ThreadPriority : int32_t {
    Normal = 0,
    Low = 1,
    RealtimeRR = 2,
    RealtimeFIFO = 3,
    Vree = 4,
};

// "normal", "low", "realtime-rr", "realtime-fifo", "vree"; anything else "<invalid>".
GLIM_EXPORT const char* toStr(ThreadPriority priority);

// Hooks for operating-system thread names and scheduling priorities; they do nothing.
GLIM_EXPORT void nameThread(const std::string& name, std::thread& thread);
GLIM_EXPORT void setThreadPrioritySelf(ThreadPriority priority);

class GLIM_EXPORT Thread {
public:
    Thread();
    // Requests stop and joins. Subclasses whose run() uses their own members must stop and
    // join in their own destructor, before those members go.
    virtual ~Thread();

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Runs threadMain() on a new thread. Refused (logged) while a thread is still held.
    void start();
    void stop();
    // A failed join (for example a thread joining itself) is logged and otherwise ignored.
    void join();

    // No handle held: never started, or joined.
    bool isFinished() const;
    // A handle held: started and not yet joined, even when run() has returned.
    bool isRunning() const;
    bool isStopRequested() const;

    void threadMain();

    void setName(const std::string& name);
    const std::string& getName() const;

    // The Thread running on the calling thread; null on threads not started through Thread.
    static Thread* current();
    static void setMainThread();
    static Thread* mainThread();
    static bool isMainThread();

    // The thread body; the default does nothing.
    virtual void run();

private:
    std::atomic<bool> m_stopRequested{false};
    std::thread m_thread;
    std::string m_name;
};

class GLIM_EXPORT ThreadFunc : public Thread {
public:
    ThreadFunc();
    explicit ThreadFunc(const std::function<void()>& function);
    // Stops and joins before the function goes, so it is never destroyed while it runs.
    ~ThreadFunc() override;

    void setFunction(const std::function<void()>& function);

    // An empty function throws std::bad_function_call, which threadMain logs.
    void run() override;

private:
    std::function<void()> m_function;
};

} // namespace tessarine

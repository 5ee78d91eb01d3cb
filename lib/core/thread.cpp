#include "glimvane/core/thread.h"

#include <future>

#include "glimvane/util/log.h"

#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tessarine {

namespace {
thread_local Thread* t_current = nullptr;
std::atomic<Thread*> g_mainThread{nullptr};

// Stand-ins made by setMainThread for threads not started through Thread. They live as long
// as the process: the thread-local and main-thread pointers may refer to them at any time.
Thread* makeStandIn() {
    static std::mutex lock;
    static auto* standIns = new std::vector<Thread*>;
    std::lock_guard guard(lock);
    standIns->push_back(new Thread);
    return standIns->back();
}
} // namespace

const char* toStr(ThreadPriority priority) {
    switch (priority) {
    case ThreadPriority::Normal: return "normal";
    case ThreadPriority::Low: return "low";
    case ThreadPriority::RealtimeRR: return "realtime-rr";
    case ThreadPriority::RealtimeFIFO: return "realtime-fifo";
    case ThreadPriority::Vree: return "vree";
    }
    return "<invalid>";
}

void nameThread(const std::string&, std::thread&) {}

void setThreadPrioritySelf(ThreadPriority) {}

Thread::Thread() = default;

Thread::~Thread() {
    stop();
    join();
    // Only a thread destroying its own Thread still holds the handle here; letting the
    // handle go joinable would terminate the process.
    if (m_thread.joinable())
        m_thread.detach();
}

void Thread::start() {
    if (m_thread.joinable()) {
        TLOG_ERROR("Thread::start() refused: thread '{}' was started and not yet joined", m_name);
        return;
    }
    // Each run starts without a stop request: a body started after stop and join would
    // otherwise end at once, having been told to stop before it began.
    m_stopRequested.store(false);
    // The body may end or even delete this object at once: it waits until the handle is
    // stored and named, and nothing here touches the object after letting it go.
    std::promise<void> handleStored;
    m_thread = std::thread([this, mayRun = handleStored.get_future()] {
        mayRun.wait();
        threadMain();
    });
    if (!m_name.empty())
        nameThread(m_name, m_thread);
    handleStored.set_value();
}

void Thread::stop() { m_stopRequested.exchange(true); }

void Thread::join() {
    if (!m_thread.joinable())
        return;
    try {
        // A thread joining itself fails as the standard says, before the system is asked:
        // a join of the calling thread is refused, and ThreadSanitizer loses track of a thread
        // after one such attempt (its later, real join then stops the process).
        if (m_thread.get_id() == std::this_thread::get_id())
            throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
        m_thread.join();
    } catch (const std::exception& e) {
        TLOG_ERROR("Failed to join thread: {}", e.what());
    }
}

bool Thread::isFinished() const { return !m_thread.joinable(); }

bool Thread::isRunning() const { return m_thread.joinable(); }

bool Thread::isStopRequested() const { return m_stopRequested.load(); }

void Thread::threadMain() {
    t_current = this;
    try {
        run();
    } catch (const std::exception& e) {
        TLOG_ERROR("Thread::run() threw unhandled exception: {}", e.what());
    } catch (...) {
        TLOG_ERROR("Thread::run() threw unknown unhandled exception");
    }
    t_current = nullptr;
}

void Thread::setName(const std::string& name) {
    m_name = name;
    if (m_thread.joinable())
        nameThread(m_name, m_thread);
}

const std::string& Thread::getName() const { return m_name; }

Thread* Thread::current() { return t_current; }

void Thread::setMainThread() {
    if (!t_current)
        t_current = makeStandIn();
    g_mainThread.store(t_current);
}

Thread* Thread::mainThread() { return g_mainThread.load(); }

bool Thread::isMainThread() {
    Thread* main = g_mainThread.load();
    return main != nullptr && current() == main;
}

void Thread::run() {}

ThreadFunc::ThreadFunc() = default;

ThreadFunc::ThreadFunc(const std::function<void()>& function) : m_function(function) {}

ThreadFunc::~ThreadFunc() {
    stop();
    join();
}

void ThreadFunc::setFunction(const std::function<void()>& function) { m_function = function; }

void ThreadFunc::run() { m_function(); }

} // namespace tessarine

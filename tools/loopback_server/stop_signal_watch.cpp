/*
 * Turns the first blocked stop signal into one call of onStop_ and then wakes the waiters; the
 * destructor ends the same wait with a signal of its own.
 */
#include "stop_signal_watch.h"

#include <pthread.h>

namespace tessarine {

StopSignalWatch::StopSignalWatch(const sigset_t& signals, std::function<void()> onStop)
    : signals_(signals), onStop_(std::move(onStop)) {
    thread_ = std::thread([this] { run(); });
}

StopSignalWatch::~StopSignalWatch() {
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    // A signal of the set sent to the thread itself ends its wait.
    for (int signal = 1; signal < NSIG; ++signal)
        if (sigismember(&signals_, signal) == 1) {
            // run finds ending_ set and returns without calling onStop_, unless a stop was already
            // under way.
            pthread_kill(thread_.native_handle(), signal);
            break;
        }
    thread_.join();
}

bool StopSignalWatch::waitFor(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, time, [this] { return stopped_; });
}

void StopSignalWatch::run() {
    int signal = 0;
    if (sigwait(&signals_, &signal) != 0)
        return;
    {
        std::lock_guard lock(mutex_);
        if (ending_)
            return;
    }
    // Called without the lock, so waitFor can still time out while onStop_ takes long.
    onStop_();
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
    }
    changed_.notify_all();
}

} // namespace tessarine

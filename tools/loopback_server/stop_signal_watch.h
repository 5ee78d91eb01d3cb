#pragma once
// Waits for the stop signals on a thread of its own and, at the first, runs what begins the
// stop before anyone is told: the server's loop may be held up when the signal comes (its tick
// waits for the scene while a client's whole-scene answer waits for a frame that draws every
// player, tens of seconds with thousands of them), and ending the drawing is what frees it.
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>
#include <thread>

namespace tessarine {

class StopSignalWatch {
public:
    // The signals must be blocked in the calling thread (the watch's thread inherits that).
    StopSignalWatch(const sigset_t& signals, std::function<void()> onStop);
    // Ends the watch's thread also when no signal came.
    ~StopSignalWatch();
    StopSignalWatch(const StopSignalWatch&) = delete;
    StopSignalWatch& operator=(const StopSignalWatch&) = delete;

    // Waits for the stop (onStop done) at most that long; true once stopped.
    bool waitFor(std::chrono::milliseconds time);

private:
    void run();

    sigset_t signals_;
    std::function<void()> onStop_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopped_ = false;
    bool ending_ = false;
    std::thread thread_;
};

} // namespace tessarine

#pragma once
// Waiting on the GUI thread the way the program does, in its event loop (not in sleeps, which
// would delay its timers), and a watch of that loop: a timer of one frame's period whose
// ticks show whether anything held the thread up meanwhile.
#include "support/patience.h"
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include <unistd.h>

namespace tessarine::test {

// Runs the event loop until done holds or the patience (a liveness bound) runs out.
inline bool waitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds patience = std::chrono::seconds(30)) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start();
    limit.start(tessarine::testing::patienceMs(static_cast<int>(patience.count())));
    loop.exec();
    return done();
}

// What the watch counts is the time the thread waits outside its event loop's own wait for
// events (blocked in any call but that one: a lock, a socket, another thread) while the rest of
// the program waits too, as a sampler thread sees it in /proc every millisecond. Left out: a
// tick that comes late because a busy host wakes an idle thread late (by a hundred
// milliseconds now and then on a virtual machine), and a wait for another of the program's
// threads that is ready to run but has no CPU (the SDK's I/O thread closing a socket, on a
// machine busy with other work). A wait for the network, or for a thread that waits for it,
// counts.
class GuiThreadWatch {
public:
    static constexpr int kPeriodMs = 16;

    GuiThreadWatch() : thread_(static_cast<int>(::gettid())) {
        sampler_ = std::thread([this] { sample(); });
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kPeriodMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        since_.start();
        timer_.start();
    }
    ~GuiThreadWatch() {
        stopping_ = true;
        sampler_.join();
    }

    // The longest time the thread waited between two ticks (or since the last one).
    qint64 longestWaitMs() const { return std::max(longestWaitNs_, waitedNs_.load()) / 1000000; }
    // When the tick after the longest wait came, in ms since the watch started.
    qint64 longestWaitTickMs() const { return longestEndedMs_; }
    int ticks() const { return ticks_; }
    // Waiting more than a period between two ticks means the thread was held up.
    bool neverStalled() const { return longestWaitMs() <= kPeriodMs; }

private:
    // True when the thread is blocked in a system call other than the event loop's wait.
    static bool waitsElsewhere(const std::string& syscall) {
        if (syscall.empty() || syscall == "running" || syscall == "-1")
            return false;
        // poll, select, pselect6, ppoll, epoll_wait, epoll_pwait, epoll_pwait2 (x86-64).
        static const std::set<std::string> eventLoopWaits = {"7",   "23",  "270", "271",
                                                             "232", "281", "441"};
        return eventLoopWaits.count(syscall) == 0;
    }
    // True when another thread of the program (not the watched one, not the sampler) is
    // ready to run or running.
    bool anotherThreadRuns(int sampler) const {
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
            const std::string name = task.path().filename().string();
            if (name == std::to_string(thread_) || name == std::to_string(sampler))
                continue;
            std::ifstream file(task.path() / "stat");
            std::string stat;
            std::getline(file, stat);
            const auto end = stat.rfind(')');
            if (end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'R')
                return true;
        }
        return false;
    }
    void sample() {
        const int sampler = static_cast<int>(::gettid());
        const std::string path = "/proc/self/task/" + std::to_string(thread_) + "/syscall";
        auto last = std::chrono::steady_clock::now();
        while (!stopping_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::ifstream file(path);
            std::string syscall;
            file >> syscall;
            const auto now = std::chrono::steady_clock::now();
            if (waitsElsewhere(syscall) && !anotherThreadRuns(sampler))
                waitedNs_ +=
                    std::chrono::duration_cast<std::chrono::nanoseconds>(now - last).count();
            last = now;
        }
    }
    void tick() {
        const qint64 waited = waitedNs_.exchange(0);
        if (waited > longestWaitNs_) {
            longestWaitNs_ = waited;
            longestEndedMs_ = since_.elapsed();
        }
        ++ticks_;
    }

    const int thread_;
    std::thread sampler_;
    std::atomic<bool> stopping_{false};
    std::atomic<qint64> waitedNs_{0};
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longestWaitNs_ = 0;
    qint64 longestEndedMs_ = 0;
    int ticks_ = 0;
};

} // namespace tessarine::test

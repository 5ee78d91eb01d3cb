#pragma once
// How late the GUI thread serves a precise 5 ms timer: the longest gap between two ticks, and
// the thread's own CPU time within that gap. A thread busy with work of its own and one blocked
// in a call both make the timer late; the CPU time tells the two apart, and tells them from a
// thread that only waited for a processor on a loaded machine (little CPU in a long gap).
#include <QtCore/QTimer>

#include <ctime>

namespace tessarine::bench {

class GuiThreadLateness {
public:
    static constexpr int kPeriodMs = 5;

    GuiThreadLateness() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kPeriodMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    // Starts watching from now; what was seen before is forgotten.
    void start() {
        lastNs_ = now(CLOCK_MONOTONIC);
        lastCpuNs_ = now(CLOCK_THREAD_CPUTIME_ID);
        longestNs_ = longestCpuNs_ = 0;
        timer_.start();
    }
    void stop() {
        tick();
        timer_.stop();
    }
    // The longest gap between two ticks, in ms, and the thread's CPU time within it.
    double longestGapMs() const { return double(longestNs_) / 1e6; }
    double longestGapCpuMs() const { return double(longestCpuNs_) / 1e6; }
    // How much later than its period the latest tick came in the longest gap.
    double longestLatenessMs() const {
        const double late = longestGapMs() - kPeriodMs;
        return late > 0 ? late : 0;
    }

private:
    static long long now(clockid_t clock) {
        timespec at{};
        clock_gettime(clock, &at);
        return (long long)at.tv_sec * 1000000000 + at.tv_nsec;
    }
    void tick() {
        const long long wall = now(CLOCK_MONOTONIC);
        const long long cpu = now(CLOCK_THREAD_CPUTIME_ID);
        if (wall - lastNs_ > longestNs_) {
            longestNs_ = wall - lastNs_;
            longestCpuNs_ = cpu - lastCpuNs_;
        }
        lastNs_ = wall;
        lastCpuNs_ = cpu;
    }

    QTimer timer_;
    long long lastNs_ = 0;
    long long lastCpuNs_ = 0;
    long long longestNs_ = 0;
    long long longestCpuNs_ = 0;
};

} // namespace tessarine::bench

#pragma once
// Waiting on the GUI thread the way the program does, in its event loop (not in sleeps, which
// would delay its timers), and a watch of that loop: a timer of one frame's period whose
// longest gap between two ticks shows whether anything stalled the thread.
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>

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
    limit.start(static_cast<int>(patience.count()));
    loop.exec();
    return done();
}

// What the watch counts of a gap is the time the thread was neither running nor waiting for a
// CPU: the time it waited for something (a lock, a socket, another thread, or the next tick in
// its event loop). A machine busy with other work, or a virtual machine whose host withholds
// its CPU, makes an idle timer's ticks late by tens of milliseconds; that is not the thread
// waiting, and is left out. Whatever the thread waits for beyond its period shows.
class GuiThreadWatch {
public:
    static constexpr int kPeriodMs = 16;

    GuiThreadWatch() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kPeriodMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        since_.start();
        restart();
        timer_.start();
    }

    // The longest time between two ticks (or since the last one) that the thread spent
    // waiting.
    qint64 longestGapMs() { return std::max(longestGapNs_, waitedNs()) / 1000000; }
    // When the longest gap ended, in ms since the watch started.
    qint64 longestGapEndedMs() const { return longestEndedMs_; }
    int ticks() const { return ticks_; }
    // A tick more than one period late means the thread was held up.
    bool neverStalled() { return longestGapMs() <= 2 * kPeriodMs; }

private:
    struct Scheduled {
        qint64 runningNs = 0;
        qint64 queuedNs = 0;
    };
    // The scheduler's account of this thread: time on a CPU, and time runnable without one.
    static Scheduled scheduled() {
        std::ifstream stat("/proc/thread-self/schedstat");
        long long running = 0, queued = 0;
        stat >> running >> queued;
        return {running, queued};
    }
    qint64 waitedNs() const {
        const Scheduled now = scheduled();
        return clock_.nsecsElapsed() - (now.runningNs - last_.runningNs) - (now.queuedNs - last_.queuedNs);
    }
    void restart() {
        last_ = scheduled();
        clock_.restart();
    }
    void tick() {
        const qint64 waited = waitedNs();
        restart();
        if (waited > longestGapNs_) {
            longestGapNs_ = waited;
            longestEndedMs_ = since_.elapsed();
        }
        ++ticks_;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    QElapsedTimer since_;
    Scheduled last_;
    qint64 longestGapNs_ = 0;
    qint64 longestEndedMs_ = 0;
    int ticks_ = 0;
};

} // namespace tessarine::test

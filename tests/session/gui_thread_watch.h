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

// Time the thread was ready to run but the machine's CPUs were busy with other work does not
// count: on a loaded machine an idle timer's ticks come late by that much, and the watch is
// about what the thread itself waits for (locks, sockets) or spends running.
class GuiThreadWatch {
public:
    static constexpr int kPeriodMs = 16;

    GuiThreadWatch() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kPeriodMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        queuedNs_ = queuedTimeNs();
        clock_.start();
        timer_.start();
    }

    // The longest time between two ticks (or since the last one), less the time the thread
    // spent waiting for a CPU meanwhile.
    qint64 longestGapMs() { return std::max(longestGapNs_, gapNs(false)) / 1000000; }
    int ticks() const { return ticks_; }
    // A tick more than one period late means the thread was held up.
    bool neverStalled() { return longestGapMs() <= 2 * kPeriodMs; }

private:
    // The scheduler's count of the time this thread spent runnable but not running.
    static qint64 queuedTimeNs() {
        std::ifstream stat("/proc/thread-self/schedstat");
        long long running = 0, queued = 0;
        stat >> running >> queued;
        return queued;
    }
    qint64 gapNs(bool restart) {
        const qint64 queued = queuedTimeNs();
        const qint64 gap = clock_.nsecsElapsed() - (queued - queuedNs_);
        if (restart) {
            clock_.restart();
            queuedNs_ = queued;
        }
        return gap;
    }
    void tick() {
        longestGapNs_ = std::max(longestGapNs_, gapNs(true));
        ++ticks_;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 queuedNs_ = 0;
    qint64 longestGapNs_ = 0;
    int ticks_ = 0;
};

} // namespace tessarine::test

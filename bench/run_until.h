#pragma once
// Runs the Qt event loop until a condition holds, for benchmarks that wait on replies.
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <functional>

namespace tessarine::bench {

// Looks every millisecond: a loop that asked at every turn would keep the GUI thread busy, take
// a processor from the server it waits for, and walk the providers' reply timers on every turn.
inline void runUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    if (!done())
        loop.exec();
}

} // namespace tessarine::bench

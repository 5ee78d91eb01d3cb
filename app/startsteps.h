#pragma once
// The program's start split into turns of the event loop: each step runs in a turn of its own,
// in the order added, so that the timers and the input that come in between (and a window
// already shown) are served between two steps instead of waiting for all of them.

#include <QtCore/QObject>

#include <functional>
#include <vector>

class QTimer;

namespace tessarine {

class StartSteps : public QObject {
public:
    explicit StartSteps(QObject* parent = nullptr);

    // A step added while the steps run comes after those already waiting.
    void add(std::function<void()> step);
    // The first step in the next turn of the event loop, not now.
    void start();
    bool isDone() const { return next_ >= steps_.size(); }

private:
    void runNext();

    std::vector<std::function<void()>> steps_;
    size_t next_ = 0;
    QTimer* timer_ = nullptr;
};

} // namespace tessarine

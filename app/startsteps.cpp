#include "startsteps.h"

#include <QtCore/QTimer>

namespace tessarine {

StartSteps::StartSteps(QObject* parent) : QObject(parent), timer_(new QTimer(this)) {
    // A timer, not posted calls: the event loop serves its other timers and the input between
    // two timer turns, where posted calls would follow each other in one go.
    timer_->setSingleShot(true);
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, &StartSteps::runNext);
}

void StartSteps::add(std::function<void()> step) { steps_.push_back(std::move(step)); }

void StartSteps::start() {
    if (!isDone())
        timer_->start();
}

void StartSteps::runNext() {
    if (isDone())
        return;
    // Moved out first: the step may add steps, which moves the list.
    const std::function<void()> step = std::move(steps_[next_++]);
    step();
    start();
}

} // namespace tessarine

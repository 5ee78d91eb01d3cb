#include "common/shell/slicedincubationcontroller.h"

#include <QtCore/QTimer>

namespace tessarine {

SlicedIncubationController::SlicedIncubationController(QObject* parent)
    : QObject(parent), timer_(new QTimer(this)) {
    // A zero interval: a slice in every turn of the loop, after the events waiting in it.
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, &SlicedIncubationController::incubateSlice);
}

void SlicedIncubationController::incubatingObjectCountChanged(int count) {
    if (count > 0 && !timer_->isActive())
        timer_->start();
    else if (count == 0)
        timer_->stop();
}

void SlicedIncubationController::incubateSlice() {
    if (!engine() || incubatingObjectCount() == 0) {
        timer_->stop();
        return;
    }
    incubateFor(kSliceMs);
}

} // namespace tessarine

#include "moc_slicedincubationcontroller.cpp"

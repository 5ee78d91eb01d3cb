/*
 * Collects object pointers passed to wake() and hands the whole batch to take(). Copies of a queue
 * share one mutex-guarded State, so a wake through one copy reaches a take() on another.
 */
#include "glimvane/core/wake_queue.h"

#include <mutex>

namespace tessarine {

struct WakeQueue::State {
    std::mutex mutex;
    std::vector<const void*> woken;
};

WakeQueue::WakeQueue() : state_(std::make_shared<State>()) {}
WakeQueue::~WakeQueue() = default;
WakeQueue::WakeQueue(const WakeQueue&) = default;
WakeQueue& WakeQueue::operator=(const WakeQueue&) = default;

void WakeQueue::wake(const void* object) const {
    std::lock_guard lock(state_->mutex);
    state_->woken.push_back(object);
}

std::vector<const void*> WakeQueue::take() const {
    std::vector<const void*> woken;
    std::lock_guard lock(state_->mutex);
    // Swapping with an empty vector clears the shared list, so a wake is handed out once;
    // duplicates within a batch stay.
    woken.swap(state_->woken);
    return woken;
}

} // namespace tessarine

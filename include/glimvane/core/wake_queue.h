#pragma once
// Objects that asked to be looked at again, named from any thread and collected by the queue's
// owner. Copies share one queue, which lives as long as any copy: whoever names an object may
// outlive the owner. The queue only keeps addresses and never reads through them; the owner
// matches them with objects it knows.
#include "glimvane/util/export.h"

#include <memory>
#include <vector>

namespace tessarine {

class GLIM_EXPORT WakeQueue {
public:
    WakeQueue();
    ~WakeQueue();
    WakeQueue(const WakeQueue&);
    WakeQueue& operator=(const WakeQueue&);

    // Any thread.
    void wake(const void* object) const;
    // Every address named since the last call, in order, repeats included.
    std::vector<const void*> take() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace tessarine

#pragma once
// Counts the allocations that the calling thread makes while a counter is alive: the audio
// thread's path must make none.
#include <cstdint>

namespace tessarine::testing {

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    uint64_t count() const;
};

} // namespace tessarine::testing

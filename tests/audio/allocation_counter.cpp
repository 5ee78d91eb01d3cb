/*
 * Replaces the global new and delete with malloc and free and adds to a per-thread count while
 * that thread's flag is set, which an AllocationCounter does when built, after zeroing the count,
 * and undoes when destroyed.
 */
#include "allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool counting = false;
thread_local uint64_t allocations = 0;

void* allocate(std::size_t size) {
    if (counting)
        ++allocations;
    // malloc(0) may return null, which would pass for exhausted memory, so one byte is requested.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

} // namespace

// The whole test program allocates through these; only a counting thread is counted.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace tessarine::testing {

AllocationCounter::AllocationCounter() {
    allocations = 0;
    counting = true;
}

AllocationCounter::~AllocationCounter() { counting = false; }

uint64_t AllocationCounter::count() const { return allocations; }

} // namespace tessarine::testing

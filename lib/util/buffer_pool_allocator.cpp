/*
 * Recycles freed buffers by exact size and flags, so that a repeated request needs no new
 * allocation. free() only queues a buffer on the return list; the next alloc() moves that list
 * into the pool, looks for a match, trims the pool and falls back to allocInternal() when nothing
 * matched. Two locks split the work: returnLock_ guards the return list, poolLock_ the pool and
 * its counters. alloc() takes poolLock_ first and returnLock_ inside it, and that order must stay.
 */
#include "glimvane/util/buffer_pool_allocator.h"

#include "glimvane/util/buffer.h"
#include "glimvane/util/log.h"

#include <limits>
#include <utility>

namespace tessarine {

uint64_t BufferPoolAllocator::DefaultMaxSize = 2147483648ULL;

BufferPoolAllocator::BufferPoolAllocator(unsigned long maximumPooled, unsigned int flags)
    : flags_(flags), maximumPooled_(maximumPooled) {}

BufferPoolAllocator::~BufferPoolAllocator() {
    // Nothing else can reach the pool now; idle buffers would otherwise leak.
    for (Buffer* buffer : returned_) {
        // free() queues whatever it is given, so this list can hold null; the pool cannot, because
        // doFree() drops it.
        if (buffer)
            buffer->freeCallback(buffer);
    }
    for (auto& [key, entries] : pool_) {
        for (const Entry& entry : entries)
            entry.buffer->freeCallback(entry.buffer);
    }
}

Buffer* BufferPoolAllocator::alloc(unsigned long size, unsigned int flags) {
    std::lock_guard pool(poolLock_);
    drainReturns();
    const unsigned int requested = flags | flags_;
    Buffer* buffer = findPooled(size, requested);
    // Trimming comes after the search, so that a buffer this request can use is not evicted first.
    housekeeping();
    if (!buffer) {
        buffer = allocInternal(size, requested);
        ++freshAllocations_;
        // The underlying allocator has said why.
        if (!buffer)
            return nullptr;
    }
    buffer->allocator = this;
    bytesInUse_ += buffer->size;
    return buffer;
}

void BufferPoolAllocator::free(Buffer* buffer) {
    std::lock_guard returns(returnLock_);
    returned_.push_back(buffer);
}

// Under the pool lock. The list is taken whole so that releasing threads wait only for the
// swap, not for the buffers' way into the pool; the order of return is kept.
void BufferPoolAllocator::drainReturns() {
    std::vector<Buffer*> returned;
    {
        std::lock_guard returns(returnLock_);
        returned.swap(returned_);
    }
    for (Buffer* buffer : returned)
        doFree(buffer);
}

void BufferPoolAllocator::doFree(Buffer* buffer) {
    if (!buffer) {
        TLOG_WARNING("Trying to reclaim null buffer?");
        return;
    }
    // The sequence number grows with each return and so compares ages across lists.
    pool_[Key{buffer->size, buffer->flags}].push_back(Entry{buffer, nextSequence_++});
    bytesPooled_ += buffer->size;
    // Until here the buffer counted as in use, even while it waited on the return list.
    bytesInUse_ -= buffer->size;
}

Buffer* BufferPoolAllocator::findPooled(unsigned long size, unsigned int flags) {
    auto found = pool_.find(Key{size, flags});
    if (found == pool_.end() || found->second.empty())
        return nullptr;
    Buffer* buffer = found->second.front().buffer;
    found->second.pop_front();
    bytesPooled_ -= buffer->size;
    return buffer;
}

void BufferPoolAllocator::housekeeping() {
    while (bytesPooled_ > maximumPooled_) {
        // front() below needs a non-empty list, and findPooled() can leave empty ones behind.
        std::erase_if(pool_, [](const auto& item) { return item.second.empty(); });
        auto oldest = pool_.end();
        uint64_t oldestSequence = std::numeric_limits<uint64_t>::max();
        // Each list is in order of return, so comparing the fronts finds the oldest buffer. With a
        // limit of 100 and two idle buffers of 60 bytes, 120 is over, the older one goes and 60
        // stays.
        for (auto it = pool_.begin(); it != pool_.end(); ++it) {
            if (it->second.front().sequence < oldestSequence) {
                oldestSequence = it->second.front().sequence;
                oldest = it;
            }
        }
        if (oldest == pool_.end())
            return;
        Buffer* buffer = oldest->second.front().buffer;
        bytesPooled_ -= buffer->size;
        oldest->second.pop_front();
        if (oldest->second.empty())
            pool_.erase(oldest);
        buffer->freeCallback(buffer);
    }
}

uint64_t BufferPoolAllocator::bytesInUse() const {
    std::lock_guard pool(poolLock_);
    return bytesInUse_;
}

uint64_t BufferPoolAllocator::bytesPooled() const {
    std::lock_guard pool(poolLock_);
    return bytesPooled_;
}

uint64_t BufferPoolAllocator::maximumPooled() const { return maximumPooled_; }

uint64_t BufferPoolAllocator::freshAllocations() const {
    std::lock_guard pool(poolLock_);
    return freshAllocations_;
}

} // namespace tessarine

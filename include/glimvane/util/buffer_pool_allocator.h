#pragma once
// An allocator that keeps buffers given back and hands them out again for requests of the
// same size and flags, with a bound on the bytes that it keeps idle: over the bound, the
// buffers idle longest are freed first.
//
// Given-back buffers wait in a return list under their own short lock and enter the pool at
// the next alloc, so releasing a buffer never waits for the pool's housekeeping and never
// frees memory. A buffer comes back out of the pool with the contents it had when given back.
// The pool must outlive the buffers that it handed out.
#include "glimvane/util/buffer_allocator.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace tessarine {

class GLIM_EXPORT BufferPoolAllocator : public BufferAllocator {
public:
    // The bound of the process-wide pool, read once when that pool is built: 2 GiB.
    static uint64_t DefaultMaxSize;

    // flags are ORed into the flags of every request.
    BufferPoolAllocator(unsigned long maximumPooled, unsigned int flags);
    // Frees every idle buffer, pooled or still in the return list.
    ~BufferPoolAllocator() override;

    // A pooled buffer of exactly this size and flags (ORed with the pool's), else a new one
    // from allocInternal; null when allocInternal has none.
    Buffer* alloc(unsigned long size, unsigned int flags) override;
    // Queues the buffer for the pool; it enters the pool at the next alloc.
    void free(Buffer* buffer) override;

    uint64_t bytesInUse() const;
    uint64_t bytesPooled() const;
    uint64_t maximumPooled() const;
    uint64_t freshAllocations() const;
    unsigned int poolFlags() const { return flags_; }

protected:
    // A new buffer when the pool has none of the size and flags; null on failure.
    virtual Buffer* allocInternal(unsigned long size, unsigned int flags) = 0;

    // These three run under the pool lock, inside alloc.
    void doFree(Buffer* buffer);
    Buffer* findPooled(unsigned long size, unsigned int flags);
    void housekeeping();

private:
    struct Key {
        uint64_t size;
        uint32_t flags;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const noexcept { return key.size ^ key.flags; }
    };
    struct Entry {
        Buffer* buffer;
        uint64_t sequence;
    };
    // Oldest first.
    using Entries = std::deque<Entry>;

    void drainReturns();

    const unsigned int flags_;
    mutable std::mutex poolLock_;
    std::unordered_map<Key, Entries, KeyHash> pool_;
    std::mutex returnLock_;
    std::vector<Buffer*> returned_;
    uint64_t nextSequence_ = 0;
    uint64_t bytesInUse_ = 0;
    uint64_t bytesPooled_ = 0;
    const uint64_t maximumPooled_;
    uint64_t freshAllocations_ = 0;
};

} // namespace tessarine

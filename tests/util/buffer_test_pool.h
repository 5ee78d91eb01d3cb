#pragma once
// Test helper: a buffer pool over the process-wide MallocAllocator whose ledger counts what
// it makes and what gets freed, records every buffer freed, and numbers every return in the
// order in which the buffers reach the pool's return list. The ledger outlives the pool, so
// that it also sees what the pool's destructor frees.
#include "glimvane/util/buffer.h"
#include "glimvane/util/buffer_pool_allocator.h"
#include "glimvane/util/malloc_allocator.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace tessarine::test {

struct PoolLedger {
    struct Freed {
        Buffer* buffer;
        // The number of the buffer's last return; UINT64_MAX if it was never returned.
        uint64_t returnTicket;
    };

    std::vector<Freed> freedInOrder() const {
        std::lock_guard guard(lock);
        return freed;
    }

    std::atomic<uint64_t> made{0}, madeBytes{0};
    std::atomic<uint64_t> freedCount{0}, freedBytes{0};

    mutable std::mutex lock;
    uint64_t nextTicket = 0;
    std::unordered_map<Buffer*, uint64_t> returnTicket;
    std::vector<Freed> freed;
};

class CountingPool : public BufferPoolAllocator {
public:
    CountingPool(PoolLedger& ledger, unsigned long maximumPooled, unsigned int flags = 0)
        : BufferPoolAllocator(maximumPooled, flags), m_ledger(ledger) {}

    void free(Buffer* buffer) override {
        // One lock around numbering and queueing, so the numbers follow the list's order.
        std::lock_guard guard(m_ledger.lock);
        if (buffer)
            m_ledger.returnTicket[buffer] = m_ledger.nextTicket++;
        BufferPoolAllocator::free(buffer);
    }

protected:
    Buffer* allocInternal(unsigned long size, unsigned int flags) override {
        Buffer* buffer = MallocAllocator::get()->alloc(size, flags);
        if (!buffer)
            return nullptr;
        ++m_ledger.made;
        m_ledger.madeBytes += size;
        buffer->freeCallback = &CountingPool::countingFree;
        // The word that the SDK leaves alone carries the ledger to the callback.
        buffer->reserved = reinterpret_cast<uintptr_t>(&m_ledger);
        return buffer;
    }

private:
    // Every buffer of the pool ends here: through housekeeping or the pool's destructor.
    static void countingFree(Buffer* buffer) {
        auto* ledger = reinterpret_cast<PoolLedger*>(buffer->reserved);
        ++ledger->freedCount;
        ledger->freedBytes += buffer->size;
        {
            std::lock_guard guard(ledger->lock);
            auto ticket = ledger->returnTicket.find(buffer);
            ledger->freed.push_back(
                {buffer, ticket == ledger->returnTicket.end() ? UINT64_MAX : ticket->second});
            if (ticket != ledger->returnTicket.end())
                ledger->returnTicket.erase(ticket);
        }
        MallocAllocator::freeCallback(buffer);
    }

    PoolLedger& m_ledger;
};

} // namespace tessarine::test

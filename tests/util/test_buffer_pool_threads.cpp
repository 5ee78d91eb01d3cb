// The pool under concurrent use: several threads take, fill, check and give back buffers of
// a few sizes and flags. Whether a buffer was ever held by two threads at once shows in the
// set of outstanding buffers and in the fill pattern; reuse shows in the count of fresh
// allocations; the bound shows in the order of the buffers freed.
#include "buffer_test_pool.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace tessarine {
namespace {

using test::CountingPool;
using test::PoolLedger;

constexpr int Threads = 4;
constexpr int Rounds = 3000;
constexpr size_t Held = 3; // buffers each thread holds at most
constexpr std::array<unsigned long, 3> Sizes = {64, 200, 4096};
constexpr std::array<unsigned int, 2> Flags = {0, 2};

class Outstanding {
public:
    // False when the buffer is already held by someone.
    bool take(Buffer* buffer) {
        std::lock_guard guard(m_lock);
        return m_held.insert(buffer).second;
    }
    void give(Buffer* buffer) {
        std::lock_guard guard(m_lock);
        m_held.erase(buffer);
    }

private:
    std::mutex m_lock;
    std::set<Buffer*> m_held;
};

struct Slot {
    Ref<Buffer> buffer;
    uint8_t pattern = 0;
};

struct Failures {
    std::atomic<int> sharedHandOut{0}, wrongKey{0}, overwritten{0}, nullResult{0};
};

void fill(Slot& slot, uint8_t pattern) {
    slot.pattern = pattern;
    std::memset(slot.buffer->data, pattern, slot.buffer->size);
}

bool intact(const Slot& slot) {
    for (uint64_t i = 0; i < slot.buffer->size; ++i)
        if (slot.buffer->data[i] != slot.pattern)
            return false;
    return true;
}

void churn(CountingPool& pool, Outstanding& outstanding, Failures& failures, int thread) {
    std::array<Slot, Held> slots;
    uint32_t state = 2463534242u + thread; // xorshift: the same run every time
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    auto giveBack = [&](Slot& slot) {
        if (!slot.buffer)
            return;
        if (!intact(slot))
            ++failures.overwritten;
        outstanding.give(slot.buffer.get());
        slot.buffer.reset();
    };
    for (int round = 0; round < Rounds; ++round) {
        Slot& slot = slots[round % Held];
        giveBack(slot);
        const uint32_t pick = next();
        const unsigned long size = Sizes[pick % Sizes.size()];
        const unsigned int flags = Flags[(pick / 3) % Flags.size()];
        Buffer* buffer = pool.alloc(size, flags);
        if (!buffer) {
            ++failures.nullResult;
            continue;
        }
        if (!outstanding.take(buffer))
            ++failures.sharedHandOut;
        if (buffer->size != size || buffer->flags != (flags | pool.poolFlags()) ||
            buffer->allocator != &pool)
            ++failures.wrongKey;
        slot.buffer = buffer;
        fill(slot, static_cast<uint8_t>(thread * 64 + round % 64 + 1));
    }
    for (Slot& slot : slots)
        giveBack(slot);
}

struct ThreadCase {
    const char* name;
    unsigned long maximumPooled;
};

TEST(BufferPoolThreads, ReuseAndBoundUnderConcurrentUse) {
    const ThreadCase cases[] = {
        {"roomy pool reuses", 1 << 24},
        {"tight bound evicts", 5000},
        {"no idle bytes", 0},
    };
    for (const ThreadCase& c : cases) {
        SCOPED_TRACE(c.name);
        PoolLedger ledger;
        {
            Ref<CountingPool> pool(new CountingPool(ledger, c.maximumPooled));
            Outstanding outstanding;
            Failures failures;
            std::vector<std::thread> threads;
            for (int t = 0; t < Threads; ++t)
                threads.emplace_back(churn, std::ref(*pool), std::ref(outstanding),
                                     std::ref(failures), t);
            for (std::thread& thread : threads)
                thread.join();

            EXPECT_EQ(failures.sharedHandOut, 0);
            EXPECT_EQ(failures.wrongKey, 0);
            EXPECT_EQ(failures.overwritten, 0);
            EXPECT_EQ(failures.nullResult, 0);

            // Drain the returns and weigh what is left: every byte made and not freed is
            // either pooled or held.
            Ref<Buffer> last(pool->alloc(Sizes[0], 0));
            EXPECT_EQ(pool->bytesInUse(), Sizes[0]);
            EXPECT_LE(pool->bytesPooled(), c.maximumPooled);
            EXPECT_EQ(ledger.madeBytes - ledger.freedBytes,
                      pool->bytesPooled() + pool->bytesInUse());
            EXPECT_EQ(ledger.made, pool->freshAllocations());

            if (c.maximumPooled >= Sizes.size() * Flags.size() * Threads * Held * Sizes.back()) {
                // Nothing is ever freed, and a fresh buffer of a key is made only while every
                // existing one of that key is held: at most Threads * Held per key.
                EXPECT_TRUE(ledger.freedInOrder().empty());
                EXPECT_LE(ledger.made, Sizes.size() * Flags.size() * Threads * Held + 1);
            } else {
                // The bound freed buffers, each the one idle longest at its time: their last
                // returns come in the order of those returns.
                const auto freed = ledger.freedInOrder();
                EXPECT_FALSE(freed.empty());
                for (size_t i = 1; i < freed.size(); ++i)
                    ASSERT_LT(freed[i - 1].returnTicket, freed[i].returnTicket) << "at " << i;
            }
        }
        // The pool's end frees the rest.
        EXPECT_EQ(ledger.made, ledger.freedCount);
    }
}

} // namespace
} // namespace tessarine

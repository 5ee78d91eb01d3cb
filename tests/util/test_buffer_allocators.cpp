/*
 * Exercises the life of reference-counted buffers: made unreferenced, held through Ref, and passed
 * at the last release to their allocator or, without one, to their free callback. The pool tests
 * follow a longer path, where a release only queues the buffer and the next alloc moves the queue
 * into the pool, looks for a match and applies the bound on idle bytes. They run on CountingPool,
 * whose buffers report to a PoolLedger when freed, so each test declares the ledger before the
 * pool that writes to it. Expected log output is compared through LogCapture.
 */
#include "buffer_test_pool.h"

#include "glimvane/core/typeinfo.h"
#include "glimvane/util/alloc.h"
#include "glimvane/util/buffer.h"
#include "glimvane/util/malloc_allocator.h"
#include "glimvane/util/malloc_pool_allocator.h"

#include "../support/log_capture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace tessarine {
namespace {

using test::CountingPool;
using test::LogCapture;
using test::PoolLedger;

// Takes the reference that a fresh buffer lacks and drops it: the buffer's way out.
void dropOnlyReference(Buffer* buffer) { Ref<Buffer> only(buffer); }

// No Ref is ever taken here, so the direct call to emptyFreeCallback at the end takes the place of
// a last release. The second call shows that the callback also accepts null.
TEST(Buffer, StartsEmptyAndUnreferenced) {
    Buffer* buffer = new Buffer;
    EXPECT_EQ(buffer->refCount(), 0);
    EXPECT_EQ(buffer->allocator, nullptr);
    EXPECT_EQ(buffer->freeCallback, &Buffer::emptyFreeCallback);
    EXPECT_EQ(buffer->data, nullptr);
    EXPECT_EQ(buffer->size, 0u);
    EXPECT_EQ(buffer->memory, nullptr);
    EXPECT_EQ(buffer->capacity, 0u);
    EXPECT_EQ(buffer->flags, 0u);
    EXPECT_EQ(buffer->reserved, 0u);
    Buffer::emptyFreeCallback(buffer);
    Buffer::emptyFreeCallback(nullptr);
}

// The last reference goes to the allocator when there is one, else to the free callback;
// exactly once either way.
struct FreeRecorder : BufferAllocator {
    // The tests build their buffers with new and set the allocator field by hand, so this override
    // exists only to make the class concrete.
    Buffer* alloc(unsigned long, unsigned int) override { return nullptr; }
    void free(Buffer* buffer) override {
        // The pointer is noted before the base class destroys the object. Afterwards the tests
        // only compare it and must not follow it.
        received.push_back(buffer);
        BufferAllocator::free(buffer); // destroys the object only
    }
    std::vector<Buffer*> received;
};

// A free callback is a plain function pointer that receives nothing but the buffer, so its record
// has to live outside the test. The test that uses it clears it first.
std::vector<Buffer*> callbackCalls;
void recordingCallback(Buffer* buffer) {
    callbackCalls.push_back(buffer);
    Buffer::emptyFreeCallback(buffer);
}

TEST(Buffer, LastReferenceGoesToAllocatorElseToCallback) {
    Ref<FreeRecorder> allocator(new FreeRecorder);
    callbackCalls.clear();

    auto* owned = new Buffer;
    owned->allocator = allocator.get();
    owned->freeCallback = &recordingCallback; // not used while an allocator is set
    auto* loose = new Buffer;
    loose->freeCallback = &recordingCallback;
    {
        // Two references on owned and one on loose. Resetting a leaves b, so the allocator must
        // have received nothing yet; the end of the block drops b and c, and each buffer then
        // takes its own way out.
        Ref<Buffer> a(owned), b(owned), c(loose);
        a.reset();
        EXPECT_TRUE(allocator->received.empty());
    }
    EXPECT_EQ(allocator->received, std::vector<Buffer*>{owned});
    EXPECT_EQ(callbackCalls, std::vector<Buffer*>{loose});
    EXPECT_EQ(allocator->reservedQuery(), nullptr);
}

TEST(BufferAllocator, BaseFreeLeavesTheMemory) {
    Ref<FreeRecorder> allocator(new FreeRecorder);
    auto* buffer = new Buffer;
    void* memory = tolv_malloc(16);
    buffer->memory = memory;
    // The qualified call bypasses FreeRecorder's override and reaches the base version alone.
    // Writing the 16 bytes afterwards is valid only because that version leaves buffer->memory to
    // its owner.
    allocator->BufferAllocator::free(buffer);
    allocator->BufferAllocator::free(nullptr);
    std::memset(memory, 1, 16); // still ours
    tolv_free(memory);
}

// One request and its expected outcome. The capacity differs from the size only for size 0, and it
// is not looked at in refused rows.
struct MallocCase {
    unsigned long size;
    unsigned int flags;
    bool refused;
    uint64_t capacity;
};

TEST(MallocAllocator, RequestsByFlagsAndSize) {
    const MallocCase cases[] = {
        {100, 0, false, 100},
        {100, 2, false, 100}, // the one accepted bit, carried into flags
        {0, 0, false, 1},     // size 0 over one byte of memory
        {0, 2, false, 1},
        {100, 1, true, 0},
        {100, 3, true, 0},
        {100, 4, true, 0},
        {100, 0x80000000u, true, 0},
    };
    Ref<MallocAllocator> allocator = MallocAllocator::get();
    for (const MallocCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "size " << c.size << " flags " << c.flags);
        // A fresh capture for each row keeps the message of one refusal out of the next row's
        // comparison.
        LogCapture capture(LogLevel::WARNING);
        Ref<Buffer> buffer(allocator->alloc(c.size, c.flags));
        if (c.refused) {
            EXPECT_EQ(buffer, nullptr);
            EXPECT_EQ(capture.messages(), std::vector<std::string>{"Unsupported allocation flags"});
            EXPECT_EQ(capture.entriesAt(LogLevel::ERROR).size(), 1u);
            continue;
        }
        ASSERT_NE(buffer, nullptr);
        EXPECT_TRUE(capture.entries().empty());
        // The single count is the Ref's own; a buffer that arrived with a reference would show 2
        // here and outlive its last user.
        EXPECT_EQ(buffer->refCount(), 1); // handed out unreferenced
        EXPECT_EQ(buffer->size, c.size);
        EXPECT_EQ(buffer->capacity, c.capacity);
        EXPECT_EQ(buffer->flags, c.flags);
        EXPECT_EQ(buffer->allocator, nullptr);
        EXPECT_EQ(buffer->freeCallback, &MallocAllocator::freeCallback);
        ASSERT_NE(buffer->data, nullptr);
        EXPECT_EQ(static_cast<void*>(buffer->data), buffer->memory);
        // Fills the capacity rather than the size, so the zero-byte rows touch their one byte too.
        std::memset(buffer->data, 0x5a, buffer->capacity); // the sanitizer build checks the bounds
    }
}

TEST(MallocAllocator, ExhaustionIsLoggedAndGivesNull) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer stops the process on an impossible request";
#else
    LogCapture capture(LogLevel::WARNING);
    EXPECT_EQ(MallocAllocator::get()->alloc(ULONG_MAX, 0), nullptr);
    // The expected text is built with strerror, so it follows the wording of the C library in use.
    EXPECT_EQ(capture.messages(),
              std::vector<std::string>{std::string("Could not allocate memory: ") +
                                       std::strerror(ENOMEM)});
    EXPECT_EQ(capture.entriesAt(LogLevel::ERROR).size(), 1u);
#endif
}

TEST(MallocAllocator, OneProcessWideInstance) {
    Ref<MallocAllocator> first = MallocAllocator::get();
    Ref<MallocAllocator> second = MallocAllocator::get();
    EXPECT_EQ(first, second);
    // A lower bound, because other holders in the process may add references to the shared
    // instance.
    EXPECT_GE(first->refCount(), 3); // the static's reference and ours
}

// Reuse is by exact size and by the request's flags ORed with the pool's.
struct ReuseCase {
    const char* name;
    // ORed into the flags of both requests. With pool flags 2, a first request with flags 0 is
    // stored under 0|2 = 2 and a second with flags 2 looks for 2|2 = 2, so the two match.
    unsigned int poolFlags;
    unsigned long firstSize;
    unsigned int firstFlags;
    unsigned long secondSize;
    unsigned int secondFlags;
    bool reused;
};

TEST(BufferPool, ReuseBySizeAndFlags) {
    const ReuseCase cases[] = {
        {"same size and flags", 0, 1000, 0, 1000, 0, true},
        {"one byte more", 0, 1000, 0, 1001, 0, false},
        {"one byte less", 0, 1000, 0, 999, 0, false},
        {"other flags", 0, 1000, 0, 1000, 2, false},
        {"same flags 2", 0, 1000, 2, 1000, 2, true},
        {"pool flags complete the request", 2, 1000, 0, 1000, 2, true},
        {"zero bytes", 0, 0, 0, 0, 0, true},
    };
    for (const ReuseCase& c : cases) {
        SCOPED_TRACE(c.name);
        PoolLedger ledger;
        Ref<CountingPool> pool(new CountingPool(ledger, 1 << 20, c.poolFlags));
        // Kept as a raw pointer so that dropOnlyReference takes and drops the only reference,
        // which queues the buffer for the next alloc.
        Buffer* first = pool->alloc(c.firstSize, c.firstFlags);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->allocator, pool.get());
        EXPECT_EQ(first->flags, c.firstFlags | c.poolFlags);
        dropOnlyReference(first);
        Ref<Buffer> second(pool->alloc(c.secondSize, c.secondFlags));
        ASSERT_NE(second, nullptr);
        // The bound of 1 << 20 bytes is far above these sizes, so first stays allocated even when
        // it is not reused. A new buffer therefore cannot get the same address by chance.
        EXPECT_EQ(second.get() == first, c.reused);
        EXPECT_EQ(pool->freshAllocations(), c.reused ? 1u : 2u);
        EXPECT_EQ(ledger.made, pool->freshAllocations());
        EXPECT_EQ(second->size, c.secondSize);
        EXPECT_EQ(second->flags, c.secondFlags | c.poolFlags);
        EXPECT_EQ(second->allocator, pool.get());
    }
}

// Queued bytes still count as in use. After the reset the counters stay at 1000 in use and 0
// pooled; the request for 10 bytes then drains the queue and leaves 10 in use and 1000 pooled.
TEST(BufferPool, ReturnsEnterThePoolAtTheNextAlloc) {
    PoolLedger ledger;
    Ref<CountingPool> pool(new CountingPool(ledger, 1 << 20));
    Ref<Buffer> buffer(pool->alloc(1000, 0));
    EXPECT_EQ(pool->bytesInUse(), 1000u);
    EXPECT_EQ(pool->bytesPooled(), 0u);

    buffer.reset();
    EXPECT_EQ(pool->bytesPooled(), 0u); // only queued
    EXPECT_EQ(pool->bytesInUse(), 1000u);

    Ref<Buffer> other(pool->alloc(10, 0));
    EXPECT_EQ(pool->bytesPooled(), 1000u);
    EXPECT_EQ(pool->bytesInUse(), 10u);
    EXPECT_EQ(pool->freshAllocations(), 2u);
}

// Both buffers share one key, size 64 with flags 0, and a is returned before b, so a must come
// back first. The copied lengths 6 and 7 include the terminating zero that the string comparisons
// rely on.
TEST(BufferPool, SameKeyHandedOutOldestFirstWithContentsKept) {
    PoolLedger ledger;
    Ref<CountingPool> pool(new CountingPool(ledger, 1 << 20));
    Buffer* a = pool->alloc(64, 0);
    Buffer* b = pool->alloc(64, 0);
    std::memcpy(a->data, "first", 6);
    std::memcpy(b->data, "second", 7);
    dropOnlyReference(a);
    dropOnlyReference(b);
    Ref<Buffer> again1(pool->alloc(64, 0));
    Ref<Buffer> again2(pool->alloc(64, 0));
    EXPECT_EQ(again1.get(), a);
    EXPECT_EQ(again2.get(), b);
    EXPECT_STREQ(reinterpret_cast<char*>(again1->data), "first");
    EXPECT_STREQ(reinterpret_cast<char*>(again2->data), "second");
    EXPECT_EQ(pool->freshAllocations(), 2u);
}

// Buffers returned in order, then one request that drains them into the pool: which of them
// the bound frees, the longest idle first across all sizes and flags.
struct EvictionCase {
    const char* name;
    unsigned long maximumPooled;
    struct Returned {
        unsigned long size;
        unsigned int flags;
    };
    std::vector<Returned> returned;
    unsigned long request;
    std::vector<size_t> evicted; // indices into returned, in the order freed
    // What stays idle after the request. In "oldest across keys" 600 + 300 + 400 = 1300 exceeds
    // 1000, and freeing the 600 leaves 700. In "several until under the bound" 900 falls to 600,
    // still over 500, and then to 300.
    uint64_t bytesPooled;
};

TEST(BufferPool, BoundFreesLongestIdleFirst) {
    const EvictionCase cases[] = {
        {"older of two goes", 1000, {{600, 0}, {600, 0}}, 10, {0}, 600},
        {"at the bound nothing goes", 1200, {{600, 0}, {600, 0}}, 10, {}, 1200},
        {"oldest across keys", 1000, {{600, 0}, {300, 2}, {400, 0}}, 10, {0}, 700},
        {"several until under the bound", 500, {{300, 0}, {300, 2}, {300, 0}}, 10, {0, 1}, 300},
        {"a large young one empties the pool", 100, {{50, 0}, {60, 0}, {200, 2}}, 10, {0, 1, 2}, 0},
        {"bound 0 frees every byte", 0, {{8, 0}, {0, 0}, {16, 0}}, 10, {0, 1, 2}, 0},
        // Zero-byte buffers weigh nothing: only ones older than the last byte counted go.
        {"bound 0 keeps a young empty one", 0, {{8, 0}, {16, 0}, {0, 0}}, 10, {0, 1}, 0},
    };
    for (const EvictionCase& c : cases) {
        SCOPED_TRACE(c.name);
        PoolLedger ledger;
        Ref<CountingPool> pool(new CountingPool(ledger, c.maximumPooled));
        // All buffers are allocated before the first is returned. An alloc in between would drain
        // the queue early and could reuse a buffer, and the indices in evicted would no longer
        // fit.
        std::vector<Buffer*> buffers;
        for (const auto& r : c.returned)
            buffers.push_back(pool->alloc(r.size, r.flags));
        for (Buffer* buffer : buffers)
            dropOnlyReference(buffer);
        EXPECT_TRUE(ledger.freedInOrder().empty()); // returning never frees

        // Ten bytes match no returned size, so this request drains the queue and applies the bound
        // without taking a buffer out of the pool.
        Ref<Buffer> request(pool->alloc(c.request, 0));
        std::vector<Buffer*> expected;
        for (size_t index : c.evicted)
            expected.push_back(buffers[index]);
        std::vector<Buffer*> freed;
        for (const auto& f : ledger.freedInOrder())
            freed.push_back(f.buffer);
        EXPECT_EQ(freed, expected);
        EXPECT_EQ(pool->bytesPooled(), c.bytesPooled);
        EXPECT_EQ(pool->bytesInUse(), c.request);
    }
}

// Draining makes 1200 idle bytes against a bound of 1000, so a goes and 600 remain. The last
// request takes b and empties the pool, which leaves three fresh allocations: a, b and small.
TEST(BufferPool, EvictedBufferIsNotHandedOutAgain) {
    PoolLedger ledger;
    Ref<CountingPool> pool(new CountingPool(ledger, 1000));
    Buffer* a = pool->alloc(600, 0);
    Buffer* b = pool->alloc(600, 0);
    dropOnlyReference(a);
    dropOnlyReference(b);
    Ref<Buffer> small(pool->alloc(10, 0)); // frees a
    Ref<Buffer> again(pool->alloc(600, 0));
    EXPECT_EQ(again.get(), b);
    EXPECT_EQ(pool->bytesPooled(), 0u);
    EXPECT_EQ(pool->freshAllocations(), 3u);
}

TEST(BufferPool, NullReturnIsReportedAndChangesNothing) {
    PoolLedger ledger;
    Ref<CountingPool> pool(new CountingPool(ledger, 1 << 20));
    Ref<Buffer> held(pool->alloc(100, 0));
    // Capturing starts before the null is returned, so that the silence of free itself can be told
    // from the warning at the next alloc.
    LogCapture capture(LogLevel::WARNING);
    pool->free(nullptr);
    EXPECT_TRUE(capture.entries().empty()); // reclaimed at the next alloc only
    Ref<Buffer> next(pool->alloc(50, 0));
    EXPECT_EQ(capture.messages(), std::vector<std::string>{"Trying to reclaim null buffer?"});
    EXPECT_EQ(capture.entriesAt(LogLevel::WARNING).size(), 1u);
    EXPECT_EQ(pool->bytesInUse(), 150u);
    EXPECT_EQ(pool->bytesPooled(), 0u);
}

// A pool whose own flags the underlying allocator refuses gets nothing from it: the request
// fails without a buffer counted in use.
TEST(BufferPool, UnderlyingRefusalGivesNull) {
    PoolLedger ledger;
    // Pool flag 1 turns the requests below into 0|1 = 1 and 2|1 = 3, both of which MallocAllocator
    // refuses.
    Ref<CountingPool> pool(new CountingPool(ledger, 1 << 20, 1));
    LogCapture capture(LogLevel::WARNING);
    EXPECT_EQ(pool->alloc(100, 0), nullptr);
    EXPECT_EQ(pool->alloc(100, 2), nullptr);
    EXPECT_EQ(capture.messages(), (std::vector<std::string>{"Unsupported allocation flags",
                                                            "Unsupported allocation flags"}));
    EXPECT_EQ(pool->bytesInUse(), 0u);
    // Refused attempts count as fresh allocations too, although no buffer was made.
    EXPECT_EQ(pool->freshAllocations(), 2u);
}

TEST(BufferPool, DestructionFreesIdleBuffers) {
    PoolLedger ledger;
    {
        Ref<CountingPool> pool(new CountingPool(ledger, 1 << 20));
        Buffer* pooled = pool->alloc(100, 0);
        Buffer* queued = pool->alloc(200, 0);
        dropOnlyReference(pooled);
        // At the end of the block this Ref goes before the pool, being declared after it, so its
        // buffer is also back when the pool is destroyed. The ledger then shows 100 + 200 + 300 =
        // 600 bytes freed.
        Ref<Buffer> drain(pool->alloc(300, 0)); // pooled enters the pool
        dropOnlyReference(queued); // stays in the return list
        EXPECT_EQ(ledger.freedCount, 0u);
    }
    EXPECT_EQ(ledger.made, 3u);
    EXPECT_EQ(ledger.freedCount, 3u);
    EXPECT_EQ(ledger.freedBytes, 600u);
}

TEST(MallocPoolAllocator, ProcessWidePoolOverMalloc) {
    Ref<MallocPoolAllocator> pool = MallocPoolAllocator::get();
    EXPECT_EQ(pool, MallocPoolAllocator::get());
    EXPECT_EQ(BufferPoolAllocator::DefaultMaxSize, 2147483648ULL);
    EXPECT_EQ(pool->maximumPooled(), 2147483648ULL);
    EXPECT_EQ(pool->poolFlags(), 0u);

    // A size no other test asks the process-wide pool for.
    const unsigned long size = 123457;
    Buffer* first = pool->alloc(size, 2);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->allocator, pool.get());
    // The callback comes from the malloc allocator underneath, while the allocator field names the
    // pool. The last release therefore goes to the pool, and the callback waits until the memory
    // is really given up.
    EXPECT_EQ(first->freeCallback, &MallocAllocator::freeCallback);
    EXPECT_EQ(first->flags, 2u);
    // Read after the first alloc and compared as a difference, since other users of the
    // process-wide pool may already have raised the count.
    const uint64_t fresh = pool->freshAllocations();
    dropOnlyReference(first);
    Ref<Buffer> again(pool->alloc(size, 2));
    EXPECT_EQ(again.get(), first);
    EXPECT_EQ(pool->freshAllocations(), fresh);
}

TEST(MallocPoolAllocator, RegisteredAsAnObjectWithoutFactory) {
    // The type registry is shared by the whole process, so it is emptied before the test and again
    // at its end. Object is registered as well because the base of the pool's entry is compared
    // with it.
    TypeInfo::removeAll();
    Object::registerType();
    MallocPoolAllocator::registerType();
    const TypeInfo* type = TypeInfo::get("MallocPoolAllocator");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type, TypeInfo::get(typeid(MallocPoolAllocator)));
    EXPECT_EQ(type->getBase(), TypeInfo::get("Object"));
    EXPECT_EQ(type->getFactory(), nullptr);
    EXPECT_EQ(TypeInfo::instantiate("MallocPoolAllocator"), nullptr);
    EXPECT_EQ(MallocPoolAllocator::get()->getTypeName(), "MallocPoolAllocator");
    TypeInfo::removeAll();
}

} // namespace
} // namespace tessarine

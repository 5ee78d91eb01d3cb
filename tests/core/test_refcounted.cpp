/*
 * Exercises reference counting where the count belongs to the object and Ref handles raise and
 * lower it. A new object starts at zero, and dropping the last Ref calls release(), which destroys
 * the object unless a class overrides it. The tests follow the count through copies, moves,
 * assignments, base conversions and several threads.
 */
#include "glimvane/core/refcounted.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tessarine {
namespace {

// Counts its destructions and releases in caller-owned counters.
class Tracked : public RefCounted {
public:
    // The object keeps only the pointer, so the counter must outlive it. Objects may share one
    // counter, which then holds their total.
    Tracked(int* destroyed) : destroyed_(destroyed) {}
    ~Tracked() override { ++*destroyed_; }
    // An owning reference, which lets one object be all that keeps another alive.
    Ref<Tracked> child;

private:
    int* destroyed_;
};

// Recycles itself instead of being destroyed, as pooled buffers do.
class Recycled : public RefCounted {
public:
    // Nothing is deleted here, so the tests can keep the object on the stack.
    void release() override { ++releases; }
    std::atomic<int> releases{0};
};

TEST(RefCounted, NewObjectIsUnreferenced) {
    int destroyed = 0;
    auto* object = new Tracked(&destroyed);
    EXPECT_EQ(object->refCount(), 0);
    delete object; // never referenced: its creator deletes it
    EXPECT_EQ(destroyed, 1);
}

TEST(Ref, CopiesShareMovesTransferAndTheLastOneDestroys) {
    int destroyed = 0;
    Ref<Tracked> first(new Tracked(&destroyed));
    EXPECT_EQ(first->refCount(), 1);
    {
        Ref<Tracked> copy = first;
        EXPECT_EQ(first->refCount(), 2);
        Ref<Tracked> moved = std::move(copy);
        // The move empties its source without touching the count, which therefore stays at 2.
        EXPECT_FALSE(copy);
        EXPECT_EQ(first->refCount(), 2);
        EXPECT_EQ(moved, first);
    }
    EXPECT_EQ(first->refCount(), 1);
    EXPECT_EQ(destroyed, 0);
    first.reset();
    EXPECT_FALSE(first);
    EXPECT_EQ(destroyed, 1);
}

TEST(Ref, AssigningTheHeldPointerChangesNothing) {
    int destroyed = 0;
    Ref<Tracked> ref(new Tracked(&destroyed));
    Tracked* raw = ref.get();
    // Dropping the old reference first would take the count from 1 to 0 and destroy the object
    // being assigned.
    ref = raw;
    ref = ref;
    EXPECT_EQ(raw->refCount(), 1);
    EXPECT_EQ(destroyed, 0);
}

// The new reference is taken before the old one is dropped: the old object may be all
// that keeps the new one alive.
TEST(Ref, AssignmentTakesTheNewReferenceFirst) {
    int destroyed = 0;
    Ref<Tracked> ref(new Tracked(&destroyed));
    ref->child = new Tracked(&destroyed);
    Tracked* child = ref->child.get();
    ref = child;
    EXPECT_EQ(destroyed, 1);
    ASSERT_EQ(ref.get(), child);
    EXPECT_EQ(child->refCount(), 1);
    Ref<Tracked> parent(new Tracked(&destroyed));
    parent->child = new Tracked(&destroyed);
    // The source of this move lives inside the object that the assignment destroys. Both parents
    // have now been destroyed, so the shared counter reads 2.
    parent = std::move(parent->child);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(parent->refCount(), 1);
}

TEST(Ref, ConvertsToABaseReference) {
    int destroyed = 0;
    Ref<Tracked> derived(new Tracked(&destroyed));
    // The converted copy adds a reference; the converting move below takes over the one derived
    // held.
    Ref<RefCounted> base = derived;
    EXPECT_EQ(base->refCount(), 2);
    Ref<RefCounted> movedBase = std::move(derived);
    EXPECT_FALSE(derived);
    EXPECT_EQ(base->refCount(), 2);
    base.reset();
    movedBase.reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(Ref, OverriddenReleaseRunsOnceInsteadOfDeleting) {
    Recycled object;
    {
        Ref<Recycled> a(&object);
        Ref<Recycled> b(a);
    }
    EXPECT_EQ(object.releases, 1);
    EXPECT_EQ(object.refCount(), 0);
}

TEST(Ref, CountsAreExactUnderConcurrentUse) {
    Recycled object;
    // This reference keeps the count at 1 or more while the threads run, so release() can only
    // come from the reset() at the end.
    Ref<Recycled> holder(&object);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&holder] {
            for (int i = 0; i < 50000; ++i) {
                Ref<Recycled> copy = holder;
                Ref<Recycled> another = copy;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Read after the joins, when no thread can still change the count.
    EXPECT_EQ(object.refCount(), 1);
    EXPECT_EQ(object.releases, 0);
    holder.reset();
    EXPECT_EQ(object.releases, 1);
}

} // namespace
} // namespace tessarine

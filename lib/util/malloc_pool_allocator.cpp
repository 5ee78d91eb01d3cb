/*
 * Supplies BufferPoolAllocator with memory from the shared MallocAllocator, through one instance
 * for the whole process.
 */
#include "glimvane/util/malloc_pool_allocator.h"

#include "glimvane/core/typeinfo.h"

namespace tessarine {

MallocPoolAllocator::MallocPoolAllocator()
    : BufferPoolAllocator(BufferPoolAllocator::DefaultMaxSize, 0),
      malloc_(MallocAllocator::get()) {}

Ref<MallocPoolAllocator> MallocPoolAllocator::get() {
    // Built on the first call, and only once even if threads race.
    static Ref<MallocPoolAllocator> instance(new MallocPoolAllocator);
    return instance;
}

void MallocPoolAllocator::registerType() {
    TypeInfo::add("MallocPoolAllocator", typeid(MallocPoolAllocator),
                  TypeInfo::get(typeid(Object)));
}

Buffer* MallocPoolAllocator::allocInternal(unsigned long size, unsigned int flags) {
    // Flag bits other than 2 make this return null, as does a failed allocation.
    return malloc_->alloc(size, flags);
}

} // namespace tessarine

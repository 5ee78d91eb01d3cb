#pragma once
// The process-wide buffer pool over the plain MallocAllocator.
#include "glimvane/util/buffer_pool_allocator.h"
#include "glimvane/util/export.h"
#include "glimvane/util/malloc_allocator.h"

namespace tessarine {

class GLIM_EXPORT MallocPoolAllocator : public BufferPoolAllocator {
public:
    // Flags 0, bounded by BufferPoolAllocator::DefaultMaxSize as it is now.
    MallocPoolAllocator();

    // The process-wide instance, made on first call; it lives until the process ends.
    static Ref<MallocPoolAllocator> get();
    // Registers "MallocPoolAllocator", derived from "Object", without a factory.
    static void registerType();

protected:
    Buffer* allocInternal(unsigned long size, unsigned int flags) override;

private:
    Ref<MallocAllocator> malloc_;
};

} // namespace tessarine

#pragma once
// The plain allocator: every buffer is a fresh block from tolv_malloc, freed when the
// buffer's last reference goes.
#include "glimvane/util/buffer_allocator.h"
#include "glimvane/util/export.h"

namespace tessarine {

class GLIM_EXPORT MallocAllocator : public BufferAllocator {
public:
    // The process-wide instance, made on first call; it lives until the process ends.
    static Ref<MallocAllocator> get();

    // Null with an ERROR for any flag bit but the one of value 2 (carried into the buffer's
    // flags, not acted on), or when memory is exhausted.
    // A zero-byte request gets a buffer of size 0 over one byte of memory. Alignment is
    // malloc's.
    Buffer* alloc(unsigned long size, unsigned int flags) override;

    // Frees the memory, clears the buffer's pointers and sizes and destroys it.
    static void freeCallback(Buffer* b);
};

} // namespace tessarine

#include "glimvane/util/malloc_allocator.h"

#include "glimvane/util/alloc.h"
#include "glimvane/util/buffer.h"
#include "glimvane/util/log.h"

#include <cerrno>
#include <system_error>

namespace tessarine {

namespace {
// Passed through into the buffer's flags so that pools can key by it; nothing here acts on it.
constexpr unsigned int PassThroughFlag = 2;
} // namespace

Ref<MallocAllocator> MallocAllocator::get() {
    static Ref<MallocAllocator> instance(new MallocAllocator);
    return instance;
}

Buffer* MallocAllocator::alloc(unsigned long size, unsigned int flags) {
    if ((flags & ~PassThroughFlag) != 0) {
        TLOG_ERROR("Unsupported allocation flags");
        return nullptr;
    }
    // A zero-byte request still gets memory, so that data is never null.
    const unsigned long obtained = size == 0 ? 1 : size;
    void* memory = tolv_malloc(obtained);
    if (!memory) {
        const int error = errno;
        TLOG_ERROR("Could not allocate memory: {}", std::generic_category().message(error));
        return nullptr;
    }
    auto* buffer = new Buffer;
    buffer->memory = memory;
    buffer->data = static_cast<uint8_t*>(memory);
    buffer->size = size;
    buffer->capacity = obtained;
    buffer->flags = flags;
    buffer->freeCallback = &MallocAllocator::freeCallback;
    return buffer;
}

void MallocAllocator::freeCallback(Buffer* b) {
    if (!b)
        return;
    tolv_free(b->memory);
    b->data = nullptr;
    b->size = 0;
    b->memory = nullptr;
    b->capacity = 0;
    delete b;
}

} // namespace tessarine

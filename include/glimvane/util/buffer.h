#pragma once
// A reference-counted block of raw memory that knows how to give itself back: to the
// allocator that handed it out, or through its own free callback.
#include "glimvane/core/refcounted.h"
#include "glimvane/util/export.h"

#include <cstdint>

namespace tessarine {

class BufferAllocator;

class GLIM_EXPORT Buffer : public RefCounted {
public:
    using FreeCallback = void (*)(Buffer*);

    Buffer() = default;
    // A copy would free the same memory twice.
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    // Frees nothing: the memory belongs to whoever made the buffer, and goes back through
    // the allocator or the free callback.
    ~Buffer() override = default;

    // Runs when the last reference goes: to the allocator's free when one is set, else
    // through freeCallback.
    void release() override;

    // Destroys b (not its memory); does nothing for null.
    static void emptyFreeCallback(Buffer* b);

    // Takes the buffer back; null for a buffer that frees itself through freeCallback.
    BufferAllocator* allocator = nullptr;
    FreeCallback freeCallback = &Buffer::emptyFreeCallback;
    // First usable byte.
    uint8_t* data = nullptr;
    // Usable bytes as requested.
    uint64_t size = 0;
    // The block that was obtained and must be freed.
    void* memory = nullptr;
    // Bytes actually obtained for memory.
    uint64_t capacity = 0;
    // The allocation flags of the request that made the buffer.
    uint32_t flags = 0;
    // Unused by the SDK; zero.
    uint64_t reserved = 0;
};

} // namespace tessarine

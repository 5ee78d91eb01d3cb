#pragma once
// The reflected object that hands out buffers and takes them back.
#include "glimvane/core/object.h"
#include "glimvane/util/export.h"

namespace tessarine {

class Buffer;

class GLIM_EXPORT BufferAllocator : public Object {
public:
    // A buffer with reference count 0, or null (the allocator has logged why).
    virtual Buffer* alloc(unsigned long size, unsigned int flags) = 0;
    // Destroys the Buffer object, not its memory; ignores null.
    virtual void free(Buffer* buffer);
    // Answers null in every allocator of the SDK.
    virtual void* reservedQuery() const;
};

} // namespace tessarine

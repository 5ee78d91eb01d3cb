/*
 * Hands a finished buffer back to its allocator, or to its free callback without one.
 */
#include "glimvane/util/buffer.h"

#include "glimvane/util/buffer_allocator.h"

namespace tessarine {

void Buffer::release() {
    if (allocator)
        allocator->free(this);
    else
        freeCallback(this);
}

void Buffer::emptyFreeCallback(Buffer* b) { delete b; }

} // namespace tessarine

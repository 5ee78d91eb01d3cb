/*
 * Deletes a freed buffer outright and answers the reserved query with null.
 */
#include "glimvane/util/buffer_allocator.h"

#include "glimvane/util/buffer.h"

namespace tessarine {

void BufferAllocator::free(Buffer* buffer) { delete buffer; }

void* BufferAllocator::reservedQuery() const { return nullptr; }

} // namespace tessarine

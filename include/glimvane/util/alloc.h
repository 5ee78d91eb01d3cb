#pragma once
// Thin wrappers over the system allocator. Their one rule of their own: a request for zero
// bytes yields a null pointer. The library's global operator new and operator delete (not
// declared here: they replace the standard ones) go through them.
#include "glimvane/util/export.h"

namespace tessarine {

// Null when size is 0, else malloc(size).
GLIM_EXPORT void* tolv_malloc(unsigned long size);
// Null when either argument is 0, else calloc(count, size).
GLIM_EXPORT void* tolv_calloc(unsigned long count, unsigned long size);
// Null when size is 0, and p is then left as it was (the caller still owns it); else
// realloc(p, size).
GLIM_EXPORT void* tolv_realloc(void* p, unsigned long size);
GLIM_EXPORT void tolv_free(void* p);
// Null when size is 0, else aligned_alloc(alignment, size).
GLIM_EXPORT void* tolv_aligned_alloc(unsigned long alignment, unsigned long size);
GLIM_EXPORT void tolv_aligned_free(void* p);

} // namespace tessarine

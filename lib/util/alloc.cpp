#include "glimvane/util/alloc.h"

#include <cstdlib>
#include <new>

namespace tessarine {

void* tolv_malloc(unsigned long size) { return size == 0 ? nullptr : std::malloc(size); }

void* tolv_calloc(unsigned long count, unsigned long size) {
    return count == 0 || size == 0 ? nullptr : std::calloc(count, size);
}

void* tolv_realloc(void* p, unsigned long size) { return size == 0 ? nullptr : std::realloc(p, size); }

void tolv_free(void* p) {
    if (p)
        std::free(p);
}

void* tolv_aligned_alloc(unsigned long alignment, unsigned long size) {
    return size == 0 ? nullptr : std::aligned_alloc(alignment, size);
}

void tolv_aligned_free(void* p) {
    if (p)
        std::free(p);
}

} // namespace tessarine

// The library exports these, so every deliverable that links it binds its plain new and
// delete to one allocator. The array, aligned and nothrow forms stay the platform's; they
// end in these (array and nothrow) or in malloc and free (aligned).
//
// Under AddressSanitizer or ThreadSanitizer the sanitizer's runtime supplies operator new and
// delete, and it precedes this library in symbol lookup; defining them here as well would only
// leave dead copies, so they are left out of sanitizer builds.
// GCC spells them __SANITIZE_ADDRESS__ and __SANITIZE_THREAD__, Clang __has_feature(...).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GLIM_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define GLIM_SANITIZER_ALLOCATOR 1
#endif
#endif
#if !defined(GLIM_SANITIZER_ALLOCATOR)

// A zero-byte request gets a unique pointer and exhaustion throws, as the language
// requires: callers never test new for null, and the compiler assumes it is never null.
GLIM_EXPORT void* operator new(std::size_t size) {
    if (size == 0)
        size = 1;
    for (;;) {
        if (void* p = tessarine::tolv_malloc(size))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

GLIM_EXPORT void operator delete(void* p) noexcept { tessarine::tolv_free(p); }

GLIM_EXPORT void operator delete(void* p, std::size_t) noexcept { tessarine::tolv_free(p); }

#endif

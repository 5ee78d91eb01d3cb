#include "glimvane/util/alloc.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <set>
#include <string>

namespace tessarine {
namespace {

// Keeps the compiler from reasoning about a pointer (it may assume operator new never
// returns null, or fold a new/delete pair away).
template <typename T>
T* opaque(T* p) {
    asm volatile("" : "+r"(p));
    return p;
}

std::size_t opaqueSize(std::size_t size) {
    asm volatile("" : "+r"(size));
    return size;
}

TEST(TolvAlloc, ZeroByteRequestsGiveNull) {
    EXPECT_EQ(tolv_malloc(0), nullptr);
    EXPECT_EQ(tolv_calloc(0, 8), nullptr);
    EXPECT_EQ(tolv_calloc(8, 0), nullptr);
    EXPECT_EQ(tolv_aligned_alloc(64, 0), nullptr);
    tolv_free(nullptr);
    tolv_aligned_free(nullptr);
}

TEST(TolvAlloc, RequestsGiveUsableMemory) {
    auto* bytes = static_cast<unsigned char*>(tolv_malloc(100));
    ASSERT_NE(bytes, nullptr);
    std::memset(bytes, 0xab, 100);

    auto* zeroed = static_cast<unsigned char*>(tolv_calloc(16, 4));
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(zeroed[i], 0);

    void* aligned = tolv_aligned_alloc(64, 256);
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 64, 0u);

    auto* grown = static_cast<unsigned char*>(tolv_realloc(bytes, 4000));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown[99], 0xab);
    tolv_free(grown);
    tolv_free(zeroed);
    tolv_aligned_free(aligned);
}

TEST(TolvAlloc, ReallocToZeroKeepsTheBlock) {
    auto* bytes = static_cast<char*>(tolv_malloc(8));
    ASSERT_NE(bytes, nullptr);
    std::strcpy(bytes, "kept");
    EXPECT_EQ(tolv_realloc(bytes, 0), nullptr);
    EXPECT_STREQ(bytes, "kept"); // still ours, unchanged
    tolv_free(bytes);

    void* fresh = tolv_realloc(nullptr, 32); // realloc of null allocates
    EXPECT_NE(fresh, nullptr);
    tolv_free(fresh);
}

// Every form of operator new gives a unique non-null pointer for a zero-byte request.
TEST(GlobalNew, ZeroByteRequestsGiveUniquePointers) {
    std::set<void*> seen;
    struct Form {
        const char* name;
        void* (*allocate)();
        void (*release)(void*);
    } forms[] = {
        {"plain", [] { return ::operator new(opaqueSize(0)); }, [](void* p) { ::operator delete(p); }},
        {"plain, sized delete", [] { return ::operator new(opaqueSize(0)); },
         [](void* p) { ::operator delete(p, std::size_t(0)); }},
        {"array", [] { return ::operator new[](opaqueSize(0)); }, [](void* p) { ::operator delete[](p); }},
        {"aligned", [] { return ::operator new(opaqueSize(0), std::align_val_t(64)); },
         [](void* p) { ::operator delete(p, std::align_val_t(64)); }},
        {"aligned array", [] { return ::operator new[](opaqueSize(0), std::align_val_t(64)); },
         [](void* p) { ::operator delete[](p, std::align_val_t(64)); }},
        {"nothrow", [] { return ::operator new(opaqueSize(0), std::nothrow); },
         [](void* p) { ::operator delete(p, std::nothrow); }},
        {"nothrow array", [] { return ::operator new[](opaqueSize(0), std::nothrow); },
         [](void* p) { ::operator delete[](p, std::nothrow); }},
    };
    std::vector<std::pair<void*, void (*)(void*)>> held;
    for (const Form& form : forms) {
        for (int i = 0; i < 2; ++i) {
            void* p = opaque(form.allocate());
            ASSERT_NE(p, nullptr) << form.name;
            EXPECT_TRUE(seen.insert(p).second) << form.name << ": pointer handed out twice";
            held.emplace_back(p, form.release);
        }
    }
    for (auto [p, release] : held)
        release(p);

    int* none = opaque(new int[0]);
    EXPECT_NE(none, nullptr);
    delete[] none;
}

TEST(GlobalNew, NewAndDeleteRoundTrip) {
    auto* text = opaque(new std::string(1000, 'x'));
    EXPECT_EQ(text->size(), 1000u);
    delete text;
    struct alignas(128) Wide {
        char bytes[300];
    };
    auto* wide = opaque(new Wide[3]);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide) % 128, 0u);
    delete[] wide;
}

// GCC spells them __SANITIZE_ADDRESS__ and __SANITIZE_THREAD__, Clang __has_feature(...).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GLIM_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define GLIM_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(GLIM_SANITIZER_ALLOCATOR)
// Under AddressSanitizer or ThreadSanitizer its runtime owns operator new, and an impossible
// request aborts the process by its rules; there is nothing of the library's to test.
TEST(GlobalNew, ExhaustionThrows) { GTEST_SKIP() << "operator new belongs to the sanitizer"; }
TEST(GlobalNew, ExportedByTheLibrary) { GTEST_SKIP() << "operator new belongs to the sanitizer"; }
#else
// An impossible request: the throwing forms throw std::bad_alloc, the nothrow forms give null.
TEST(GlobalNew, ExhaustionThrows) {
    const std::size_t huge = opaqueSize(std::numeric_limits<std::size_t>::max() - 4096);
    EXPECT_THROW(opaque(::operator new(huge)), std::bad_alloc);
    EXPECT_THROW(opaque(::operator new[](huge)), std::bad_alloc);
    EXPECT_THROW(opaque(::operator new(huge, std::align_val_t(64))), std::bad_alloc);
    EXPECT_EQ(opaque(::operator new(huge, std::nothrow)), nullptr);
    EXPECT_EQ(opaque(::operator new[](huge, std::nothrow)), nullptr);
    EXPECT_EQ(opaque(::operator new(huge, std::align_val_t(64), std::nothrow)), nullptr);
    EXPECT_EQ(tolv_malloc(huge), nullptr); // the wrapper keeps its own result
}

// A new-handler that frees memory lets a failed request retry.
int g_handlerCalls = 0;
void failingHandlerOnce() {
    ++g_handlerCalls;
    std::set_new_handler(nullptr); // the next failure throws
}

TEST(GlobalNew, ExhaustionCallsTheNewHandler) {
    g_handlerCalls = 0;
    std::set_new_handler(failingHandlerOnce);
    EXPECT_THROW(opaque(::operator new(opaqueSize(std::numeric_limits<std::size_t>::max() - 4096))),
                 std::bad_alloc);
    EXPECT_EQ(g_handlerCalls, 1);
    std::set_new_handler(nullptr);
}

// The program's plain new and delete bind to the library's operators.
TEST(GlobalNew, ExportedByTheLibrary) {
    auto plainNew = static_cast<void* (*)(std::size_t)>(&::operator new);
    auto plainDelete = static_cast<void (*)(void*) noexcept>(&::operator delete);
    for (void* symbol : {reinterpret_cast<void*>(plainNew), reinterpret_cast<void*>(plainDelete)}) {
        Dl_info info{};
        ASSERT_NE(dladdr(symbol, &info), 0);
        EXPECT_NE(std::string(info.dli_fname).find("libglim.so"), std::string::npos)
            << info.dli_fname;
    }
}
#endif

} // namespace
} // namespace tessarine

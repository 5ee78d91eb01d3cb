#pragma once
// Runs a test body on a thread of a small stack, where a deep recursion overflows at once.
#include <gtest/gtest.h>

#include <pthread.h>

#include <cstddef>
#include <functional>

namespace tessarine::testing {

inline void onSmallStack(const std::function<void()>& body, std::size_t stackBytes) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackBytes), 0);
    pthread_t thread;
    const auto call = [](void* function) -> void* {
        (*static_cast<const std::function<void()>*>(function))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, call, const_cast<std::function<void()>*>(&body)),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

} // namespace tessarine::testing

/*
 * Eight threads each store the address of what globalMetrics() returns, and after the joins all
 * eight must equal the main thread's, so the accessor has to return one shared object.
 */
#include "glimvane/util/metrics.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace tessarine {
namespace {

TEST(GlobalMetrics, OneRegistryForEveryThread) {
    std::vector<std::shared_ptr<prometheus::Registry>*> seen(8);
    std::vector<std::thread> threads;
    for (auto& slot : seen) {
        threads.emplace_back([&slot] { slot = &globalMetrics(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    ASSERT_NE(globalMetrics(), nullptr);
    for (auto* slot : seen) {
        EXPECT_EQ(slot, &globalMetrics());
    }
}

} // namespace
} // namespace tessarine

#pragma once
// The number of threads the process runs now, as the kernel lists them.
#include <filesystem>

namespace tessarine::testing {

inline int threadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

} // namespace tessarine::testing

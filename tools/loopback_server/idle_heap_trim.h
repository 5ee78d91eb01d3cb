#pragma once
// Gives the heap's free pages back to the system once the server has gone quiet after a burst.
// A burst (many links writing, each change told to every subscriber) leaves tens of megabytes
// free in the middle of the heap, where the trim threshold never reaches: a server at rest held
// them for ever. While it is busy it keeps them for its next answers.
#include <cstddef>
#include <functional>

namespace tessarine {

class IdleHeapTrim {
public:
    struct Heap {
        std::size_t inUse = 0;
        std::size_t free = 0;
    };
    // Free bytes a quiet server keeps; a change of in-use or free bytes this large between two
    // looks is activity.
    static constexpr std::size_t kKept = 16u << 20;
    static constexpr std::size_t kActivity = 1u << 20;
    static constexpr long long kLookEveryMs = 1000;

    IdleHeapTrim();
    // For the tests: how the heap is read and trimmed.
    IdleHeapTrim(std::function<Heap()> read, std::function<void()> trim);

    // Called from the server's tick; looks at the heap once a second.
    void update(long long nowMs);

private:
    std::function<Heap()> read_;
    std::function<void()> trim_;
    long long nextLookMs_ = 0;
    bool looked_ = false;
    Heap last_;
    bool trimmedSinceActivity_ = false;
};

} // namespace tessarine

/*
 * Compares the heap with the previous look, at most once per kLookEveryMs, and trims it once per
 * quiet spell if more than kKept is free. The first look only sets the baseline.
 */
#include "idle_heap_trim.h"

#include <malloc.h>

namespace tessarine {

namespace {

IdleHeapTrim::Heap readHeap() {
    const struct mallinfo2 info = mallinfo2();
    return {info.uordblks + info.hblkhd, info.fordblks};
}

std::size_t distance(std::size_t a, std::size_t b) { return a > b ? a - b : b - a; }

} // namespace

IdleHeapTrim::IdleHeapTrim() : IdleHeapTrim(readHeap, [] { malloc_trim(0); }) {}

IdleHeapTrim::IdleHeapTrim(std::function<Heap()> read, std::function<void()> trim)
    : read_(std::move(read)), trim_(std::move(trim)) {}

void IdleHeapTrim::update(long long nowMs) {
    if (looked_ && nowMs < nextLookMs_)
        return;
    nextLookMs_ = nowMs + kLookEveryMs;
    const Heap now = read_();
    if (!looked_) {
        looked_ = true;
        last_ = now;
        return;
    }
    // In-use bytes going from 40 to 42 MiB are activity, and so is a fall from 42 to 40. A drift
    // of less than 1 MiB per look counts as quiet, because last_ moves along each time.
    const bool active = distance(now.inUse, last_.inUse) >= kActivity ||
                        distance(now.free, last_.free) >= kActivity;
    last_ = now;
    if (active) {
        trimmedSinceActivity_ = false;
        return;
    }
    if (trimmedSinceActivity_ || now.free <= kKept)
        return;
    trim_();
    trimmedSinceActivity_ = true;
    // What the trim itself gave back from the top is not activity.
    last_ = read_();
}

} // namespace tessarine

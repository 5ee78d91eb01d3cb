#pragma once
// A count of the changes to the shape of object trees that can alter what a path reaches: a
// child taken out or added, an item taken out, put before the others or put over another under
// its key. Appending an item or adding one under a new key changes nothing already reached, and
// is not counted. Whoever keeps objects found along a path may rely on them while the count
// is the same.
#include <atomic>
#include <cstdint>

namespace tessarine {

std::atomic<uint64_t>& treeShapeChanges();

inline void noteTreeShapeChange() { treeShapeChanges().fetch_add(1, std::memory_order_relaxed); }

} // namespace tessarine

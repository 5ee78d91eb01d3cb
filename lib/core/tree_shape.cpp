/*
 * Keeps the one process-wide counter, created at zero on first use.
 */
#include "core/tree_shape.h"

namespace tessarine {

std::atomic<uint64_t>& treeShapeChanges() {
    static std::atomic<uint64_t> changes{0};
    return changes;
}

} // namespace tessarine

#pragma once
// The process-wide Prometheus metrics registry. Callers that add metric families include
// <prometheus/registry.h> themselves.
#include "glimvane/util/export.h"

#include <memory>

namespace prometheus {
class Registry;
}

namespace tessarine {

// Made on the first call, from any thread; the pointer lives until the process ends. The SDK's
// counters live in the registry made here: metrics made after a caller put another registry
// in its place throw std::logic_error.
GLIM_EXPORT std::shared_ptr<prometheus::Registry>& globalMetrics();

} // namespace tessarine

#pragma once
// The process-wide Prometheus metrics registry. Callers that add metric families include
// <prometheus/registry.h> themselves.
#include "glimvane/util/export.h"

#include <memory>

namespace prometheus {
class Registry;
}

namespace tessarine {

// Made on the first call, from any thread; the pointer lives until the process ends.
GLIM_EXPORT std::shared_ptr<prometheus::Registry>& globalMetrics();

} // namespace tessarine

#pragma once
// The process-wide Prometheus metrics registry. Callers that add metric families include
// <prometheus/registry.h> themselves.
#include <memory>

namespace prometheus {
class Registry;
}

namespace tessarine {

// Made on the first call, from any thread; the pointer lives until the process ends.
std::shared_ptr<prometheus::Registry>& globalMetrics();

} // namespace tessarine

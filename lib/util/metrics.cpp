/*
 * Creates one shared registry on first use and returns it by replaceable reference.
 */
#include "glimvane/util/metrics.h"

#include "util/metrics_registry.h"

namespace tessarine {

std::shared_ptr<prometheus::Registry>& globalMetrics() {
    static std::shared_ptr<prometheus::Registry> registry = std::make_shared<MetricsRegistry>();
    return registry;
}

} // namespace tessarine
